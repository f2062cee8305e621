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

const gif = bytes(...Buffer.from("GIF89a"), 1, 0, 1, 0, 0, 0, 0);
const bmp = bytes(0x42, 0x4d, 0, 0, 0, 0);
const webp = bytes(...Buffer.from("RIFF"), 0, 0, 0, 0, ...Buffer.from("WEBPVP8 "));

test.each([
  ["PNG", png(2, 2), "png"],
  ["JPEG", jpegHead(10, 10), "jpg"],
  ["GIF", gif, "gif"],
  ["BMP", bmp, "bmp"],
  ["WebP", webp, null],
  ["text", bytes(...Buffer.from("<svg/>")), null],
  ["nothing", bytes(), null],
])("the type of %s bytes", (_, data, type) => expect(imageTypeOf(data)).toBe(type));

test.each([
  ["PNG header", png(640, 480), "png", { width: 640, height: 480 }],
  ["JPEG after an APP0 segment", jpegHead(1024, 768), "jpg", { width: 1024, height: 768 }],
  ["progressive JPEG", jpegHead(300, 200, 0xc2), "jpg", { width: 300, height: 200 }],
  ["JPEG without a frame header", bytes(0xff, 0xd8, 0xff, 0xe0, 0, 0x10, ...new Array(14).fill(0)), "jpg", { width: 400, height: 180 }],
  ["truncated PNG", png(5, 5).subarray(0, 20), "png", { width: 400, height: 180 }],
  ["GIF", gif, "gif", { width: 400, height: 180 }],
  ["BMP", bmp, "bmp", { width: 400, height: 180 }],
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
    ["a GIF is fitted as 400 × 180", gif, 200, 300, [200, 90]],
  ])("%s", async (_, data, w, h, expected) => {
    expect((await embeddedSizes(dataUrl(data), w, h))?.sizes).toEqual([expected]);
  });

  test("the type comes from the bytes, not the label: a JPEG labelled PNG embeds as JPEG", async () => {
    const result = await embeddedSizes(dataUrl(jpegHead(200, 100), "png"), 100, 100);
    expect(result?.sizes).toEqual([[100, 50]]);
    expect(result?.media).toHaveLength(1);
    expect(result?.media[0]).toMatch(/\.jpe?g$/);
  });

  test.each([
    ["WebP labelled webp", dataUrl(webp, "webp")],
    ["WebP labelled png", dataUrl(webp, "png")],
    ["bad Base64", "data:image/png;base64,@@@@"],
    ["no data", "data:image/png;base64,"],
    ["empty", ""],
  ])("%s gives no image", (_, url) => expect(makeImageRun(url, 100, 100)).toBeNull());
});
