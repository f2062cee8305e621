import { defaultSettings } from "../model";
import { imageTypeOf, makeImageRun, readImageSize } from "./images";
import { imageParagraph } from "./kit";
import { dataUrl, makePng } from "../test/documents/fixtures";
import { imageSizes, openDocx, packToBase64 } from "../test/documents/test-harness";

const bytes = (...b: number[]) => new Uint8Array(b);
const png = (w: number, h: number) => makePng(w, h, () => [0, 0, 0, 255]);

/** The start of a JPEG: SOI, an APP0 segment of 16 bytes, then SOF0 with the given size. */
function jpegHead(width: number, height: number, sof = 0xc0): Uint8Array {
  const app0 = [0xff, 0xe0, 0x00, 0x10, ...new Array(14).fill(0)];
  const sofSegment = [0xff, sof, 0x00, 0x11, 0x08, height >> 8, height & 255, width >> 8, width & 255, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1];
  return bytes(0xff, 0xd8, ...app0, ...sofSegment, 0xff, 0xd9);
}

/** A GIF header with the given logical screen. */
const gifOf = (w: number, h: number) => bytes(...Buffer.from("GIF89a"), w & 255, w >> 8, h & 255, h >> 8, 0, 0, 0);
const gif = gifOf(150, 50);
const le32 = (n: number) => [n & 255, (n >> 8) & 255, (n >> 16) & 255, (n >>> 24) & 255];
/** A BMP's file header and an information header of the given size (40 bytes: Windows; 12: the old OS/2 one). */
function bmpOf(w: number, h: number, infoSize = 40): Uint8Array {
  const info = infoSize === 12 ? [...le32(12), w & 255, w >> 8, h & 255, h >> 8, 1, 0, 24, 0] : [...le32(infoSize), ...le32(w), ...le32(h), 1, 0, 24, 0, ...new Array(infoSize - 16).fill(0)];
  return bytes(0x42, 0x4d, ...le32(14 + info.length), 0, 0, 0, 0, ...le32(14 + info.length), ...info);
}
const bmp = bmpOf(40, 40);
// Real WebP files of three kinds: lossy 150 × 50, lossless 150 × 50, extended (with alpha) 30 × 20.
const webpLossy = new Uint8Array(
  Buffer.from(
    "UklGRmoAAABXRUJQVlA4IF4AAABQBQCdASqWADIAPpFIoUylpCMiIMgAsBIJaQDW1oAABjmHAPdTfRtQ5xlAPdTfRtQ5gAAA/u6mP//Ys5bAvH//7nA/7nA/7nA/jau0vlzefL7p6ZAeAKgL4UMgAAAA",
    "base64",
  ),
);
const webpLossless = new Uint8Array(Buffer.from("UklGRiIAAABXRUJQVlA4TBUAAAAvlUAMAAcQ/Y/+B4CE8P++EtH/lBYA", "base64"));
const webpExtended = new Uint8Array(
  Buffer.from(
    "UklGRnAAAABXRUJQVlA4WAoAAAAQAAAAHQAAEwAAQUxQSAoAAAABB9C/iAhERP8DVlA4IEAAAABQAwCdASoeABQAPpFCnEolo6KhqAgAsBIJZQDGqoAAQFEcAAD+7qY//sWctgXj//ucD/ucD/ucD+NspCdnCgAA",
    "base64",
  ),
);
const webp = webpLossy;

test.each([
  ["PNG", png(2, 2), "png"],
  ["JPEG", jpegHead(10, 10), "jpg"],
  ["GIF", gif, "gif"],
  ["BMP", bmp, "bmp"],
  ["WebP", webp, "webp"],
  ["text", bytes(...Buffer.from("<svg/>")), null],
  ["nothing", bytes(), null],
])("the type of %s bytes", (_, data, type) => expect(imageTypeOf(data)).toBe(type));

test.each([
  ["PNG header", png(640, 480), "png", { width: 640, height: 480 }],
  ["JPEG after an APP0 segment", jpegHead(1024, 768), "jpg", { width: 1024, height: 768 }],
  ["progressive JPEG", jpegHead(300, 200, 0xc2), "jpg", { width: 300, height: 200 }],
  ["JPEG without a frame header", bytes(0xff, 0xd8, 0xff, 0xe0, 0, 0x10, ...new Array(14).fill(0)), "jpg", { width: 400, height: 180 }],
  ["truncated PNG", png(5, 5).subarray(0, 20), "png", { width: 400, height: 180 }],
  ["GIF", gif, "gif", { width: 150, height: 50 }],
  ["BMP", bmp, "bmp", { width: 40, height: 40 }],
  ["BMP stored top row first", bmpOf(30, -20), "bmp", { width: 30, height: 20 }],
  ["BMP with the old 12-byte header", bmpOf(64, 32, 12), "bmp", { width: 64, height: 32 }],
  ["BMP with a version 5 header", bmpOf(7, 9, 124), "bmp", { width: 7, height: 9 }],
  ["truncated BMP", bmp.subarray(0, 20), "bmp", { width: 400, height: 180 }],
  ["GIF of no size", gifOf(0, 10), "gif", { width: 400, height: 180 }],
  ["lossy WebP", webpLossy, "webp", { width: 150, height: 50 }],
  ["lossless WebP", webpLossless, "webp", { width: 150, height: 50 }],
  ["extended WebP", webpExtended, "webp", { width: 30, height: 20 }],
])("readImageSize: %s", (_, data, type, size) => expect(readImageSize(data, type)).toEqual(size));

async function embeddedSizes(url: string, widthPx: number, maxHeightPx: number) {
  const run = makeImageRun(url, widthPx, maxHeightPx);
  if (!run) return null;
  const pkg = openDocx(await packToBase64([imageParagraph([run], { before: 0, after: 0 })], defaultSettings));
  const media = [...pkg.parts.keys()].filter((n) => n.startsWith("word/media/"));
  return { sizes: imageSizes(pkg.document), media, contentTypes: pkg.text("[Content_Types].xml") };
}

describe("makeImageRun", () => {
  test.each([
    ["a square PNG shrinks to the height limit", png(1000, 1000), 115, 86, [86, 86]],
    ["a wide PNG keeps the asked width", png(300, 120), 115, 86, [115, 46]],
    ["a tiny result is raised to 16 × 12", png(100, 1000), 5, 4, [16, 12]],
    ["a 150 × 50 GIF keeps its ratio", gif, 120, 300, [120, 40]],
    ["a 40 × 40 BMP stamp stays round", bmp, 115, 90, [90, 90]],
  ])("%s", async (_, data, w, h, expected) => {
    expect((await embeddedSizes(dataUrl(data), w, h))?.sizes).toEqual([expected]);
  });

  test("the type comes from the bytes, not the label: a JPEG labelled PNG embeds as JPEG", async () => {
    const result = await embeddedSizes(dataUrl(jpegHead(200, 100), "png"), 100, 100);
    expect(result?.sizes).toEqual([[100, 50]]);
    expect(result?.media).toHaveLength(1);
    expect(result?.media[0]).toMatch(/\.jpe?g$/);
  });

  test("a WebP is drawn on the sheet at its own ratio; the Word file takes none until the export has made it a PNG", () => {
    for (const label of ["webp", "png"]) {
      expect(makeImageRun(dataUrl(webp, label), 100, 100)).toBeNull();
      expect(makeImageRun(dataUrl(webp, label), 120, 100, "preview")).toMatchObject({ type: "webp", width: 120, height: 40 });
    }
  });

  test.each([
    ["bad Base64", "data:image/png;base64,@@@@"],
    ["no data", "data:image/png;base64,"],
    ["empty", ""],
  ])("%s gives no image", (_, url) => expect(makeImageRun(url, 100, 100)).toBeNull());
});
