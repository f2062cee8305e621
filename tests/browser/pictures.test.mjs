// A WebP picture in chromium: the sheet draws it at its own ratio, and the Word file of the set embeds it as a PNG
// of the same size that the page drew, under its caption.
import { test } from "node:test";
import assert from "node:assert/strict";
import { inflateRawSync } from "node:zlib";
import { browserForFile } from "./harness.mjs";
import { servePreviewPage } from "./preview-page.mjs";
import { projectFile } from "./store-testpage.mjs";

// A real lossy WebP of 150 × 50 pixels.
const webp =
  "data:image/webp;base64,UklGRmoAAABXRUJQVlA4IF4AAABQBQCdASqWADIAPpFIoUylpCMiIMgAsBIJaQDW1oAABjmHAPdTfRtQ5xlAPdTfRtQ5gAAA/u6mP//Ys5bAvH//7nA/7nA/7nA/jau0vlzefL7p6ZAeAKgL4UMgAAAA";

const extra = `
import { exportMergedDocx } from ${JSON.stringify(projectFile("ui/documents/index.ts"))};
window.__merged = (contract) =>
  exportMergedDocx(contract, { ...defaultSettings }, [], ["contract"], { includeSignatures: false }, async () => {});
`;

const { server, browser } = await browserForFile(() => servePreviewPage(extra));

/** The members of a ZIP archive by name, inflated. */
function members(bytes) {
  const eocd = bytes.length - 22;
  const count = bytes.readUInt16LE(eocd + 10);
  let p = bytes.readUInt32LE(eocd + 16);
  const out = new Map();
  for (let i = 0; i < count; i++) {
    const method = bytes.readUInt16LE(p + 10);
    const size = bytes.readUInt32LE(p + 20);
    const nameLength = bytes.readUInt16LE(p + 28);
    const local = bytes.readUInt32LE(p + 42);
    const name = bytes.toString("utf8", p + 46, p + 46 + nameLength);
    p += 46 + nameLength + bytes.readUInt16LE(p + 30) + bytes.readUInt16LE(p + 32);
    const start = local + 30 + bytes.readUInt16LE(local + 26) + bytes.readUInt16LE(local + 28);
    const data = bytes.subarray(start, start + size);
    out.set(name, method === 8 ? inflateRawSync(data) : data);
  }
  return out;
}

test("a WebP design image shows on the sheet and is embedded in the Word file as a PNG of its size", async () => {
  const page = await browser.newPage({ viewport: { width: 1000, height: 1200 } });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(server.url);
  await page.waitForSelector(".a4-doc-sheet");
  const contract = await page.evaluate((url) => {
    const contract = { ...window.__preview.newContract("design"), designImageDataUrl: url, designImageCaption: "Phối cảnh cổng chính:" };
    window.__preview.show({ contract, kinds: ["contract"] });
    return contract;
  }, webp);

  const img = page.locator('img[alt="Hình ảnh thiết kế"]');
  await img.waitFor();
  await page.waitForFunction(() => document.querySelector('img[alt="Hình ảnh thiết kế"]')?.complete === true);
  const shown = await img.evaluate((el) => ({ natural: [el.naturalWidth, el.naturalHeight], box: [el.clientWidth, el.clientHeight] }));
  assert.deepEqual(shown.natural, [150, 50]);
  assert.ok(Math.abs(shown.box[0] / shown.box[1] - 3) < 0.05, `drawn at ${shown.box}`);

  const file = await page.evaluate((c) => window.__merged(c), contract);
  const parts = members(Buffer.from(file.base64Data, "base64"));
  const media = [...parts.keys()].filter((n) => n.startsWith("word/media/"));
  assert.deepEqual(media, ["word/media/image1.png"]);
  const png = parts.get(media[0]);
  assert.deepEqual([...png.subarray(1, 4)].map((b) => String.fromCharCode(b)).join(""), "PNG");
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [150, 50]);
  const xml = parts.get("word/document.xml").toString("utf8");
  const after = xml.slice(xml.indexOf("Phối cảnh cổng chính:"));
  const extent = /<wp:extent cx="(\d+)" cy="(\d+)"\/>/.exec(after);
  assert.ok(extent, "a picture follows the caption");
  assert.ok(Math.abs(Number(extent[1]) / Number(extent[2]) - 3) < 0.05);
  assert.deepEqual(errors, []);
  await page.close();
});
