// The size, spacing and margins of the settings as the Word file and the sheet use them: a value that holds no usable
// measure takes its default in both, from the same place.
import { renderToStaticMarkup } from "react-dom/server";
import { documentKinds } from "../calc";
import { defaultSettings, pageLayout, type AppSettings } from "../model";
import { fixtureSignatures, fullContract } from "../test/documents/fixtures";
import { fileMeasures, measuresWordTakes } from "../test/documents/test-harness";
import { exportSplitDocx } from "./export";
import { mmToTwips, ptToHalfPoints } from "./kit";
import { Sheet } from "./preview/DocumentPreview";

const damaged = (patch: Record<string, unknown>) => ({ ...defaultSettings, ...patch }) as AppSettings;

describe("settings that hold no usable measure", () => {
  it.each<[string, AppSettings, Partial<AppSettings>]>([
    ["sound settings are used as they are", damaged({ fontSizePt: 14, lineSpacing: 1.3, marginLeftMm: 25 }), { fontSizePt: 14, lineSpacing: 1.3, marginLeftMm: 25 }],
    ["0 everywhere (a file an older version wrote from null)", damaged({ fontSizePt: 0, lineSpacing: 0, marginTopMm: 0, marginBottomMm: 0, marginLeftMm: 0, marginRightMm: 0 }), pageLayout(defaultSettings)],
    ["null and text", damaged({ fontSizePt: null, lineSpacing: "x", marginTopMm: null, marginRightMm: "15" }), { fontSizePt: 13.5, lineSpacing: 1.2, marginTopMm: 20, marginRightMm: 15 }],
    ["NaN, infinite and negative", damaged({ fontSizePt: Number.NaN, lineSpacing: Number.POSITIVE_INFINITY, marginLeftMm: -4 }), { fontSizePt: 13.5, lineSpacing: 1.2, marginLeftMm: 30 }],
    ["beyond what Word takes", damaged({ fontSizePt: 5000, lineSpacing: 0.001, marginLeftMm: 150, marginRightMm: 40 }), { fontSizePt: 13.5, lineSpacing: 1.2, marginLeftMm: 30, marginRightMm: 15 }],
    ["of the older preset", damaged({ preset: "legacy_template", marginBottomMm: null, marginLeftMm: 0 }), { marginBottomMm: 15, marginLeftMm: 25 }],
  ])("%s", async (_name, settings, expected) => {
    const layout = pageLayout(settings);
    expect(layout).toMatchObject(expected);
    const files = await exportSplitDocx(fullContract(), settings, fixtureSignatures, documentKinds.map((k) => k.kind), { includeSignatures: true });
    for (const file of files) {
      const m = fileMeasures(file.base64Data);
      expect(measuresWordTakes(m), file.fileName).toBe(true);
      expect(m.styleSize).toBe(ptToHalfPoints(layout.fontSizePt));
      expect(m.margins).toEqual({
        top: mmToTwips(layout.marginTopMm),
        bottom: mmToTwips(layout.marginBottomMm),
        left: mmToTwips(layout.marginLeftMm),
        right: mmToTwips(layout.marginRightMm),
      });
    }
    // The sheet takes the same measures.
    const sheet = renderToStaticMarkup(<Sheet settings={settings} kind="contract" />);
    expect(sheet).toContain(`font-size:${layout.fontSizePt}pt`);
    expect(sheet).toContain(`line-height:${layout.lineSpacing}`);
    expect(sheet).toContain(`padding:${layout.marginTopMm}mm ${layout.marginRightMm}mm ${layout.marginBottomMm}mm ${layout.marginLeftMm}mm`);
  });
});
