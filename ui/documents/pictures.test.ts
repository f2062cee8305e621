import { defaultSettings, type Contract } from "../model";
import { buildDocChildren } from "./export";
import { dataUrl, fixtureSignatures, fullContract, makePng } from "../test/documents/fixtures";
import { withEmbeddablePictures, type PngConverter } from "./pictures";
import { findParagraph, imageSizes, openDocx, packToBase64, paragraphTexts } from "../test/documents/test-harness";

// A real lossy WebP of 150 × 50 pixels.
const webp150x50 =
  "data:image/webp;base64,UklGRmoAAABXRUJQVlA4IF4AAABQBQCdASqWADIAPpFIoUylpCMiIMgAsBIJaQDW1oAABjmHAPdTfRtQ5xlAPdTfRtQ5gAAA/u6mP//Ys5bAvH//7nA/7nA/7nA/jau0vlzefL7p6ZAeAKgL4UMgAAAA";

/** What the page's drawing surface gives for the WebP: a PNG of the same size. */
const drawn: PngConverter = async (url) => (url === webp150x50 ? dataUrl(makePng(150, 50, () => [200, 0, 0, 255])) : null);

describe("pictures the Word file cannot embed", () => {
  test("a WebP design image and signature become PNGs; every other picture and record stays as it was", async () => {
    const asked: string[] = [];
    const contract = { ...fullContract(), designImageDataUrl: webp150x50 };
    const signatures = [...fixtureSignatures, { ...fixtureSignatures[0], id: "webp-sig", dataUrl: webp150x50 }];
    const out = await withEmbeddablePictures(contract, signatures, async (url) => (asked.push(url), drawn(url)));
    expect(asked).toEqual([webp150x50, webp150x50]);
    expect(out.contract.designImageDataUrl).toMatch(/^data:image\/png;base64,/);
    expect(out.signatures.at(-1)?.dataUrl).toMatch(/^data:image\/png;base64,/);
    expect(out.signatures.slice(0, -1)).toEqual(fixtureSignatures);
    out.signatures.slice(0, -1).forEach((s, i) => expect(s).toBe(fixtureSignatures[i]));

    // Nothing to turn: the same records, and the converter is never asked.
    const untouched = await withEmbeddablePictures(fullContract(), fixtureSignatures, async () => {
      throw new Error("asked");
    });
    expect(untouched.signatures).toBe(fixtureSignatures);

    // A picture the page cannot draw stays as it is.
    const failed = await withEmbeddablePictures(contract, signatures, async () => null);
    expect(failed.contract).toBe(contract);
    expect(failed.signatures.at(-1)?.dataUrl).toBe(webp150x50);
  });

  test("the Word file shows the converted design image under its caption, at the picture's ratio", async () => {
    const contract = { ...fullContract(), designImageDataUrl: webp150x50, designImageCaption: "Phối cảnh cổng chính:" };
    const wordOf = async (c: Contract) => {
      const blocks = buildDocChildren(c, defaultSettings, fixtureSignatures, "contract", { includeSignatures: false });
      return openDocx(await packToBase64(blocks, defaultSettings));
    };
    // As stored: the caption with no picture under it.
    const before = await wordOf(contract);
    const texts = paragraphTexts(before);
    const at = texts.indexOf("Phối cảnh cổng chính:");
    expect(texts[at + 1]).not.toBe("[image]");

    const converted = (await withEmbeddablePictures(contract, fixtureSignatures, drawn)).contract;
    const after = await wordOf(converted);
    const caption = findParagraph(after, "Phối cảnh cổng chính:");
    const picture = caption.nextElementSibling!;
    expect(paragraphTexts(after)).toContain("[image]");
    const [[w, h]] = imageSizes(picture);
    expect(w / h).toBeCloseTo(3, 1);
  });
});
