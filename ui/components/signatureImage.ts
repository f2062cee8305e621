// The drawing-surface side of signature images: decoding an image (a data URL, or a file's bytes as read), drawing it
// at its clean-up size, reading and writing straight RGBA pixels and encoding PNG. The pixel work itself is in
// calc/signatureCleanup.
import { pageTurn } from "../store/workspaceText";
import {
  base64ToBytes,
  cleanSignaturePixels,
  cropRgba,
  signatureCropBox,
  signatureScaledSize,
  trimPadPixels,
  type CropBox,
  type InkBox,
  type RgbaImage,
  type SignatureCleanupOptions,
} from "../calc";
import { checkImageSize, dataUrlByteLength } from "../store/imageFile";

export const imageDecodeFailed = "Không thể tải ảnh chữ ký.";
export const imageSurfaceFailed = "Không khởi tạo được bộ xử lý ảnh.";

/** An image to clean: a data URL, or the bytes of a file as it was read (its type from the file). */
export type SignatureSource = string | Blob;

/** Why an image could not be cleaned: its data is no image, or the drawing surface failed after decoding. */
export type SignatureImageFailure = "decode" | "surface";

export class SignatureImageError extends Error {
  constructor(
    readonly failure: SignatureImageFailure,
    message: string,
  ) {
    super(message);
    this.name = "SignatureImageError";
  }
}

/** The text of a data URL before its first ",": the media type and its parameters. */
const dataUrlHeadPattern = /^data:([^;,]*)((?:;[^;,]*)*)$/s;

/** The media type of a data URL's head and whether its payload is Base64; null when it is no data URL's head. */
function parseDataUrlHead(head: string): { type: string; base64: boolean } | null {
  const match = dataUrlHeadPattern.exec(head);
  return match ? { type: match[1].toLowerCase(), base64: /;base64$/i.test(match[2]) } : null;
}

/** Base64 characters decoded between two turns of the page (a multiple of 4). */
const base64Chunk = 1 << 20;

/** The browser's own Base64 decoder, where it has one: many times as fast as decoding in script. */
const nativeFromBase64 = (Uint8Array as unknown as { fromBase64?: (text: string) => Uint8Array<ArrayBuffer> }).fromBase64;

/** Base64 without white space or anything invalid, decoded at once. */
const decodeBase64 = (text: string): Uint8Array<ArrayBuffer> => (nativeFromBase64 ? nativeFromBase64(text) : base64ToBytes(text));

/**
 * Decodes Base64 (as `base64ToBytes` does: ASCII white space skipped, missing "=" padding accepted): at once with
 * the browser's decoder, else a piece at a time, letting the page run between the pieces.
 */
async function base64ToBytesInPieces(text: string): Promise<Uint8Array<ArrayBuffer>> {
  const payload = /\s/.test(text) ? text.replace(/\s+/g, "") : text;
  if (nativeFromBase64) return nativeFromBase64(payload);
  if (payload.length <= base64Chunk) return base64ToBytes(payload);
  const parts: Uint8Array[] = [];
  for (let at = 0; at < payload.length; at += base64Chunk) {
    parts.push(base64ToBytes(payload.slice(at, at + base64Chunk)));
    await yieldToPage();
  }
  const bytes = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let offset = 0;
  for (const part of parts) {
    bytes.set(part, offset);
    offset += part.length;
  }
  return bytes;
}

/** The bytes of a data URL (Base64 or percent-encoded) and its media type, or null when it is no data URL. */
async function dataUrlBytes(dataUrl: string): Promise<{ type: string; bytes: Uint8Array<ArrayBuffer> } | null> {
  const comma = dataUrl.indexOf(",");
  const head = comma < 0 ? null : parseDataUrlHead(dataUrl.slice(0, comma));
  if (!head) return null;
  const payload = dataUrl.slice(comma + 1);
  try {
    const bytes = head.base64 ? await base64ToBytesInPieces(payload) : new TextEncoder().encode(decodeURIComponent(payload));
    return { type: head.type, bytes };
  } catch {
    return null;
  }
}

/** Characters outside the Base64 alphabet: white space, padding and anything invalid. */
const outsideBase64 = /[^A-Za-z0-9+/]/;

/**
 * A data URL that arrives in parts, turned into bytes as the parts come so that little is left to do when the last
 * one is in. The Base64 of an image is decoded a whole number of four-character groups at a time; from the first
 * character outside the alphabet on (white space, padding or anything invalid) the rest waits for the end and is
 * decoded in one piece. A data URL of any other kind is kept as its text. Either way the image comes out as
 * `loadImage` would take it from the whole text.
 */
export class DataUrlParts {
  /** The parts as they came, while the head is not known or when the data URL is no Base64 image. */
  private text: string[] | null = [];
  private mayDecode = true;
  private length = 0;
  private headLength = 0;
  private type = "";
  /** The bytes decoded so far, an array a part (made into one blob at the end: a blob a part costs far more). */
  private readonly bytes: Uint8Array<ArrayBuffer>[] = [];
  /** The characters after the last whole group of four, waiting for the next part. */
  private carry = "";
  /** Everything from the first character outside the Base64 alphabet on; null while there was none. */
  private rest: string[] | null = null;

  add(part: string): void {
    this.length += part.length;
    if (this.text) {
      this.text.push(part);
      if (!this.mayDecode) return;
      const comma = part.indexOf(",");
      if (comma < 0) return;
      const head = parseDataUrlHead(this.text.join("").slice(0, this.length - part.length + comma));
      if (!head || !head.base64 || !head.type.startsWith("image/")) {
        this.mayDecode = false;
        return;
      }
      this.headLength = this.length - part.length + comma;
      this.type = head.type;
      this.text = null;
      this.decode(part.slice(comma + 1));
      return;
    }
    if (this.rest) this.rest.push(part);
    else this.decode(this.carry + part);
  }

  private decode(chars: string): void {
    const outside = chars.search(outsideBase64);
    const alphabet = outside < 0 ? chars.length : outside;
    const groups = alphabet - (alphabet % 4);
    if (groups > 0) this.bytes.push(decodeBase64(chars.slice(0, groups)));
    if (outside < 0) this.carry = chars.slice(groups);
    else this.rest = [chars.slice(groups)];
  }

  /**
   * The image: the blob of its bytes, or the whole data URL when it is no Base64 image. Fails as `loadImage` does
   * when the image is too large or its Base64 is broken.
   */
  async source(): Promise<SignatureSource> {
    if (this.text) return this.text.join("");
    // The size the whole data URL gives (see dataUrlByteLength): three bytes for four characters.
    checkImageSize(Math.floor(((this.length - this.headLength - 1) * 3) / 4));
    const last = this.rest ? this.rest.join("") : this.carry;
    try {
      this.bytes.push(await base64ToBytesInPieces(last));
    } catch {
      throw new SignatureImageError("decode", imageDecodeFailed);
    }
    return new Blob(this.bytes, { type: this.type });
  }
}

/** A data URL whose image, when its clean-up fails after decoding, may be kept as it was read. */
export function keepableImageDataUrl(dataUrl: string): boolean {
  return /^data:image\/(png|jpeg|webp|gif)[;,]/i.test(dataUrl);
}

/**
 * The image to keep when the clean-up failed: the source as read, but only when it was decoded (the surface
 * failed afterwards) and it is a PNG, JPEG, WebP or GIF data URL; otherwise null, and nothing may be stored.
 */
export function imageKeptAfterFailure(error: unknown, source: string): string | null {
  return failedAfterDecoding(error) && keepableImageDataUrl(source) ? source : null;
}

/** Whether a clean-up failed after its image was decoded (the drawing surface failed). */
export function failedAfterDecoding(error: unknown): boolean {
  return error instanceof SignatureImageError && error.failure === "surface";
}

/**
 * Decodes an image (a data URL or a file's bytes) into a bitmap; fails with "Không thể tải ảnh chữ ký." when the
 * data is no image. The browser decodes the image away from the page's main thread.
 */
export async function loadImage(source: SignatureSource): Promise<ImageBitmap> {
  checkImageSize(typeof source === "string" ? dataUrlByteLength(source) : source.size);
  const blob = await imageBlob(source);
  if (!blob) throw new SignatureImageError("decode", imageDecodeFailed);
  try {
    return await createImageBitmap(blob);
  } catch {
    throw new SignatureImageError("decode", imageDecodeFailed);
  }
}

/** The bytes of an image source as a blob of its image type; null when it is no image by its type. */
async function imageBlob(source: SignatureSource): Promise<Blob | null> {
  if (typeof source !== "string") return source.type.toLowerCase().startsWith("image/") ? source : null;
  const parsed = await dataUrlBytes(source);
  return parsed && parsed.type.startsWith("image/") ? new Blob([parsed.bytes], { type: parsed.type }) : null;
}

type Surface = HTMLCanvasElement | OffscreenCanvas;
type Context2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

function createSurface(width: number, height: number): { canvas: Surface; ctx: Context2D } {
  let canvas: Surface | null = null;
  let ctx: Context2D | null = null;
  try {
    if (typeof OffscreenCanvas !== "undefined") {
      canvas = new OffscreenCanvas(width, height);
      ctx = canvas.getContext("2d", { willReadFrequently: true });
    } else if (typeof document !== "undefined") {
      const el = document.createElement("canvas");
      el.width = width;
      el.height = height;
      canvas = el;
      ctx = el.getContext("2d", { willReadFrequently: true });
    }
  } catch {
    ctx = null;
  }
  if (!canvas || !ctx) throw new SignatureImageError("surface", imageSurfaceFailed);
  return { canvas, ctx };
}

function readPixels(ctx: Context2D, width: number, height: number): RgbaImage {
  const data = ctx.getImageData(0, 0, width, height, { colorSpace: "srgb" }).data;
  return { width, height, data };
}

/** The browser's own Base64 encoder, where it has one: the same text as a FileReader's data URL, made sooner. */
const nativeToBase64 = (Uint8Array.prototype as unknown as { toBase64?: (this: Uint8Array) => string }).toBase64;

async function blobToDataUrl(blob: Blob): Promise<string> {
  if (nativeToBase64) return `data:${blob.type};base64,${nativeToBase64.call(new Uint8Array(await blob.arrayBuffer()))}`;
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error(imageSurfaceFailed));
    reader.readAsDataURL(blob);
  });
}

/** Pixels as ImageData: on the same memory where they fill it exactly, else copied. */
function asImageData(image: RgbaImage): ImageData {
  const { width, height, data } = image;
  if (data.byteOffset === 0 && data.length === width * height * 4 && data.buffer instanceof ArrayBuffer) {
    return new ImageData(data as Uint8ClampedArray<ArrayBuffer>, width, height);
  }
  const pixels = new ImageData(width, height);
  pixels.data.set(data);
  return pixels;
}

/** Encodes straight RGBA pixels as a PNG data URL: all of them, or only those of the given region. */
export async function encodePng(image: RgbaImage, region: CropBox | null = null): Promise<string> {
  const box = region ?? { left: 0, top: 0, width: image.width, height: image.height };
  const { canvas, ctx } = createSurface(box.width, box.height);
  ctx.putImageData(asImageData(image), -box.left, -box.top, box.left, box.top, box.width, box.height);
  // A worker knows no HTMLCanvasElement; a page without OffscreenCanvas draws on an element.
  const blob =
    typeof OffscreenCanvas !== "undefined" && canvas instanceof OffscreenCanvas
      ? await canvas.convertToBlob({ type: "image/png" })
      : await new Promise<Blob | null>((resolve) => (canvas as HTMLCanvasElement).toBlob(resolve, "image/png"));
  if (!blob) throw new SignatureImageError("surface", imageSurfaceFailed);
  return blobToDataUrl(blob);
}

/**
 * Decodes an image and draws it smoothly onto a transparent surface with the longer side at most 1,000 pixels,
 * giving its straight RGBA pixels.
 */
export async function decodeScaled(source: SignatureSource): Promise<RgbaImage> {
  const image = await loadImage(source);
  let scaled: ImageBitmap | null = null;
  try {
    const { width, height } = signatureScaledSize(image.width, image.height);
    if (width !== image.width || height !== image.height) scaled = await scaledBitmap(image, width, height);
    const { ctx } = createSurface(width, height);
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = "high";
    ctx.drawImage(scaled ?? image, 0, 0, width, height);
    return readPixels(ctx, width, height);
  } catch (error) {
    if (error instanceof SignatureImageError) throw error;
    throw new SignatureImageError("surface", imageSurfaceFailed);
  } finally {
    scaled?.close();
    image.close();
  }
}

/**
 * The image smoothly scaled by the browser, which does it without holding the page's main thread; null where it
 * cannot, and the drawing surface scales instead.
 */
async function scaledBitmap(image: ImageBitmap, width: number, height: number): Promise<ImageBitmap | null> {
  try {
    return await createImageBitmap(image, { resizeWidth: width, resizeHeight: height, resizeQuality: "high" });
  } catch {
    return null;
  }
}

/** Rows cleaned between two chances for the page to handle input (about 100,000 pixels of a large image). */
const bandRows = 100;

/** Gives the page a turn: input and painting that waited run before the work goes on. */
export function yieldToPage(): Promise<void> {
  const scheduler = (globalThis as { scheduler?: { yield?: () => Promise<void> } }).scheduler;
  if (scheduler?.yield) return scheduler.yield();
  return pageTurn();
}

/**
 * The clean-up of `processSignaturePixels` done in bands of rows with a pause between them, so a large image never
 * holds the page for long: every pixel is cleaned on its own, the ink boxes of the bands are joined, then cropped.
 * `pause` is awaited after every band but the last.
 */
export async function processInBands(
  image: RgbaImage,
  options: SignatureCleanupOptions,
  pause: () => Promise<void> = yieldToPage,
  rows = bandRows,
): Promise<RgbaImage> {
  const { width, height } = image;
  const data = new Uint8ClampedArray(image.data.length);
  let ink: InkBox | null = null;
  for (let top = 0; top < height; top += rows) {
    const bandHeight = Math.min(rows, height - top);
    const band = cleanSignaturePixels(
      { width, height: bandHeight, data: image.data.subarray(top * width * 4, (top + bandHeight) * width * 4) },
      options,
    );
    data.set(band.image.data, top * width * 4);
    if (band.ink) {
      const b = band.ink;
      ink = ink
        ? { minX: Math.min(ink.minX, b.minX), maxX: Math.max(ink.maxX, b.maxX), minY: ink.minY, maxY: b.maxY + top }
        : { minX: b.minX, maxX: b.maxX, minY: b.minY + top, maxY: b.maxY + top };
    }
    if (top + bandHeight < height) await pause();
  }
  const cleaned = { width, height, data };
  const box = signatureCropBox(ink, width, height, options);
  return box ? cropRgba(cleaned, box) : cleaned;
}

/**
 * Turns a photo or scan of a signature or stamp on white paper into a PNG data URL with a transparent
 * background: decode, scale, clean (calc) and encode. Fails with a `SignatureImageError`.
 */
export async function processSignatureImage(source: SignatureSource, options: SignatureCleanupOptions): Promise<string> {
  return cleanScaledImage(await decodeScaled(source), options, yieldToPage);
}

/**
 * The clean-up and PNG encoding of pixels already drawn at their clean-up size. On the page (`pause` given) the
 * pixels are cleaned in bands with a pause between them; off the page in one pass, and a crop is made by encoding
 * only its region.
 */
export async function cleanScaledImage(
  pixels: RgbaImage,
  options: SignatureCleanupOptions,
  pause: (() => Promise<void>) | null,
): Promise<string> {
  let cleaned: RgbaImage;
  let region: CropBox | null = null;
  if (pause) cleaned = await processInBands(pixels, options, pause);
  else {
    const { image, ink } = cleanSignaturePixels(pixels, options);
    cleaned = image;
    region = signatureCropBox(ink, image.width, image.height, options);
  }
  try {
    return await encodePng(cleaned, region);
  } catch (error) {
    if (error instanceof SignatureImageError) throw error;
    throw new SignatureImageError("surface", imageSurfaceFailed);
  }
}

/** The drawing pad cropped to its ink with a 10-pixel margin, as a PNG data URL; the whole pad when it has no ink. */
export async function trimCanvasToInk(canvas: HTMLCanvasElement): Promise<string> {
  let pixels: RgbaImage | null = null;
  try {
    const ctx = canvas.getContext("2d");
    if (ctx) pixels = readPixels(ctx, canvas.width, canvas.height);
  } catch {
    pixels = null;
  }
  return pixels ? encodePng(trimPadPixels(pixels)) : canvas.toDataURL("image/png");
}
