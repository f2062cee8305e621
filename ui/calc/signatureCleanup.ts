// Turning a photo or scan of a signature or stamp on white paper into ink on a transparent background, and
// cropping drawings to their ink: pure functions on straight (not premultiplied) RGBA pixel buffers. Decoding,
// scaling and PNG encoding are the drawing surface's business; these functions only compute.

/** Pixels row by row, four bytes (R, G, B, A) each. */
export interface RgbaImage {
  width: number;
  height: number;
  data: Uint8ClampedArray;
}

/** Smallest and largest column and row of the ink pixels. */
export interface InkBox {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

/** A region of an image in pixels. */
export interface CropBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** Options of the clean-up of one image. */
export interface SignatureCleanupOptions {
  /** Lightness (0–255) at and above which a pixel becomes fully transparent. */
  whiteThreshold: number;
  /** Width of the band below the threshold in which transparency fades; 40 by default. */
  feather?: number;
  /** Darken the kept ink; on by default. */
  enhanceInk?: boolean;
  /** Crop to the ink plus a margin; off by default. */
  autoTrim?: boolean;
}

/** Longest side of an image before clean-up. */
export const signatureMaxSide = 1000;
/** Margin around the ink when a cleaned image is cropped. */
export const signatureCropMargin = 8;
/** Margin around the ink when a drawing pad is cropped. */
export const padCropMargin = 10;
/** Pad pixels with an alpha above this are ink. */
export const padInkAlpha = 12;
/** Cleaned pixels with an alpha above this are ink. */
const inkAlpha = 24;

/** Narrowest stored width of a signature on paper, in millimetres. */
export const signatureWidthMinMm = 20;
/** Widest stored width of a signature on paper, in millimetres. */
export const signatureWidthMaxMm = 65;
/** Width of a new signature on the library page, and of any stored width that is out of range. */
export const defaultSignatureWidthMm = 36;

/** The nearest whole number, halves going up. */
const nearest = (x: number) => Math.floor(x + 0.5);

/** Size an image is drawn at before clean-up: the longer side at most 1,000 pixels, smaller images unchanged. */
export function signatureScaledSize(width: number, height: number): { width: number; height: number } {
  const scale = Math.min(1, signatureMaxSide / Math.max(width, height, 1));
  return { width: Math.max(1, nearest(width * scale)), height: Math.max(1, nearest(height * scale)) };
}

/** The darkened value of each channel value: nearest(0.9 × value). */
const darkened = Uint8ClampedArray.from({ length: 256 }, (_, value) => nearest(0.9 * value));

/**
 * Makes white paper transparent: pixels at or above the threshold vanish, those in the feather band below it fade,
 * coloured ink counts darker by three quarters of its chroma. Kept pixels with alpha above 24 are ink (darkened to
 * 90 % when asked) and make up the ink box. Gives a new image; the input is not changed.
 */
export function cleanSignaturePixels(
  image: RgbaImage,
  options: SignatureCleanupOptions,
): { image: RgbaImage; ink: InkBox | null } {
  const threshold = options.whiteThreshold;
  const feather = options.feather ?? 40;
  const darken = options.enhanceInk ?? true;
  const fadeFrom = Math.max(0, threshold - feather);
  const fadeWidth = Math.max(1, feather);
  const { width, height } = image;
  // A copy of the pixels, then one pass over it: most pixels change only their alpha, and the ink box is found on
  // the way.
  const data = new Uint8ClampedArray(image.data);
  let minX = width;
  let minY = height;
  let maxX = -1;
  let maxY = -1;
  let i = 0;
  for (let y = 0; y < height; y++) {
    let rowMin = width;
    let rowMax = -1;
    for (let x = 0; x < width; x++, i += 4) {
      let alpha = data[i + 3];
      if (alpha < 10) {
        data[i + 3] = 0;
        continue;
      }
      const r = data[i];
      const g = data[i + 1];
      const b = data[i + 2];
      const lightness = 0.299 * r + 0.587 * g + 0.114 * b;
      const chroma = Math.max(r, g, b) - Math.min(r, g, b);
      const v = chroma > 38 ? Math.max(0, lightness - 0.75 * chroma) : lightness;
      if (v >= threshold) alpha = 0;
      else if (v > fadeFrom) alpha = nearest(alpha * Math.min(1, (threshold - v) / fadeWidth));
      data[i + 3] = alpha;
      if (alpha > inkAlpha) {
        if (darken) {
          data[i] = darkened[r];
          data[i + 1] = darkened[g];
          data[i + 2] = darkened[b];
        }
        if (rowMin > x) rowMin = x;
        rowMax = x;
      }
    }
    if (rowMax >= 0) {
      if (minY > y) minY = y;
      maxY = y;
      if (minX > rowMin) minX = rowMin;
      if (maxX < rowMax) maxX = rowMax;
    }
  }
  return { image: { width, height, data }, ink: maxX < 0 ? null : { minX, minY, maxX, maxY } };
}

/** The ink box of the pixels whose alpha is above the given value, or null when there are none. */
export function findInkBox(image: RgbaImage, alphaAbove: number): InkBox | null {
  const { width, height, data } = image;
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -1;
  let maxY = -1;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      if (data[(y * width + x) * 4 + 3] > alphaAbove) {
        if (x < minX) minX = x;
        if (x > maxX) maxX = x;
        if (y < minY) minY = y;
        if (y > maxY) maxY = y;
      }
    }
  }
  return maxX < 0 ? null : { minX, minY, maxX, maxY };
}

/**
 * The ink box widened by the margin and kept inside the image. Near the left or top edge the box keeps its full
 * width or height, so the margin on the opposite side grows. Width and height are at least 1.
 */
export function inkCropBox(ink: InkBox, width: number, height: number, margin: number): CropBox {
  const left = Math.max(0, ink.minX - margin);
  const top = Math.max(0, ink.minY - margin);
  return {
    left,
    top,
    width: Math.max(1, Math.min(width - left, ink.maxX - ink.minX + 2 * margin + 1)),
    height: Math.max(1, Math.min(height - top, ink.maxY - ink.minY + 2 * margin + 1)),
  };
}

/** A copy of one region of an image (the box must lie inside it). */
export function cropRgba(image: RgbaImage, box: CropBox): RgbaImage {
  const data = new Uint8ClampedArray(box.width * box.height * 4);
  for (let y = 0; y < box.height; y++) {
    const from = ((box.top + y) * image.width + box.left) * 4;
    data.set(image.data.subarray(from, from + box.width * 4), y * box.width * 4);
  }
  return { width: box.width, height: box.height, data };
}

/**
 * The whole clean-up of an image already drawn at its scaled size: transparency, ink darkening and, when asked
 * and ink was found, the crop to the ink with an 8-pixel margin.
 */
export function processSignaturePixels(image: RgbaImage, options: SignatureCleanupOptions): RgbaImage {
  const cleaned = cleanSignaturePixels(image, options);
  const box = signatureCropBox(cleaned.ink, image.width, image.height, options);
  return box ? cropRgba(cleaned.image, box) : cleaned.image;
}

/** The region a cleaned image keeps: its ink with an 8-pixel margin when a crop is asked and ink was found, else null. */
export function signatureCropBox(ink: InkBox | null, width: number, height: number, options: SignatureCleanupOptions): CropBox | null {
  return options.autoTrim && ink ? inkCropBox(ink, width, height, signatureCropMargin) : null;
}

/** A drawing pad cropped to its ink (alpha above 12) with a 10-pixel margin; without ink the pad as it is. */
export function trimPadPixels(image: RgbaImage): RgbaImage {
  const ink = findInkBox(image, padInkAlpha);
  return ink ? cropRgba(image, inkCropBox(ink, image.width, image.height, padCropMargin)) : image;
}

/** A stored printed width: a finite number from 20 to 65 mm as it is, anything else the default 36 mm. */
export function signatureWidthMm(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) && value >= signatureWidthMinMm && value <= signatureWidthMaxMm
    ? value
    : defaultSignatureWidthMm;
}

/**
 * Name proposed for an image read from a file: the last segment of the path (after "/" or "\") without its
 * extension, or "Chữ ký mới" when nothing is left.
 */
export function defaultImageName(path: string): string {
  const segment = path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
  const dot = segment.lastIndexOf(".");
  return (dot >= 0 ? segment.slice(0, dot) : segment) || "Chữ ký mới";
}
