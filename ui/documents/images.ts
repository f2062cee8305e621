// Images given as data URLs, as inline image runs of the tree.
import { base64ToBytes } from "../calc/base64";
import type { DocTarget, ImageRun, ImageType } from "./tree";

export type { ImageType } from "./tree";

function startsWith(bytes: Uint8Array, signature: readonly number[]): boolean {
  return bytes.length >= signature.length && signature.every((b, i) => bytes[i] === b);
}

function isWebp(bytes: Uint8Array): boolean {
  return bytes.length >= 16 && startsWith(bytes, [0x52, 0x49, 0x46, 0x46]) && String.fromCharCode(...bytes.subarray(8, 12)) === "WEBP";
}

/**
 * The image type read from the bytes themselves; the label of a data URL can lie (a WebP saved as PNG), and bytes
 * of a type the writer cannot embed would make a document that no word processor opens.
 */
export function imageTypeOf(bytes: Uint8Array): ImageType | null {
  if (startsWith(bytes, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) return "png";
  if (startsWith(bytes, [0xff, 0xd8, 0xff])) return "jpg";
  if (startsWith(bytes, [0x47, 0x49, 0x46, 0x38, 0x37, 0x61]) || startsWith(bytes, [0x47, 0x49, 0x46, 0x38, 0x39, 0x61]))
    return "gif";
  if (startsWith(bytes, [0x42, 0x4d])) return "bmp";
  if (isWebp(bytes)) return "webp";
  return null;
}

/** Whether the Word file can embed the type as it is. */
export function embeddableType(type: ImageType | null): type is Exclude<ImageType, "webp"> {
  return type !== null && type !== "webp";
}

const fallbackSize = { width: 400, height: 180 };

function u16(bytes: Uint8Array, at: number): number {
  return (bytes[at] << 8) | bytes[at + 1];
}

function u16le(bytes: Uint8Array, at: number): number {
  return bytes[at] | (bytes[at + 1] << 8);
}

function u24le(bytes: Uint8Array, at: number): number {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16);
}

function i32le(bytes: Uint8Array, at: number): number {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24);
}

/** The size a GIF's logical screen gives. */
function gifSize(bytes: Uint8Array): { width: number; height: number } | null {
  if (bytes.length < 10) return null;
  return { width: u16le(bytes, 6), height: u16le(bytes, 8) };
}

/** The size in a BMP's information header; a negative height is a picture stored top row first. */
function bmpSize(bytes: Uint8Array): { width: number; height: number } | null {
  if (bytes.length < 26) return null;
  const headerSize = i32le(bytes, 14);
  if (headerSize === 12) return { width: u16le(bytes, 18), height: u16le(bytes, 20) };
  if (headerSize < 40) return null;
  return { width: Math.abs(i32le(bytes, 18)), height: Math.abs(i32le(bytes, 22)) };
}

/** The size of a WebP's first chunk: lossy, lossless or extended. */
function webpSize(bytes: Uint8Array): { width: number; height: number } | null {
  if (bytes.length < 30) return null;
  const chunk = String.fromCharCode(...bytes.subarray(12, 16));
  if (chunk === "VP8 " && bytes[23] === 0x9d && bytes[24] === 0x01 && bytes[25] === 0x2a) {
    return { width: u16le(bytes, 26) & 0x3fff, height: u16le(bytes, 28) & 0x3fff };
  }
  if (chunk === "VP8L" && bytes[20] === 0x2f) {
    const bits = (bytes[21] | (bytes[22] << 8) | (bytes[23] << 16) | (bytes[24] << 24)) >>> 0;
    return { width: (bits & 0x3fff) + 1, height: ((bits >>> 14) & 0x3fff) + 1 };
  }
  if (chunk === "VP8X") return { width: u24le(bytes, 24) + 1, height: u24le(bytes, 27) + 1 };
  return null;
}

function u32(bytes: Uint8Array, at: number): number {
  return ((bytes[at] << 24) >>> 0) + ((bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]);
}

/** Pixel size of a PNG, JPEG, GIF, BMP or WebP; an image whose size cannot be read counts as 400 × 180. */
export function readImageSize(bytes: Uint8Array, type: string): { width: number; height: number } {
  if (type === "png") {
    if (bytes.length >= 24 && bytes[0] === 137 && bytes[1] === 80) {
      const width = u32(bytes, 16);
      const height = u32(bytes, 20);
      if (width > 0 && height > 0) return { width, height };
    }
  } else if (type === "jpg") {
    if (bytes.length > 4 && bytes[0] === 0xff && bytes[1] === 0xd8) {
      let offset = 2;
      while (offset + 9 < bytes.length && bytes[offset] === 0xff) {
        const marker = bytes[offset + 1];
        const length = u16(bytes, offset + 2);
        if (marker === 0xc0 || marker === 0xc1 || marker === 0xc2) {
          const height = u16(bytes, offset + 5);
          const width = u16(bytes, offset + 7);
          if (width > 0 && height > 0) return { width, height };
        }
        if (length < 2) break;
        offset += 2 + length;
      }
    }
  } else {
    const size = type === "gif" ? gifSize(bytes) : type === "bmp" ? bmpSize(bytes) : type === "webp" ? webpSize(bytes) : null;
    if (size && size.width > 0 && size.height > 0) return size;
  }
  return { ...fallbackSize };
}

/**
 * An inline image widthPx wide (shrunk to maxHeightPx high when taller, keeping its ratio), or null when the data
 * URL holds no image the target can show: the sheet draws a WebP as well, the Word file only what it can embed.
 * Failures are silent: the caller goes on without the image.
 */
export function makeImageRun(
  dataUrl: string | null | undefined,
  widthPx: number,
  maxHeightPx: number,
  target: DocTarget = "word",
): ImageRun | null {
  if (!dataUrl) return null;
  try {
    const bytes = base64ToBytes(dataUrl);
    if (bytes.length === 0) return null;
    const type = imageTypeOf(bytes);
    if (!type || (target === "word" && !embeddableType(type))) return null;
    const size = readImageSize(bytes, type);
    const ratio = size.width / Math.max(1, size.height);
    let w = widthPx;
    let h = Math.round(w / ratio);
    if (h > maxHeightPx) {
      h = maxHeightPx;
      w = Math.round(h * ratio);
    }
    return { kind: "image", dataUrl, data: bytes, type, width: Math.max(16, w), height: Math.max(12, h) };
  } catch {
    return null;
  }
}
