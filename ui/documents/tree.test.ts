import { documentKinds, type DocKind } from "../calc";
import { defaultSettings, type Contract } from "../model";
import { buildPartiesParagraphs, buildClauseParagraphs } from "./blocks";
import { createDocContext, type DocContext } from "./context";
import { buildDocument, documentRecords } from "./export";
import { emptyContract, factoryContract, fixtureSignatures, fullContract } from "../test/documents/fixtures";
import { measures, openDocx, packToBase64, pageBreaks, paragraphText as xmlParagraphText, wEls } from "../test/documents/test-harness";
import { pageBreakBlock, paragraphText, treeParagraphs, type Block, type DocTarget, type Paragraph } from "./tree";
import { clockHeldAt } from "../test/clock";

clockHeldAt();

const settings = { ...defaultSettings };
const context = (contract: Contract, target: DocTarget, includeSignatures?: boolean): DocContext =>
  createDocContext({
    contract,
    settings,
    signatures: fixtureSignatures,
    target,
    options: includeSignatures === undefined ? undefined : { includeSignatures },
  });
const allKinds: DocKind[] = documentKinds.map((k) => k.kind);

describe("page breaks in the Word file", () => {
  const p = (text: string): Paragraph => ({ kind: "paragraph", runs: [{ kind: "text", text, size: 27 }], spacing: { before: 0, after: 0 } });
  const table: Block = {
    kind: "table",
    role: "data",
    rows: [{ cells: [{ paragraphs: [p("ô")], verticalAlign: "top", margins: { top: 0, bottom: 0, left: 0, right: 0 } }], cantSplit: true }],
    columnWidths: [9354],
    width: 9354,
    borders: "grid",
  };
  const body = async (blocks: Block[]) => {
    const pkg = openDocx(await packToBase64(blocks, settings));
    const children = [...wEls(pkg.document, "body")[0].children].filter((el) => el.localName === "p" || el.localName === "tbl");
    return {
      breaks: pageBreaks(pkg),
      items: children.map((el) =>
        el.localName === "tbl" ? "[table]" : `${measures(el).pageBreakBefore ? "[new page] " : ""}${xmlParagraphText(el)}`,
      ),
    };
  };

  test.each([
    ["between two paragraphs: on the second", [p("a"), pageBreakBlock, p("b")], ["a", "[new page] b"]],
    ["before a table: on a paragraph of its own", [p("a"), pageBreakBlock, table], ["a", "[new page] ", "[table]"]],
    ["at the start, at the end and twice in a row: no blank page", [pageBreakBlock, p("a"), pageBreakBlock, pageBreakBlock, p("b"), pageBreakBlock], ["a", "[new page] b"]],
  ] as [string, Block[], string[]][])("%s", async (_, blocks, items) => {
    const out = await body(blocks);
    expect(out.items).toEqual(items);
    expect(out.breaks.runs).toBe(0);
  });

  test("the paragraph that carries a break before a table takes no room: no text, exactly 1 pt high", async () => {
    const pkg = openDocx(await packToBase64([p("a"), pageBreakBlock, table], settings));
    const carrier = wEls(pkg.document, "p")[1];
    expect(measures(carrier)).toMatchObject({ before: 0, after: 0, line: 20, markSize: 2, runs: [], pageBreakBefore: true });
    expect(wEls(carrier, "spacing")[0].getAttributeNS(carrier.namespaceURI, "lineRule")).toBe("exact");
  });
});

describe("records of a kind", () => {
  test.each([
    ["a two-phase handover: one record per phase", fullContract(), "handover", 2],
    ["no competitive quotation: no record", { ...fullContract(), competitiveQuotes: [] }, "quotes_competitive", 0],
    ["two competitive quotations", fullContract(), "quotes_competitive", 2],
    ["the contract", fullContract(), "contract", 1],
  ] as [string, Contract, DocKind, number][])("%s", (_, contract, kind, count) => {
    const records = documentRecords(context(contract, "word", true), kind);
    expect(records).toHaveLength(count);
    expect(buildDocument(context(contract, "word", true), kind).filter((b) => b.kind === "pageBreak")).toHaveLength(Math.max(0, count - 1));
  });
});

describe("the context", () => {
  test.each([
    [true, undefined, true],
    [false, undefined, false],
    [true, false, false],
    [false, true, true],
  ])("showSignatures %s and export option %s: images %s", (showSignatures, includeSignatures, shown) => {
    const contract = { ...fullContract(), showSignatures };
    for (const target of ["word", "preview"] as const) {
      const ctx = context(contract, target, includeSignatures);
      expect(ctx.kit.target).toBe(target);
      const boxes = treeParagraphs(buildDocument(ctx, "contract")).filter((p) => p.signatureBox);
      expect(boxes.map((p) => p.signatureBox?.shown)).toEqual([shown, shown]);
      expect(boxes.every((p) => p.runs.some((r) => r.kind === "image") === shown)).toBe(true);
    }
  });
});

/** The visible wording of a tree: non-empty paragraph texts, runs of dots and blanks made one. */
function wording(blocks: readonly Block[]): string[] {
  return treeParagraphs(blocks)
    .map((p) => paragraphText(p).replace(/\.{8,}/g, "…").replace(/\s+/g, " ").trim())
    .filter((t) => t !== "");
}

describe("the preview tree", () => {
  test.each([
    ["full", fullContract],
    ["empty", emptyContract],
    ["factory", () => factoryContract("event_media")],
  ])("%s contract: every kind says what the Word file says, in the same order", (_, make) => {
    const contract = make();
    for (const kind of allKinds) {
      expect(wording(buildDocument(context(contract, "preview"), kind)), kind).toEqual(wording(buildDocument(context(contract, "word"), kind)));
    }
  });

  test("placeholders: 32 dots for a missing name or address, 24 for a missing signer, 16 elsewhere; the Word file 16", () => {
    const contract = emptyContract();
    const lines = (target: DocTarget) => buildPartiesParagraphs(contract, context(contract, target).kit).map(paragraphText);
    const dots = (n: number) => ".".repeat(n);
    expect(lines("preview").slice(1, 5)).toEqual([
      `Tên Chủ đầu tư: ${dots(32)}`,
      `Địa chỉ: ${dots(32)}`,
      `Mã số thuế: ${dots(16)}`,
      `Đại diện là ông (bà): ${dots(24)}`,
    ]);
    expect(lines("preview")).toContain(`Tên nhà thầu: ${dots(32)}`);
    expect(lines("word")).toContain(`Tên nhà thầu: ${dots(16)}`);
    const vendor = (target: DocTarget) => paragraphText(treeParagraphs(buildDocument(context(contract, target), "quote_main"))[0]);
    expect([vendor("word"), vendor("preview")]).toEqual([`CÔNG TY ${dots(16)}`, `CÔNG TY ${dots(32)}`]);
  });

  test("titles are sized relative to the sheet's font; an empty article line prints nothing on the sheet", () => {
    const contract = fullContract();
    const title = (target: DocTarget, kind: DocKind, text: RegExp) => {
      const p = treeParagraphs(buildDocument(context(contract, target), kind)).find((x) => text.test(paragraphText(x)))!;
      return p.runs[0].kind === "text" ? p.runs[0].size : undefined;
    };
    expect([title("word", "contract", /^HỢP ĐỒNG$/), title("preview", "contract", /^HỢP ĐỒNG$/)]).toEqual([32, 27 * 1.18]);
    expect([title("word", "handover", /^BIÊN BẢN BÀN GIAO/), title("preview", "handover", /^BIÊN BẢN BÀN GIAO/)]).toEqual([30, 27 * 1.14]);
    const clauses = (target: DocTarget) => buildClauseParagraphs(["Một", "", "Hai"], context(contract, target).kit).map(paragraphText);
    expect([clauses("word"), clauses("preview")]).toEqual([["Một", "", "Hai"], ["Một", "Hai"]]);
  });
});
