import { defaultSettings, type AppSettings } from "../model";
import { createDocKit, lineSpacingToLine, mmToTwips, ptToHalfPoints } from "./kit";
import { xmlSafeText } from "./text";
import { dataUrl, fixtureSignatures, signaturePng } from "../test/documents/fixtures";
import {
  allRuns,
  findParagraph,
  imageSizes,
  measures,
  openDocx,
  packToBase64,
  paragraphTexts,
  parseXml,
  wAttr,
  wEls,
  wNum,
  type DocxPackage,
} from "../test/documents/test-harness";

/** The rule of a paragraph's line spacing, as written. */
function lineRule(p: Element): string | null {
  return wAttr(wEls(p, "spacing")[0], "lineRule");
}

/** The run properties every run and paragraph mark starts from. */
function defaultRun(pkg: DocxPackage) {
  const rPr = wEls(parseXml(pkg.text("word/styles.xml")), "rPrDefault")[0];
  return { font: wAttr(wEls(rPr, "rFonts")[0], "ascii"), size: wNum(wEls(rPr, "sz")[0], "val") };
}

const settings = (over: Partial<AppSettings> = {}): AppSettings => ({ ...defaultSettings, ...over });

describe("units and kit measures", () => {
  test.each([
    [210, 11905],
    [297, 16837],
    [20, 1133],
    [30, 1700],
    [15, 850],
  ])("%s mm is %s twips", (mm, twips) => expect(mmToTwips(mm)).toBe(twips));

  test("half-points round halves up, line spacing is in 240ths", () => {
    expect([13.5, 12, 12.25, 13.75].map(ptToHalfPoints)).toEqual([27, 24, 25, 28]);
    expect([1.2, 1.15, 1.3].map(lineSpacingToLine)).toEqual([288, 276, 312]);
  });

  test.each([
    ["defaults", {}, 27, 26, 288, 9354],
    ["12 pt keeps tables at 12 pt", { fontSizePt: 12 }, 24, 24, 288, 9354],
    ["14 pt, 1.3, margins 25/15", { fontSizePt: 14, lineSpacing: 1.3, marginLeftMm: 25 }, 28, 27, 312, 9637],
  ] as const)("%s", (_, over, base, table, line, width) => {
    const kit = createDocKit(settings(over));
    expect([kit.baseSize, kit.tableSize, kit.spacingLine, kit.contentWidthTwips]).toEqual([base, table, line, width]);
  });
});

test.each([
  ["plain text", "Hợp đồng số 15", "Hợp đồng số 15"],
  ["tab and line ends stay", "a\tb\nc\rd", "a\tb\nc\rd"],
  ["C0 controls go", "a\u0000b\u0001c\u000bd\u001fe", "abcde"],
  ["U+FFFE and U+FFFF go", "x\uFFFEy\uFFFFz", "xyz"],
  ["lone surrogates go, pairs stay", "a\uD800b\uDC00c😀", "abc😀"],
  ["missing", undefined, ""],
])("xmlSafeText: %s", (_, input, expected) => expect(xmlSafeText(input)).toBe(expected));

async function packed(build: (kit: ReturnType<typeof createDocKit>) => Parameters<typeof packToBase64>[0], s = settings()) {
  return openDocx(await packToBase64(build(createDocKit(s)), s));
}

describe("createDocxDocument", () => {
  const sectMeasures = (pkg: DocxPackage) => {
    const pgSz = wEls(pkg.sectPr, "pgSz")[0];
    const pgMar = wEls(pkg.sectPr, "pgMar")[0];
    return {
      size: [wNum(pgSz, "w"), wNum(pgSz, "h"), wAttr(pgSz, "orient")],
      margins: ["top", "bottom", "left", "right"].map((side) => wNum(pgMar, side)),
      titlePage: wEls(pkg.sectPr, "titlePg").length > 0,
      headerRefs: wEls(pkg.sectPr, "headerReference").map((h) => wAttr(h, "type")),
    };
  };

  test("A4 portrait with the margins of the settings and no header when page numbers are off", async () => {
    const pkg = await packed((kit) => [kit.para("x")], settings({ marginTopMm: 25, marginBottomMm: 15, marginLeftMm: 25, marginRightMm: 18, fontSizePt: 14 }));
    expect(defaultRun(pkg)).toEqual({ font: "Times New Roman", size: 28 });
    expect(sectMeasures(pkg)).toEqual({
      size: [11905, 16837, "portrait"],
      margins: [mmToTwips(25), 850, mmToTwips(25), mmToTwips(18)],
      titlePage: false,
      headerRefs: [],
    });
    expect(pkg.headers).toHaveLength(0);
  });

  test("page numbers on: title-page flag and a centred PAGE field in Times New Roman 12 pt in the default header", async () => {
    const pkg = await packed((kit) => [kit.para("x")], settings({ showPageNumbers: true }));
    const section = sectMeasures(pkg);
    expect(section.titlePage).toBe(true);
    expect(section.headerRefs).toEqual(["default"]);
    expect(pkg.headers).toHaveLength(1);
    const header = pkg.headers[0];
    const p = wEls(header, "p");
    expect(p).toHaveLength(1);
    expect(measures(p[0]).align).toBe("center");
    expect(wEls(header, "instrText").map((i) => i.textContent?.trim())).toEqual(["PAGE"]);
    for (const r of wEls(header, "r")) {
      expect(wAttr(wEls(r, "rFonts")[0], "ascii")).toBe("Times New Roman");
      expect(wNum(wEls(r, "sz")[0], "val")).toBe(24);
    }
  });
});

describe("paragraph factories", () => {
  test("para: defaults 40/40, the kit's line, left aligned, indent only when set, mark sized like the text", async () => {
    const pkg = await packed((kit) => [
      kit.para("plain"),
      kit.para("styled", { align: "justified", bold: true, italics: true, underline: true, size: 32, before: 160, after: 0, keepNext: true, firstLine: 709 }),
      kit.para("", { before: 480, after: 480 }),
    ]);
    const [plain, styled, blank] = ["plain", "styled", ""].map((t) => measures(findParagraph(pkg, t)));
    // A mark of the body size takes it from the document defaults.
    expect(plain).toMatchObject({ align: "left", before: 40, after: 40, line: 288, left: undefined, firstLine: undefined, keepNext: false, markSize: undefined });
    expect(plain.runs).toEqual([{ text: "plain", font: "Times New Roman", size: 27, bold: false, italics: false, underline: null }]);
    expect(styled).toMatchObject({ align: "both", before: 160, after: 0, line: 288, firstLine: 709, keepNext: true, markSize: 32 });
    expect(styled.runs[0]).toMatchObject({ size: 32, bold: true, italics: true, underline: "single" });
    expect(blank).toMatchObject({ before: 480, after: 480, markSize: undefined });
    expect(defaultRun(pkg)).toEqual({ font: "Times New Roman", size: 27 });
  });

  test("richParas: one paragraph per line with 20/20, an empty text one empty paragraph with 15/15", async () => {
    const pkg = await packed((kit) => [
      ...kit.richParas("Một <b>hai</b>\n\n<i>ba</i>", { align: "justified", firstLine: 709, defaultItalics: true, size: 26 }),
      ...kit.richParas("", { size: 22 }),
    ]);
    const ps = wEls(pkg.document, "p").map(measures);
    expect(ps.map((p) => p.runs.map((r) => r.text).join("|"))).toEqual(["Một |hai", "", "ba", ""]);
    expect(ps[0]).toMatchObject({ align: "both", firstLine: 709, before: 20, after: 20, line: 288, markSize: 26 });
    expect(ps[0].runs.map((r) => [r.bold, r.italics, r.size])).toEqual([[false, true, 26], [true, true, 26]]);
    expect(ps[3]).toMatchObject({ before: 15, after: 15, line: 288, markSize: 22 });
  });

  test("quocHieu: the motto, bold and centred, the second line underlined, both kept with the next", async () => {
    const pkg = await packed((kit) => kit.quocHieu());
    const [first, second] = wEls(pkg.document, "p").map(measures);
    expect(paragraphTexts(pkg)).toEqual(["CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM", "Độc lập - Tự do - Hạnh phúc"]);
    expect(first).toMatchObject({ align: "center", before: 0, after: 20, keepNext: true });
    expect(second).toMatchObject({ align: "center", before: 0, after: 80, keepNext: true });
    expect(first.runs[0]).toMatchObject({ bold: true, underline: null });
    expect(second.runs[0]).toMatchObject({ bold: true, underline: "single" });
  });
});

describe("signature cells", () => {
  const [sig, stamp] = fixtureSignatures.filter((s) => s.id === "sig_a" || s.id === "stamp_a").sort((a) => (a.id === "sig_a" ? -1 : 1));

  test("without images: title, a signing space as high as a stamp, name; images are left out when not included", async () => {
    const pkg = await packed((kit) => kit.sigCellParagraphs("ĐẠI DIỆN BÊN A", "Trần Thị Minh Hạnh", false, sig, stamp));
    const ps = wEls(pkg.document, "p").map(measures);
    expect(paragraphTexts(pkg)).toEqual(["ĐẠI DIỆN BÊN A", "", "Trần Thị Minh Hạnh"]);
    expect(ps[0]).toMatchObject({ align: "center", before: 40, after: 40, keepNext: true });
    expect(ps[0].runs[0]).toMatchObject({ bold: true, size: 27 });
    // 90 px of stamp (1,350 twips) and room for the descent of 13.5 pt text.
    expect(ps[1]).toMatchObject({ align: "center", before: 40, after: 40, line: 1445, keepNext: true, markSize: undefined });
    expect(lineRule(wEls(pkg.document, "p")[1])).toBe("atLeast");
    expect(ps[2].runs[0]).toMatchObject({ bold: true, size: 27 });
  });

  test("with images: the stamp then the signature side by side, without line spacing; compact cells at 11 pt", async () => {
    const pkg = await packed((kit) => [
      ...kit.sigCellParagraphs("A", "", true, sig, stamp),
      ...kit.sigCellParagraphs("B", undefined, true, sig, undefined, true),
    ]);
    const ps = wEls(pkg.document, "p");
    expect(ps.map((p) => measures(p).runs.map((r) => r.text).join(""))).toEqual(["A", "[image][image]", "", "B", "[image]", ""]);
    expect(measures(ps[1])).toMatchObject({ align: "center", before: 40, after: 40, line: 1445, keepNext: true });
    expect(lineRule(ps[1])).toBe("atLeast");
    // The stamp (34 mm, 200 × 200) is asked at 109 px and held to 90 px high; the signature (36 mm, 300 × 120)
    // at 115 × 46.
    expect(imageSizes(ps[1])).toEqual([[90, 90], [115, 46]]);
    expect(measures(ps[3]).runs[0].size).toBe(22);
    expect(imageSizes(ps[4])).toEqual([[86, 34]]);
    // Compact cells hold a stamp of at most 72 px.
    expect(measures(ps[4])).toMatchObject({ line: 72 * 15 + 95 });
  });

  test("the signing space is as high with pictures as without, so the names of a row line up", async () => {
    const pkg = await packed((kit) => [
      ...kit.sigCellParagraphs("A", "N", true, sig, stamp),
      ...kit.sigCellParagraphs("B", "M", true),
      ...kit.sigCellParagraphs("C", "O", true, sig),
    ]);
    const boxes = wEls(pkg.document, "p").filter((_, i) => i % 3 === 1);
    const spaces = boxes.map((p) => ({ ...measures(p), runs: undefined, rule: lineRule(p) }));
    expect(new Set(spaces.map((s) => JSON.stringify(s))).size).toBe(1);
    // The tallest picture fits: the line grows only past it.
    for (const p of boxes) for (const [, h] of imageSizes(p)) expect(h * 15).toBeLessThan(spaces[0].line!);
  });
});

test("a signature whose data is not an image keeps the signing space", async () => {
  const broken = { ...fixtureSignatures[0], dataUrl: dataUrl(signaturePng.subarray(0, 0)) };
  const pkg = await packed((kit) => kit.sigCellParagraphs("A", "N", true, broken));
  expect(paragraphTexts(pkg)).toEqual(["A", "", "N"]);
  expect(measures(wEls(pkg.document, "p")[1])).toMatchObject({ before: 40, after: 40, line: 1445 });
  expect(allRuns(pkg).every((r) => wEls(r, "drawing").length === 0)).toBe(true);
});
