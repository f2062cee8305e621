import {
  cleanSignaturePixels,
  defaultImageName,
  inkCropBox,
  processSignaturePixels,
  signatureScaledSize,
  signatureWidthMm,
  trimPadPixels,
  type RgbaImage,
} from "./signatureCleanup";

type Pixel = [number, number, number, number];

/** An image filled with one colour, with the listed pixels painted over it. */
function image(width: number, height: number, fill: Pixel, paint: [number, number, Pixel][] = []): RgbaImage {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let i = 0; i < width * height; i++) data.set(fill, i * 4);
  for (const [x, y, pixel] of paint) data.set(pixel, (y * width + x) * 4);
  return { width, height, data };
}

const pixelAt = (img: RgbaImage, x: number, y: number): Pixel =>
  Array.from(img.data.subarray((y * img.width + x) * 4, (y * img.width + x) * 4 + 4)) as Pixel;

/** A white image with an opaque blue rectangle of ink from (x0, y0) to (x1, y1) inclusive. */
function inkRect(width: number, height: number, x0: number, y0: number, x1: number, y1: number): RgbaImage {
  const paint: [number, number, Pixel][] = [];
  for (let y = y0; y <= y1; y++) for (let x = x0; x <= x1; x++) paint.push([x, y, [15, 58, 150, 255]]);
  return image(width, height, [255, 255, 255, 255], paint);
}

const blue: Pixel = [15, 58, 150, 255];

describe("cleanSignaturePixels (threshold 222, feather 40)", () => {
  it.each<[string, Pixel, Pixel, boolean?]>([
    ["white becomes transparent", [255, 255, 255, 255], [255, 255, 255, 0]],
    ["light grey at or above the threshold becomes transparent", [230, 230, 230, 255], [230, 230, 230, 0]],
    ["exactly the threshold becomes transparent", [222, 222, 222, 255], [222, 222, 222, 0]],
    ["grey 200 keeps 55 % of its alpha and is darkened", [200, 200, 200, 255], [180, 180, 180, 140]],
    ["half-transparent grey 200 fades from its own alpha", [200, 200, 200, 128], [180, 180, 180, 70]],
    ["grey 200 without ink darkening keeps its colour", [200, 200, 200, 255], [200, 200, 200, 140], false],
    ["a faint grey under alpha 25 is kept but not darkened", [219, 219, 219, 255], [219, 219, 219, 19]],
    ["dark grey below the band stays opaque", [100, 100, 100, 255], [90, 90, 90, 255]],
    ["blue ink stays opaque and is darkened", blue, [14, 52, 135, 255]],
    ["red stamp ink stays opaque and is darkened", [220, 40, 50, 255], [198, 36, 45, 255]],
    ["pale blue counts darker by its chroma", [150, 190, 250, 255], [135, 171, 225, 255]],
    ["alpha below 10 becomes 0 and keeps its colour", [15, 58, 150, 5], [15, 58, 150, 0]],
  ])("%s", (_title, input, expected, enhanceInk = true) => {
    const source = image(1, 1, input);
    const { image: cleaned } = cleanSignaturePixels(source, { whiteThreshold: 222, enhanceInk });
    expect(pixelAt(cleaned, 0, 0)).toEqual(expected);
    expect(pixelAt(source, 0, 0)).toEqual(input);
  });

  it("boxes only the pixels left with alpha above 24", () => {
    const source = image(20, 10, [255, 255, 255, 255], [
      [2, 1, [219, 219, 219, 255]],
      [5, 3, blue],
      [12, 7, [200, 200, 200, 255]],
      [18, 9, [15, 58, 150, 5]],
    ]);
    expect(cleanSignaturePixels(source, { whiteThreshold: 222 }).ink).toEqual({ minX: 5, minY: 3, maxX: 12, maxY: 7 });
    expect(cleanSignaturePixels(image(4, 4, [250, 250, 250, 255]), { whiteThreshold: 222 }).ink).toBeNull();
  });

  it("a lower threshold keeps less", () => {
    const grey = image(1, 1, [200, 200, 200, 255]);
    expect(pixelAt(cleanSignaturePixels(grey, { whiteThreshold: 180 }).image, 0, 0)[3]).toBe(0);
    expect(pixelAt(cleanSignaturePixels(grey, { whiteThreshold: 250 }).image, 0, 0)[3]).toBe(255);
  });
});

describe("inkCropBox", () => {
  it.each([
    ["margin on every side", { minX: 40, minY: 20, maxX: 49, maxY: 29 }, 8, { left: 32, top: 12, width: 26, height: 26 }],
    ["ink at x 3: the box starts at 0 and is 16 wider than the ink", { minX: 3, minY: 20, maxX: 10, maxY: 25 }, 8, { left: 0, top: 12, width: 24, height: 22 }],
    ["cut at the right and bottom edges", { minX: 95, minY: 55, maxX: 99, maxY: 59 }, 8, { left: 87, top: 47, width: 13, height: 13 }],
    ["a single pixel with the pad margin", { minX: 50, minY: 30, maxX: 50, maxY: 30 }, 10, { left: 40, top: 20, width: 21, height: 21 }],
    ["without margin the box is the ink", { minX: 3, minY: 4, maxX: 5, maxY: 4 }, 0, { left: 3, top: 4, width: 3, height: 1 }],
  ])("%s", (_title, ink, margin, expected) => {
    expect(inkCropBox(ink, 100, 60, margin)).toEqual(expected);
  });
});

describe("processSignaturePixels", () => {
  it("crops the cleaned image to the ink with an 8-pixel margin", () => {
    const out = processSignaturePixels(inkRect(100, 60, 40, 20, 49, 29), { whiteThreshold: 222, autoTrim: true });
    expect([out.width, out.height]).toEqual([26, 26]);
    expect(pixelAt(out, 8, 8)).toEqual([14, 52, 135, 255]);
    expect(pixelAt(out, 17, 17)).toEqual([14, 52, 135, 255]);
    expect(pixelAt(out, 7, 8)[3]).toBe(0);
    expect(pixelAt(out, 18, 17)[3]).toBe(0);
  });

  it("keeps the whole image without trimming or without ink", () => {
    const untrimmed = processSignaturePixels(inkRect(30, 20, 5, 5, 6, 6), { whiteThreshold: 222 });
    expect([untrimmed.width, untrimmed.height, pixelAt(untrimmed, 5, 5)[3]]).toEqual([30, 20, 255]);
    const blank = processSignaturePixels(image(30, 20, [240, 240, 240, 255]), { whiteThreshold: 222, autoTrim: true });
    expect([blank.width, blank.height]).toEqual([30, 20]);
    expect(blank.data.every((value, i) => i % 4 !== 3 || value === 0)).toBe(true);
  });
});

describe("trimPadPixels", () => {
  it("crops a single dot with a 10-pixel margin and copies the pixels unchanged", () => {
    const dot: Pixel = [15, 58, 150, 200];
    const out = trimPadPixels(image(640, 220, [0, 0, 0, 0], [[100, 50, dot], [300, 100, [15, 58, 150, 12]]]));
    expect([out.width, out.height]).toEqual([21, 21]);
    expect(pixelAt(out, 10, 10)).toEqual(dot);
    expect(pixelAt(out, 0, 0)).toEqual([0, 0, 0, 0]);
  });

  it("gives the whole pad when nothing is drawn (faint pixels are no ink)", () => {
    const pad = image(640, 220, [0, 0, 0, 0], [[5, 5, [0, 0, 0, 12]]]);
    const out = trimPadPixels(pad);
    expect([out.width, out.height]).toEqual([640, 220]);
    expect(Buffer.from(out.data).equals(Buffer.from(pad.data))).toBe(true);
  });
});

describe("signatureScaledSize", () => {
  it.each([
    [4000, 1000, 1000, 250],
    [600, 200, 600, 200],
    [1000, 1000, 1000, 1000],
    [1001, 1001, 1000, 1000],
    [2001, 999, 1000, 499],
    [1000, 3001, 333, 1000],
    [5000, 1, 1000, 1],
    [0, 0, 1, 1],
  ])("%i × %i → %i × %i", (width, height, scaledWidth, scaledHeight) => {
    expect(signatureScaledSize(width, height)).toEqual({ width: scaledWidth, height: scaledHeight });
  });
});

describe("signatureWidthMm", () => {
  it.each<[unknown, number]>([
    [36, 36],
    [20, 20],
    [65, 65],
    [34, 34],
    [42.5, 42.5],
    [19.9, 36],
    [65.1, 36],
    [-40, 36],
    [0, 36],
    [NaN, 36],
    [Infinity, 36],
    ["40", 36],
    [null, 36],
    [undefined, 36],
  ])("%j → %d", (value, expected) => {
    expect(signatureWidthMm(value)).toBe(expected);
  });
});

describe("defaultImageName", () => {
  it.each([
    ["/home/an/Ảnh/Chữ ký GĐ.png", "Chữ ký GĐ"],
    ["C:\\Users\\an\\con.dau.JPG", "con.dau"],
    ["mixed\\dir/name.webp", "name"],
    ["dir.v2/khong-duoi", "khong-duoi"],
    ["ten.", "ten"],
    [".png", "Chữ ký mới"],
    ["/thu-muc/", "Chữ ký mới"],
    ["", "Chữ ký mới"],
  ])("%j → %j", (path, expected) => {
    expect(defaultImageName(path)).toBe(expected);
  });
});
