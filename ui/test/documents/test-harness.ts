// Test support: packs block lists the way the export does (Base64 text, as the host receives it), opens the
// package again and reads its parts, paragraphs, tables and measures. Used by the tests and the LibreOffice check.
import { inflateRawSync } from "node:zlib";
import type { AppSettings } from "../../model";
import type { Block } from "../../documents/tree";
import { docxBase64 } from "../../documents/word";

export const W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

/** Packs blocks into a one-section document and returns its bytes as standard Base64. */
export async function packToBase64(blocks: readonly Block[], settings: AppSettings): Promise<string> {
  return docxBase64(blocks, settings);
}

/** The entries of a ZIP archive (stored or deflated), by name. */
export function unzip(bytes: Uint8Array): Map<string, Uint8Array> {
  const buf = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const eocd = buf.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  if (eocd < 0) throw new Error("not a ZIP archive");
  const count = buf.readUInt16LE(eocd + 10);
  let p = buf.readUInt32LE(eocd + 16);
  const out = new Map<string, Uint8Array>();
  for (let i = 0; i < count; i++) {
    if (buf.readUInt32LE(p) !== 0x02014b50) throw new Error("bad central directory");
    const method = buf.readUInt16LE(p + 10);
    const size = buf.readUInt32LE(p + 20);
    const nameLength = buf.readUInt16LE(p + 28);
    const extraLength = buf.readUInt16LE(p + 30);
    const commentLength = buf.readUInt16LE(p + 32);
    const local = buf.readUInt32LE(p + 42);
    const name = buf.toString("utf8", p + 46, p + 46 + nameLength);
    p += 46 + nameLength + extraLength + commentLength;
    const start = local + 30 + buf.readUInt16LE(local + 26) + buf.readUInt16LE(local + 28);
    const data = buf.subarray(start, start + size);
    out.set(name, method === 8 ? new Uint8Array(inflateRawSync(data)) : new Uint8Array(data));
  }
  return out;
}

// jsdom's XML parser is strict: any well-formedness error, a forbidden character included, is reported.
const jsdomModule = "jsdom";
const { JSDOM } = (await import(jsdomModule)) as {
  JSDOM: new (html: string) => { window: { DOMParser: typeof DOMParser } };
};
const parser = new new JSDOM("").window.DOMParser();

/** Parses XML strictly; throws on any well-formedness error. */
export function parseXml(text: string): XMLDocument {
  const doc = parser.parseFromString(text, "application/xml");
  const error = doc.getElementsByTagName("parsererror")[0];
  if (error) throw new Error(`malformed XML: ${error.textContent?.slice(0, 200)}`);
  return doc;
}

export interface DocxPackage {
  parts: Map<string, Uint8Array>;
  text(name: string): string;
  document: XMLDocument;
  /** The header parts, in name order. */
  headers: XMLDocument[];
  /** The section properties of the body. */
  sectPr: Element;
}

/** Opens a Base64 DOCX and checks that every XML part is well-formed. */
export function openDocx(base64: string): DocxPackage {
  const parts = unzip(Buffer.from(base64, "base64"));
  const text = (name: string) => {
    const part = parts.get(name);
    if (!part) throw new Error(`no part ${name}`);
    return new TextDecoder("utf-8", { fatal: true }).decode(part);
  };
  for (const name of parts.keys()) if (/\.(xml|rels)$/.test(name)) parseXml(text(name));
  const document = parseXml(text("word/document.xml"));
  const headers = [...parts.keys()]
    .filter((n) => /^word\/header\d*\.xml$/.test(n))
    .sort()
    .map((n) => parseXml(text(n)));
  const sectPr = document.getElementsByTagNameNS(W, "sectPr")[0];
  return { parts, text, document, headers, sectPr };
}

export function wEls(root: Element | Document, local: string): Element[] {
  return [...root.getElementsByTagNameNS(W, local)];
}

export function wChildren(el: Element, local: string): Element[] {
  return [...el.children].filter((c) => c.namespaceURI === W && c.localName === local);
}

export function wAttr(el: Element | undefined | null, name: string): string | null {
  return el ? el.getAttributeNS(W, name) : null;
}

export function wNum(el: Element | undefined | null, name: string): number | undefined {
  const v = wAttr(el, name);
  return v === null || v === "" ? undefined : Number(v);
}

/**
 * The text of one paragraph: its runs' texts, tabs as "\t", line breaks as "\n", page breaks as "[page]", images as
 * "[image]".
 */
export function paragraphText(p: Element): string {
  let s = "";
  const walk = (el: Element) => {
    for (const c of el.children) {
      if (c.namespaceURI === W && c.localName === "t") s += c.textContent ?? "";
      else if (c.namespaceURI === W && c.localName === "tab") s += "\t";
      else if (c.namespaceURI === W && c.localName === "br") s += wAttr(c, "type") === "page" ? "[page]" : "\n";
      else if (c.localName === "drawing") s += "[image]";
      else if (c.localName !== "pPr" && c.localName !== "rPr") walk(c);
    }
  };
  walk(p);
  return s;
}

/** The page breaks of the body: page-break runs and paragraphs that start a new page. */
export function pageBreaks(pkg: DocxPackage): { runs: number; paragraphs: number } {
  return {
    runs: wEls(pkg.document, "br").filter((br) => wAttr(br, "type") === "page").length,
    paragraphs: wEls(pkg.document, "pageBreakBefore").length,
  };
}

/** Every paragraph of the body in reading order, table cells included. */
export function bodyParagraphs(pkg: DocxPackage): Element[] {
  return wEls(pkg.document, "p");
}

export function paragraphTexts(pkg: DocxPackage): string[] {
  return bodyParagraphs(pkg).map(paragraphText);
}

/** The non-empty paragraph texts, which is what a reader sees of a document's wording. */
export function visibleTexts(pkg: DocxPackage): string[] {
  return paragraphTexts(pkg).filter((t) => t.trim() !== "");
}

/** The first paragraph whose text is exactly, or (with a RegExp) matches, the given one. */
export function findParagraph(pkg: DocxPackage | Element, text: string | RegExp): Element {
  const ps = "document" in pkg ? bodyParagraphs(pkg) : wEls(pkg, "p");
  const found = ps.find((p) => (typeof text === "string" ? paragraphText(p) === text : text.test(paragraphText(p))));
  if (!found) throw new Error(`no paragraph ${String(text)}`);
  return found;
}

export interface ParagraphMeasures {
  align: string | null;
  before?: number;
  after?: number;
  line?: number;
  left?: number;
  firstLine?: number;
  keepNext: boolean;
  /** The paragraph starts a new page. */
  pageBreakBefore: boolean;
  /** Top or bottom paragraph border, if any. */
  border?: { side: string; style: string | null; size?: number; color: string | null; space?: number };
  /** Size of the paragraph mark. */
  markSize?: number;
  runs: RunMeasures[];
}

export interface RunMeasures {
  text: string;
  font: string | null;
  size?: number;
  bold: boolean;
  italics: boolean;
  underline: string | null;
}

function flag(rPr: Element | undefined, local: string): boolean {
  const el = rPr ? wChildren(rPr, local)[0] : undefined;
  if (!el) return false;
  const v = wAttr(el, "val");
  return v === null || v === "true" || v === "1" || v === "on";
}

export function runMeasures(r: Element): RunMeasures {
  const rPr = wChildren(r, "rPr")[0];
  const u = rPr ? wChildren(rPr, "u")[0] : undefined;
  return {
    text: paragraphText(r),
    font: wAttr(rPr ? wChildren(rPr, "rFonts")[0] : undefined, "ascii"),
    size: wNum(rPr ? wChildren(rPr, "sz")[0] : undefined, "val"),
    bold: flag(rPr, "b"),
    italics: flag(rPr, "i"),
    underline: u ? wAttr(u, "val") : null,
  };
}

export function measures(p: Element): ParagraphMeasures {
  const pPr = wChildren(p, "pPr")[0];
  const get = (local: string) => (pPr ? wChildren(pPr, local)[0] : undefined);
  const spacing = get("spacing");
  const ind = get("ind");
  const pBdr = get("pBdr");
  const borderEl = pBdr ? (wChildren(pBdr, "top")[0] ?? wChildren(pBdr, "bottom")[0]) : undefined;
  const markRPr = get("rPr");
  return {
    align: wAttr(get("jc"), "val"),
    before: wNum(spacing, "before"),
    after: wNum(spacing, "after"),
    line: wNum(spacing, "line"),
    left: wNum(ind, "left") ?? wNum(ind, "start"),
    firstLine: wNum(ind, "firstLine"),
    keepNext: !!get("keepNext"),
    pageBreakBefore: !!get("pageBreakBefore"),
    border: borderEl
      ? {
          side: borderEl.localName,
          style: wAttr(borderEl, "val"),
          size: wNum(borderEl, "sz"),
          color: wAttr(borderEl, "color"),
          space: wNum(borderEl, "space"),
        }
      : undefined,
    markSize: wNum(markRPr ? wChildren(markRPr, "sz")[0] : undefined, "val"),
    runs: wChildren(p, "r").map(runMeasures),
  };
}

export interface CellView {
  text: string;
  span: number;
  width?: number;
  el: Element;
}

export interface TableView {
  el: Element;
  width?: number;
  grid: number[];
  layout: string | null;
  rows: { el: Element; cells: CellView[]; header: boolean; cantSplit: boolean }[];
}

/** The top-level tables of the body (nested tables are not used by the documents). */
export function tables(pkg: DocxPackage): TableView[] {
  return wEls(pkg.document, "tbl").map((tbl) => {
    const tblPr = wChildren(tbl, "tblPr")[0];
    const grid = wChildren(wChildren(tbl, "tblGrid")[0], "gridCol").map((g) => wNum(g, "w") ?? 0);
    return {
      el: tbl,
      width: wNum(wChildren(tblPr, "tblW")[0], "w"),
      grid,
      layout: wAttr(wChildren(tblPr, "tblLayout")[0], "type"),
      rows: wChildren(tbl, "tr").map((tr) => {
        const trPr = wChildren(tr, "trPr")[0];
        return {
          el: tr,
          header: !!trPr && wChildren(trPr, "tblHeader").length > 0,
          cantSplit: !!trPr && wChildren(trPr, "cantSplit").length > 0,
          cells: wChildren(tr, "tc").map((tc) => {
            const tcPr = wChildren(tc, "tcPr")[0];
            return {
              el: tc,
              text: wChildren(tc, "p").map(paragraphText).join("\n"),
              span: wNum(tcPr ? wChildren(tcPr, "gridSpan")[0] : undefined, "val") ?? 1,
              width: wNum(tcPr ? wChildren(tcPr, "tcW")[0] : undefined, "w"),
            };
          }),
        };
      }),
    };
  });
}

/** The cell texts of a table, row by row. */
export function tableTexts(t: TableView): string[][] {
  return t.rows.map((r) => r.cells.map((c) => c.text));
}

/** Every run of the body and the headers, for checks that hold for all of them. */
export function allRuns(pkg: DocxPackage): Element[] {
  return [...wEls(pkg.document, "r"), ...pkg.headers.flatMap((h) => wEls(h, "r"))];
}

const WP = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";

/** The sizes of the inline images under an element, in pixels at 96 dpi. */
export function imageSizes(root: Element | Document): [number, number][] {
  return [...root.getElementsByTagNameNS(WP, "extent")].map((e) => [
    Number(e.getAttribute("cx")) / 9525,
    Number(e.getAttribute("cy")) / 9525,
  ]);
}

/** The measures of a Word file that Word refuses when they are 0 or out of range, read from its XML. */
export interface FileMeasures {
  /** Every w:sz and w:szCs of the document and its styles, in half-points. */
  sizes: number[];
  /** Every w:line of a paragraph's spacing. */
  lines: number[];
  /** The page margins of the section, in twips. */
  margins: { top: number; bottom: number; left: number; right: number };
  /** The body size of the styles, in half-points. */
  styleSize: number;
}

export function fileMeasures(base64: string): FileMeasures {
  const pkg = openDocx(base64);
  const styles = parseXml(pkg.text("word/styles.xml"));
  const numbers = (root: Document, local: string, attribute: string) =>
    wEls(root, local)
      .filter((el) => el.hasAttributeNS(W, attribute))
      .map((el) => Number(wAttr(el, attribute)));
  const pgMar = wEls(pkg.sectPr, "pgMar")[0];
  return {
    sizes: [...numbers(pkg.document, "sz", "val"), ...numbers(pkg.document, "szCs", "val"), ...numbers(styles, "sz", "val")],
    lines: numbers(pkg.document, "spacing", "line"),
    margins: { top: wNum(pgMar, "top")!, bottom: wNum(pgMar, "bottom")!, left: wNum(pgMar, "left")!, right: wNum(pgMar, "right")! },
    styleSize: wNum(wEls(styles, "sz")[0], "val")!,
  };
}

/** True when Word takes every measure of the file: sizes of 1 to 1638 pt, line spacing and margins above 0. */
export function measuresWordTakes(m: FileMeasures): boolean {
  return (
    m.sizes.every((sz) => Number.isInteger(sz) && sz >= 2 && sz <= 3276) &&
    m.lines.every((line) => Number.isInteger(line) && line > 0) &&
    Object.values(m.margins).every((twips) => Number.isInteger(twips) && twips > 0)
  );
}
