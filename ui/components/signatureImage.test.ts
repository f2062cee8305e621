import { checkImageSize, dataUrlByteLength, imageTooLarge, maxImageFileBytes } from "../store/imageFile";
import { processSignaturePixels, type RgbaImage } from "../calc";
import {
  DataUrlParts,
  imageDecodeFailed,
  imageKeptAfterFailure,
  imageSurfaceFailed,
  processInBands,
  SignatureImageError,
  type SignatureSource,
} from "./signatureImage";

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

describe("a data URL received in parts gives the image the whole text gives", () => {
  const bytes = Uint8Array.from({ length: 3001 }, (_, i) => (i * 7919 + (i >> 8)) % 256);
  const payload = btoa(String.fromCharCode(...bytes));
  const url = `data:image/png;base64,${payload}`;

  /** The text cut before each of the given offsets and handed over part by part. */
  function receive(text: string, cuts: number[]): Promise<SignatureSource> {
    const parts = new DataUrlParts();
    let at = 0;
    for (const cut of [...cuts, text.length]) {
      parts.add(text.slice(at, cut));
      at = cut;
    }
    return parts.source();
  }

  async function bytesOf(source: SignatureSource): Promise<{ type: string; bytes: number[] }> {
    expect(source).toBeInstanceOf(Blob);
    const blob = source as Blob;
    return { type: blob.type, bytes: Array.from(new Uint8Array(await blob.arrayBuffer())) };
  }

  test.each<[string, string, number[]]>([
    ["in one part", url, []],
    ["the head cut in two, and an empty part", url, [7, 7]],
    ["cut just before and just after the comma", url, [21, 22, 23]],
    ["cut inside groups of four", url, [25, 101, 1002, 2003, 3999]],
    ["cut inside the padding", url, [url.length - 1]],
    ["line breaks in the Base64", `data:image/png;base64,${payload.replace(/.{76}/g, "$&\r\n")}`, [300, 2000]],
    ["padding left out", url.replace(/=+$/, ""), [1000, 4020]],
    ["type and encoding in capitals", url.replace("image/png;base64", "IMAGE/PNG;BASE64"), [10, 500]],
  ])("%s", async (_, text, cuts) => {
    expect(await bytesOf(await receive(text, cuts))).toEqual({ type: "image/png", bytes: Array.from(bytes) });
  });

  test.each<[string, string, number[]]>([
    ["a character outside the alphabet", `${url.slice(0, 1500)}*${url.slice(1500)}`, [1000, 2000]],
    ["padding before the end", `${url.slice(0, 1022)}QQ==${url.slice(1022)}`, [1026]],
    ["one character too many", `${url}Q`, [2000]],
  ])("broken Base64 fails as undecodable: %s", async (_, text, cuts) => {
    const failure = await receive(text, cuts).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(SignatureImageError);
    expect(failure).toMatchObject({ failure: "decode", message: imageDecodeFailed });
  });

  test.each<[string, string]>([
    ["percent-encoded", "data:image/svg+xml,%3Csvg%20xmlns%3D%22http%3A%2F%2Fwww.w3.org%2F2000%2Fsvg%22%2F%3E"],
    ["not an image", `data:text/plain;base64,${payload}`],
    ["no comma", `data:image/png;base64${payload}`],
    ["no data URL", `image/png;base64,${payload}`],
  ])("any other text is handed on whole: %s", async (_, text) => {
    expect(await receive(text, [5, 30, 31])).toBe(text);
  });

  test("the size limit counts the characters as the whole text does", async () => {
    // The most characters whose three quarters stay within the limit.
    const chars = Math.floor((4 * maxImageFileBytes + 3) / 3);
    const largest = `data:image/png;base64,${"A".repeat(chars)}`;
    const cut = Math.floor(largest.length / 2);
    await expect(receive(largest, [cut])).resolves.toBeInstanceOf(Blob);
    await expect(receive(`${largest}A`, [cut])).rejects.toThrow(imageTooLarge);
  });
});
