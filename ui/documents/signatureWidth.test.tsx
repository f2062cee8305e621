// A stored printed width that is not a usable number (an old or hand-edited backup) prints at the default width in
// the Word files and on the sheet, never as NaN sizes.
import { renderToStaticMarkup } from "react-dom/server";
import { defaultSettings, type SignatureImage } from "../model";
import { fixtureSignatures } from "../test/documents/fixtures";
import { createDocKit } from "./kit";
import { SignatureStampBox } from "./preview/SignatureStampBox";
import type { ImageRun } from "./tree";

const [signature, stamp] = fixtureSignatures;

function imageRuns(sig: SignatureImage, st: SignatureImage): ImageRun[] {
  const kit = createDocKit(defaultSettings, "word");
  return kit
    .sigCellParagraphs("A", "", true, sig, st)
    .flatMap((p) => p.runs)
    .filter((r): r is ImageRun => r.kind === "image");
}

const broken: [string, unknown][] = [
  ["NaN", NaN],
  ["text", "abc"],
  ["missing", undefined],
  ["null", null],
  ["Infinity", Infinity],
];

describe("unusable stored widths print at 36 mm", () => {
  const reference = imageRuns({ ...signature, widthMm: 36 }, { ...stamp, widthMm: 36 });

  test.each(broken)("Word images: %s", (_, widthMm) => {
    const bad = (image: SignatureImage) => ({ ...image, widthMm }) as unknown as SignatureImage;
    const runs = imageRuns(bad(signature), bad(stamp));
    expect(runs).toHaveLength(2);
    for (const [i, run] of runs.entries()) {
      expect(Number.isFinite(run.width) && Number.isFinite(run.height)).toBe(true);
      expect([run.width, run.height]).toEqual([reference[i].width, reference[i].height]);
    }
  });

  test.each(broken)("sheet images: %s", (_, widthMm) => {
    const bad = { ...signature, widthMm } as unknown as SignatureImage;
    const html = renderToStaticMarkup(<SignatureStampBox show signature={bad} stamp={bad} />);
    expect(html).not.toContain("NaN");
    expect(html).toContain("width:36mm");
    expect(html).toContain(`left:calc(50% - ${0.78 * 36}mm)`);
  });

  test("a usable width is kept", () => {
    const wide = imageRuns({ ...signature, widthMm: 50 }, { ...stamp, widthMm: 50 });
    expect(wide[1].width).toBeGreaterThan(reference[1].width);
    const html = renderToStaticMarkup(<SignatureStampBox show signature={{ ...signature, widthMm: 50 }} />);
    expect(html).toContain("width:50mm");
  });
});
