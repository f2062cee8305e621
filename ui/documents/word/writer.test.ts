import { documentKinds, type DocKind } from "../../calc";
import { defaultSettings } from "../../model";
import { exportMergedDocx, exportSplitDocx } from "../export";
import { dataUrl, fixtureSignatures, fullContract, signaturePng, stampPng } from "../../test/documents/fixtures";
import { makeImageRun } from "../images";
import { framePace } from "../pacing";
import { imageSizes, openDocx, parseXml, unzip, wChildren, wEls, wNum, wAttr } from "../../test/documents/test-harness";
import { pageBreakBlock, type Block, type CellMargins, type ImageRun, type Paragraph, type Table, type TableCell } from "../tree";
import { bytesToBase64 } from "./base64";
import { DocxWriter, writeDocx } from "./package";

const allKinds: DocKind[] = documentKinds.map((k) => k.kind);

function para(text: string, runs: Paragraph["runs"] = [{ kind: "text", text, size: 26 }]): Paragraph {
  return { kind: "paragraph", runs, spacing: { before: 0, after: 0 } };
}

function image(bytes: Uint8Array, label = "png"): ImageRun {
  return makeImageRun(dataUrl(bytes, label), 100, 80)!;
}

describe("bytesToBase64", () => {
  // Lengths around the slices the encoder works in (3 × 8192 bytes), where a seam would show.
  test.each([0, 1, 2, 3, 4, 24575, 24576, 24577, 3 * 24576 + 2])("%i bytes encode as the standard alphabet does", (length) => {
    const bytes = new Uint8Array(length).map((_, i) => (i * 7919 + (i >> 8)) & 0xff);
    expect(bytesToBase64(bytes)).toBe(Buffer.from(bytes).toString("base64"));
  });
});

describe("the package", () => {
  test("holds exactly the parts the document needs, each well-formed, the header only with page numbers", () => {
    for (const showPageNumbers of [true, false]) {
      const parts = unzip(writeDocx([para("a")], { ...defaultSettings, showPageNumbers }));
      const names = [...parts.keys()];
      expect(names[0]).toBe("[Content_Types].xml");
      expect(names.sort()).toEqual(
        [
          "[Content_Types].xml",
          "_rels/.rels",
          "word/_rels/document.xml.rels",
          "word/document.xml",
          ...(showPageNumbers ? ["word/header1.xml"] : []),
          "word/settings.xml",
          "word/styles.xml",
        ].sort(),
      );
      for (const part of parts.values()) parseXml(new TextDecoder("utf-8", { fatal: true }).decode(part));
    }
  });

  test("the same blocks give the same bytes", () => {
    const blocks = [para("một"), pageBreakBlock, para("hai", [image(signaturePng)])];
    expect(writeDocx(blocks, defaultSettings)).toEqual(writeDocx(blocks, defaultSettings));
  });

  test("a picture shown many times is embedded once; pictures that differ each once; every drawing has its own id", () => {
    const blocks: Block[] = [
      para("", [image(signaturePng), image(stampPng), image(signaturePng)]),
      // The same bytes under another label are the same picture.
      para("", [image(signaturePng, "webp"), image(stampPng)]),
    ];
    const pkg = openDocx(bytesToBase64(writeDocx(blocks, defaultSettings)));
    const media = [...pkg.parts.keys()].filter((n) => n.startsWith("word/media/"));
    expect(media.map((n) => pkg.parts.get(n)!.length).sort()).toEqual([signaturePng.length, stampPng.length].sort());

    const rels = parseXml(pkg.text("word/_rels/document.xml.rels")).documentElement.children;
    const target = new Map([...rels].map((r) => [r.getAttribute("Id"), r.getAttribute("Target")]));
    const embeds = [...pkg.document.getElementsByTagNameNS("http://schemas.openxmlformats.org/drawingml/2006/main", "blip")].map((b) =>
      target.get(b.getAttributeNS("http://schemas.openxmlformats.org/officeDocument/2006/relationships", "embed")),
    );
    expect(embeds).toHaveLength(5);
    expect(embeds[0]).toBe(embeds[2]);
    expect(embeds[0]).toBe(embeds[3]);
    expect(embeds[1]).toBe(embeds[4]);
    expect(embeds[0]).not.toBe(embeds[1]);
    for (const t of embeds) expect(pkg.parts.has(`word/${t}`)).toBe(true);

    const ids = [...pkg.document.getElementsByTagNameNS("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", "docPr")].map(
      (d) => d.getAttribute("id"),
    );
    expect(new Set(ids).size).toBe(5);
    expect(imageSizes(pkg.document)[0]).toEqual([100, 40]);
  });

  test("blocks added a document at a time give the file the whole list gives, streamed or not", () => {
    const first = [para("một"), pageBreakBlock, ...Array.from({ length: 400 }, (_, i) => para(`hai ${i} `.repeat(20)))];
    const second = [para("ba", [image(stampPng)])];
    const whole = writeDocx([...first, pageBreakBlock, ...second], defaultSettings);
    const inParts = new DocxWriter(defaultSettings).add(first).add([pageBreakBlock]).add(second).finish();
    expect(inParts).toEqual(whole);
    // Compressed as it is written, the file holds the same parts.
    const streamed = new DocxWriter(defaultSettings, { streaming: true }).add(first).add([pageBreakBlock]).add(second).finish();
    expect(unzip(streamed)).toEqual(unzip(whole));
    // The break that ended the first list starts the page of the second.
    const pkg = openDocx(bytesToBase64(inParts));
    expect(wEls(pkg.document, "pageBreakBefore")).toHaveLength(2);
  });
});

describe("table cells", () => {
  const usual: CellMargins = { top: 60, bottom: 60, left: 90, right: 90 };
  const cell = (text: string, margins: CellMargins, verticalAlign: TableCell["verticalAlign"] = "top"): TableCell => ({
    paragraphs: [para(text)],
    verticalAlign,
    margins,
  });
  const table = (rows: TableCell[][]): Table => ({
    kind: "table",
    role: "data",
    rows: rows.map((cells) => ({ cells, cantSplit: true })),
    columnWidths: [2000, 3000],
    width: 5000,
    borders: "grid",
  });
  const documentXml = (blocks: Block[]) =>
    new TextDecoder().decode(unzip(writeDocx(blocks, defaultSettings)).get("word/document.xml"));
  /** The margins and alignment Word gives each cell: its own, else the table's, else the defaults. */
  function effective(blocks: Block[]) {
    const document = parseXml(documentXml(blocks));
    const edges = (el: Element | undefined) =>
      el && { top: wNum(wChildren(el, "top")[0], "w"), bottom: wNum(wChildren(el, "bottom")[0], "w"),
        left: wNum(wChildren(el, "left")[0], "w"), right: wNum(wChildren(el, "right")[0], "w") };
    return wEls(document, "tbl").map((tbl) => {
      const shared = edges(wChildren(wChildren(tbl, "tblPr")[0], "tblCellMar")[0]);
      return wChildren(tbl, "tr").flatMap((tr) =>
        wChildren(tr, "tc").map((tc) => {
          const tcPr = wChildren(tc, "tcPr")[0];
          return {
            margins: edges(wChildren(tcPr, "tcMar")[0]) ?? shared,
            verticalAlign: wAttr(wChildren(tcPr, "vAlign")[0], "val") ?? "top",
          };
        }),
      );
    });
  }

  test("every cell keeps its margins and alignment, the margins most cells share given once by their table", () => {
    const wide: CellMargins = { top: 0, bottom: 0, left: 200, right: 10 };
    const cases: TableCell[][][] = [
      [[cell("a", usual), cell("b", usual, "center")], [cell("c", wide), cell("d", usual)]],
      // The odd margins are the most common ones here: the others are written on their cells.
      [[cell("a", wide), cell("b", wide)], [cell("c", usual, "center"), cell("d", wide)]],
      [[cell("a", usual)]],
    ];
    const written = effective(cases.map(table));
    expect(written).toEqual(cases.map((rows) => rows.flat().map((c) => ({ margins: c.margins, verticalAlign: c.verticalAlign }))));
    // A long table of like cells names no margins on them.
    const xml = documentXml([table(Array.from({ length: 50 }, () => [cell("x", usual), cell("y", usual)]))]);
    expect(xml.match(/<w:tcMar>/g)).toBeNull();
    expect(xml.match(/<w:tblCellMar>/g)).toHaveLength(1);
  });
});

describe("a measure that is not a number", () => {
  // The file would hold "NaN" where Word wants a number and no word processor would open it: the build fails
  // instead, and the export reports it.
  test.each<[string, Block[], Partial<typeof defaultSettings>]>([
    ["line spacing", [{ ...para("a"), spacing: { before: 0, after: 0, line: Number.NaN } }], {}],
    ["a text size", [para("a", [{ kind: "text", text: "a", size: Number.NaN }])], {}],
    ["an indent", [{ ...para("a"), indent: { firstLine: Number.POSITIVE_INFINITY } }], {}],
  ])("in %s stops the build", (_what, blocks, settings) => {
    expect(() => writeDocx(blocks, { ...defaultSettings, ...settings })).toThrow(/không hợp lệ/);
  });
});

describe("pacing between documents", () => {
  test("pauses only once the work since the last pause has taken the budget", async () => {
    let clock = 0;
    const pauses: number[] = [];
    const pace = framePace(30, () => clock, async () => void pauses.push(clock));
    for (const step of [10, 10, 5, 10, 40, 1, 29, 1]) {
      clock += step;
      await pace();
    }
    expect(pauses).toEqual([35, 75, 105]);
  });

  test("a pause lets the page's other tasks run", async () => {
    let ran = false;
    setTimeout(() => (ran = true), 0);
    await framePace(0)();
    expect(ran).toBe(true);
  });

  test("the exporters pace after every file, and after every kind of a merged file", async () => {
    const contract = fullContract();
    const options = { includeSignatures: true };
    let calls = 0;
    const pace = async () => void calls++;
    const files = await exportSplitDocx(contract, defaultSettings, fixtureSignatures, allKinds, options, pace);
    expect(calls).toBe(files.length);
    calls = 0;
    await exportMergedDocx(contract, defaultSettings, fixtureSignatures, allKinds, options, pace);
    expect(calls).toBe(allKinds.length);
  });
});
