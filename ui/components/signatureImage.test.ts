import { checkImageSize, dataUrlByteLength, imageTooLarge, maxImageFileBytes } from "../store/imageFile";
import { processSignaturePixels, type RgbaImage } from "../calc";
import { imageDecodeFailed, imageKeptAfterFailure, imageSurfaceFailed, processInBands, SignatureImageError } from "./signatureImage";

describe("the size of an image before decoding", () => {
  test.each([
    ["Base64 without padding", "data:image/png;base64,AAAA", 3],
    ["Base64 of 12 bytes", `data:image/png;base64,${btoa("x".repeat(12))}`, 12],
    ["percent-encoded text counts its characters", "data:image/svg+xml,abcd", 4],
  ])("%s", (_, url, bytes) => {
    expect(dataUrlByteLength(url)).toBe(bytes);
  });

  test("25 MB passes, one byte more is refused with the size message", () => {
    expect(() => checkImageSize(maxImageFileBytes)).not.toThrow();
    expect(() => checkImageSize(maxImageFileBytes + 1)).toThrow(imageTooLarge);
  });
});

describe("what is kept when the clean-up fails", () => {
  const decode = new SignatureImageError("decode", imageDecodeFailed);
  const surface = new SignatureImageError("surface", imageSurfaceFailed);
  test.each<[string, unknown, string, boolean]>([
    ["a decoded PNG whose surface failed is kept", surface, "data:image/png;base64,AAAA", true],
    ["likewise JPEG", surface, "data:image/jpeg;base64,AAAA", true],
    ["likewise WebP", surface, "data:image/webp;base64,AAAA", true],
    ["likewise GIF", surface, "data:image/gif;base64,AAAA", true],
    ["an SVG is never kept", surface, "data:image/svg+xml;base64,AAAA", false],
    ["a file of another type is never kept", surface, "data:application/octet-stream;base64,AAAA", false],
    ["an image that could not be decoded is never kept", decode, "data:image/png;base64,AAAA", false],
    ["nor after an oversize refusal", new Error(imageTooLarge), "data:image/png;base64,AAAA", false],
  ])("%s", (_, error, source, kept) => {
    expect(imageKeptAfterFailure(error, source)).toBe(kept ? source : null);
  });
});

describe("the clean-up in bands of rows gives what the clean-up in one pass gives", () => {
  /** White paper with random pixels of every kind (ink, greys, faint, transparent) in a few rows. */
  function scan(width: number, height: number, inkRows: number[], seed: number): RgbaImage {
    let state = seed;
    const next = () => (state = (state * 1103515245 + 12345) % 2147483648) % 256;
    const data = new Uint8ClampedArray(width * height * 4).fill(255);
    for (const y of inkRows) for (let x = 0; x < width; x++) data.set([next(), next(), next(), next()], (y * width + x) * 4);
    return { width, height, data };
  }

  test.each<[string, RgbaImage, number, boolean]>([
    ["ink in the middle band, bands of 7 rows", scan(23, 40, [9, 15, 16, 30], 1), 7, true],
    ["ink only in the first and last rows, bands of one row", scan(10, 12, [0, 11], 2), 1, true],
    ["a band larger than the image", scan(8, 5, [2], 3), 100, true],
    ["no crop asked", scan(16, 20, [3, 18], 4), 6, false],
    ["no ink at all: the whole image", scan(9, 9, [], 5), 4, true],
  ])("%s", async (_, image, rows, autoTrim) => {
    const options = { whiteThreshold: 222, autoTrim };
    let pauses = 0;
    const banded = await processInBands(image, options, async () => void pauses++, rows);
    const whole = processSignaturePixels(image, options);
    expect([banded.width, banded.height]).toEqual([whole.width, whole.height]);
    expect(Array.from(banded.data)).toEqual(Array.from(whole.data));
    expect(pauses).toBe(Math.ceil(image.height / rows) - 1);
  });
});
