// Writes the document tree as WordprocessingML text: the body of document.xml, the header with the page number
// field and the section properties. Every element is written in the order the schema wants it, and only the
// attributes a block asks for, so the file reads the same in Word and LibreOffice as the tree says.
//
// A page break of the tree becomes "page break before" on the paragraph that follows it (or on a minimal paragraph
// when a table follows), never a paragraph of its own: a document that ends at the foot of a page would otherwise
// push that paragraph onto a blank page. A break at the very start or end of the body, or a second break in a
// row, starts no page.
import { docFont } from "../kit";
import { hasTabOrBreak, textPieces } from "../text";
import type { Block, CellMargins, ImageRun, ImageType, Paragraph, Run, Table, TableCell, TextRun } from "../tree";

export const wordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
export const relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const drawingNs = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
const mainDrawingNs = "http://schemas.openxmlformats.org/drawingml/2006/main";
const pictureNs = "http://schemas.openxmlformats.org/drawingml/2006/picture";

/** Pixels at 96 per inch to English metric units. */
const emuPerPixel = 9525;

const escapes: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" };
const needsEscape = /[&<>"]/;

/** Text for an element's content or a double-quoted attribute. */
export function xmlText(text: string): string {
  return needsEscape.test(text) ? text.replace(/[&<>"]/g, (c) => escapes[c]) : text;
}

/** A measure that is not a number would make a file no word processor opens: the build stops instead. */
function finite(n: number): number {
  if (!Number.isFinite(n)) throw new Error(`Số đo không hợp lệ trong văn bản Word: ${n}`);
  return n;
}

/** Whole numbers as Word takes them (the fraction dropped, as the measures are floored). */
function int(n: number): number {
  return Math.floor(finite(n));
}

const fontElement = (() => {
  const f = xmlText(docFont);
  return `<w:rFonts w:ascii="${f}" w:cs="${f}" w:eastAsia="${f}" w:hAnsi="${f}"/>`;
})();

/** An on/off property: absent when not asked, bare when on, "false" when explicitly off. */
function onOff(name: string, value: boolean | undefined): string {
  if (value === undefined) return "";
  return value ? `<w:${name}/>` : `<w:${name} w:val="false"/>`;
}

function sizeElements(size: number): string {
  const hp = int(size);
  return `<w:sz w:val="${hp}"/>` + (hp ? `<w:szCs w:val="${hp}"/>` : "");
}

/** The content of a text run: tabs and line breaks as Word's own elements, never as characters of the text. */
function runContent(text: string): string {
  if (!hasTabOrBreak(text)) return `<w:t xml:space="preserve">${xmlText(text)}</w:t>`;
  let xml = "";
  for (const piece of textPieces(text)) {
    xml += piece === "\t" ? "<w:tab/>" : piece === "\n" ? "<w:br/>" : `<w:t xml:space="preserve">${xmlText(piece)}</w:t>`;
  }
  return xml;
}

const runPropsCache = new Map<string, string>();

/** The run properties of a text run: font, bold, italics, size, underline. Most runs share a handful of them. */
function runProps(run: TextRun): string {
  const key = `${run.size}|${run.bold}|${run.italics}|${run.underline === true}`;
  let props = runPropsCache.get(key);
  if (props === undefined) {
    props =
      "<w:rPr>" +
      fontElement +
      onOff("b", run.bold) +
      onOff("bCs", run.bold) +
      onOff("i", run.italics) +
      onOff("iCs", run.italics) +
      sizeElements(run.size) +
      (run.underline ? '<w:u w:val="single"/>' : "") +
      "</w:rPr>";
    runPropsCache.set(key, props);
  }
  return props;
}

/** One embedded picture: its bytes, once per package however often the documents show it. */
export interface MediaFile {
  /** Name inside word/media. */
  readonly name: string;
  readonly relId: string;
  readonly data: Uint8Array;
  readonly type: ImageType;
}

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/** FNV-1a over the bytes, to find an image already embedded without comparing it to every other. */
function bytesHash(data: Uint8Array): number {
  let h = 0x811c9dc5;
  for (let i = 0; i < data.length; i++) h = Math.imul(h ^ data[i], 0x01000193);
  return h >>> 0;
}

/**
 * The pictures of one package. Relationship ids are handed out after the fixed parts', which take rId1 to
 * rId(firstImageRel - 1).
 */
export class MediaStore {
  readonly files: MediaFile[] = [];
  private readonly byHash = new Map<string, MediaFile[]>();
  /** The picture of a data URL seen before: the same signature in every document of a set. */
  private readonly byUrl = new Map<string, MediaFile>();

  constructor(private readonly firstImageRel: number) {}

  add(run: Pick<ImageRun, "data" | "type" | "dataUrl">): MediaFile {
    const seen = this.byUrl.get(run.dataUrl);
    if (seen && seen.type === run.type) return seen;
    const file = this.addBytes(run.data, run.type);
    this.byUrl.set(run.dataUrl, file);
    return file;
  }

  private addBytes(data: Uint8Array, type: ImageType): MediaFile {
    const key = `${type}:${bytesHash(data)}`;
    const same = this.byHash.get(key);
    const found = same?.find((f) => sameBytes(f.data, data));
    if (found) return found;
    const n = this.files.length + 1;
    const file: MediaFile = { name: `image${n}.${type}`, relId: `rId${this.firstImageRel + n - 1}`, data, type };
    this.files.push(file);
    if (same) same.push(file);
    else this.byHash.set(key, [file]);
    return file;
  }
}

const sameMargins = (a: CellMargins, b: CellMargins) =>
  a.top === b.top && a.bottom === b.bottom && a.left === b.left && a.right === b.right;

/**
 * The cell margins most cells of a table have, which the table gives once for all of them: a margin on every cell
 * of a long table costs the office program's import more than the text it holds.
 */
export function sharedCellMargins(t: Table): CellMargins | undefined {
  const counts: { margins: CellMargins; count: number }[] = [];
  for (const row of t.rows) {
    for (const cell of row.cells) {
      const seen = counts.find((c) => sameMargins(c.margins, cell.margins));
      if (seen) seen.count++;
      else counts.push({ margins: cell.margins, count: 1 });
    }
  }
  let best: (typeof counts)[number] | undefined;
  for (const c of counts) if (!best || c.count > best.count) best = c;
  return best?.margins;
}

/** Whether a cell gives margins of its own: only where they differ from its table's. */
export const ownMargins = (cell: TableCell, shared: CellMargins | undefined) =>
  !shared || !sameMargins(cell.margins, shared);

const marginEdges = (m: CellMargins) =>
  `<w:top w:type="dxa" w:w="${int(m.top)}"/><w:left w:type="dxa" w:w="${int(m.left)}"/>` +
  `<w:bottom w:type="dxa" w:w="${int(m.bottom)}"/><w:right w:type="dxa" w:w="${int(m.right)}"/>`;

const utf8 = new TextEncoder();

/**
 * Text is turned into bytes a few dozen kilobytes at a time: one long string of many pieces, as a large table
 * makes, costs several times as much to encode at the end.
 */
const flushChars = 32 * 1024;

/**
 * Writes the body of one document; blocks may come in several lists, one document of a set at a time. The XML is
 * handed on as UTF-8 pieces, in order, as it grows.
 */
export class BodyWriter {
  private out = "";
  private drawings = 0;
  private started = false;
  private breakPending = false;

  constructor(
    private readonly media: MediaStore,
    private readonly sink: (piece: Uint8Array) => void,
  ) {}

  /** Appends blocks to the body. A page break carries over to the first block of the next list. */
  add(blocks: readonly Block[]): void {
    for (const block of blocks) {
      if (block.kind === "pageBreak") {
        this.breakPending = this.started;
        continue;
      }
      if (block.kind === "paragraph") {
        this.out += this.paragraph(block, this.breakPending);
      } else {
        if (this.breakPending) this.out += pageStart;
        this.table(block);
      }
      this.started = true;
      this.breakPending = false;
      this.flushIfLong();
    }
  }

  /** Hands on what is still held. */
  flush(): void {
    if (this.out === "") return;
    this.sink(utf8.encode(this.out));
    this.out = "";
  }

  private flushIfLong(): void {
    if (this.out.length >= flushChars) this.flush();
  }

  private paragraph(p: Paragraph, pageBreakBefore = false): string {
    let props = "";
    if (p.keepNext) props += "<w:keepNext/>";
    if (pageBreakBefore) props += "<w:pageBreakBefore/>";
    if (p.border) {
      const b = p.border;
      props +=
        `<w:pBdr><w:${b.side} w:val="single" w:color="000000" w:sz="${int(b.size)}" w:space="${int(b.space)}"/>` +
        "</w:pBdr>";
    }
    const s = p.spacing;
    props +=
      `<w:spacing w:after="${finite(s.after)}" w:before="${finite(s.before)}"` +
      (s.line === undefined ? "/>" : ` w:line="${finite(s.line)}"${s.atLeast ? ' w:lineRule="atLeast"' : ""}/>`);
    if (p.indent) {
      const i = p.indent;
      props +=
        "<w:ind" +
        (i.left === undefined ? "" : ` w:left="${int(i.left)}"`) +
        (i.right === undefined ? "" : ` w:right="${int(i.right)}"`) +
        (i.firstLine === undefined ? "" : ` w:firstLine="${int(i.firstLine)}"`) +
        "/>";
    }
    if (p.align) props += `<w:jc w:val="${p.align === "justified" ? "both" : p.align}"/>`;
    if (p.markSize !== undefined) props += `<w:rPr>${sizeElements(p.markSize)}</w:rPr>`;
    let runs = "";
    for (const run of p.runs) runs += this.run(run);
    return `<w:p><w:pPr>${props}</w:pPr>${runs}</w:p>`;
  }

  private run(run: Run): string {
    if (run.kind === "image") return this.image(run);
    return `<w:r>${runProps(run)}${runContent(run.text)}</w:r>`;
  }

  private image(run: ImageRun): string {
    // Only what the Word file can embed: the export has turned any other picture into a PNG.
    if (run.type === "webp") return "";
    const file = this.media.add(run);
    const id = ++this.drawings;
    const cx = Math.round(finite(run.width) * emuPerPixel);
    const cy = Math.round(finite(run.height) * emuPerPixel);
    return (
      `<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="${cx}" cy="${cy}"/>` +
      `<wp:effectExtent t="0" r="0" b="0" l="0"/><wp:docPr id="${id}" name=""/>` +
      `<wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a="${mainDrawingNs}" noChangeAspect="1"/></wp:cNvGraphicFramePr>` +
      `<a:graphic xmlns:a="${mainDrawingNs}"><a:graphicData uri="${pictureNs}"><pic:pic xmlns:pic="${pictureNs}">` +
      `<pic:nvPicPr><pic:cNvPr id="0" name="" descr=""/><pic:cNvPicPr><a:picLocks noChangeAspect="1" noChangeArrowheads="1"/>` +
      `</pic:cNvPicPr></pic:nvPicPr><pic:blipFill><a:blip r:embed="${file.relId}" cstate="none"/><a:srcRect/>` +
      `<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr bwMode="auto"><a:xfrm><a:off x="0" y="0"/>` +
      `<a:ext cx="${cx}" cy="${cy}"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>` +
      `</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>`
    );
  }

  private table(t: Table): void {
    const borders = t.borders === "grid" ? gridBorders : noTableBorders;
    const margins = sharedCellMargins(t);
    let xml =
      `<w:tbl><w:tblPr><w:tblW w:type="dxa" w:w="${int(t.width)}"/>` +
      (t.centred ? '<w:jc w:val="center"/>' : "") +
      `${borders}<w:tblLayout w:type="fixed"/>` +
      (margins ? `<w:tblCellMar>${marginEdges(margins)}</w:tblCellMar>` : "") +
      "</w:tblPr><w:tblGrid>";
    for (const w of t.columnWidths) xml += `<w:gridCol w:w="${int(w)}"/>`;
    this.out += xml + "</w:tblGrid>";
    // A cell without a width of its own takes the width of the columns it spans, scaled up when the table is wider
    // than its columns add up to: Word sizes such a cell to its content whatever the grid says.
    const total = t.columnWidths.reduce((sum, w) => sum + w, 0);
    const scale = total > 0 && t.width > total ? t.width / total : 1;
    for (const row of t.rows) {
      if (row.cells.length === 0) continue;
      let xml = "<w:tr><w:trPr>" + (row.cantSplit ? "<w:cantSplit/>" : "") + (row.header ? "<w:tblHeader/>" : "") + "</w:trPr>";
      let column = 0;
      for (const cell of row.cells) {
        const span = cell.columnSpan || 1;
        let width = cell.width;
        if (width === undefined) {
          const spanned = t.columnWidths.slice(column, column + span);
          const derived = Math.round(spanned.reduce((sum, w) => sum + w, 0) * scale);
          if (spanned.length === span && derived > 0) width = derived;
        }
        xml += this.cell(cell, width, margins);
        column += span;
      }
      this.out += xml + "</w:tr>";
      this.flushIfLong();
    }
    this.out += "</w:tbl>";
  }

  /** A cell; its margins only where they differ from the table's, its alignment only when not the default top. */
  private cell(cell: TableCell, width: number | undefined, shared: CellMargins | undefined): string {
    let xml =
      "<w:tc><w:tcPr>" +
      (width ? `<w:tcW w:type="dxa" w:w="${int(width)}"/>` : "") +
      (cell.columnSpan ? `<w:gridSpan w:val="${int(cell.columnSpan)}"/>` : "") +
      (cell.noBorders ? noCellBorders : "") +
      (ownMargins(cell, shared) ? `<w:tcMar>${marginEdges(cell.margins)}</w:tcMar>` : "") +
      (cell.verticalAlign === "center" ? '<w:vAlign w:val="center"/>' : "") +
      "</w:tcPr>";
    for (const p of cell.paragraphs) xml += this.paragraph(p);
    // A cell must end with a paragraph.
    if (cell.paragraphs.length === 0) xml += "<w:p/>";
    return xml + "</w:tc>";
  }
}

const thin = 'w:val="single" w:color="000000" w:sz="4"';
const none = 'w:val="none" w:color="FFFFFF" w:sz="0"';
const sixEdges = (attrs: string) =>
  `<w:tblBorders><w:top ${attrs}/><w:left ${attrs}/><w:bottom ${attrs}/><w:right ${attrs}/>` +
  `<w:insideH ${attrs}/><w:insideV ${attrs}/></w:tblBorders>`;
const gridBorders = sixEdges(thin);
const noTableBorders = sixEdges(none);
const noCellBorders = `<w:tcBorders><w:top ${none}/><w:left ${none}/><w:bottom ${none}/><w:right ${none}/></w:tcBorders>`;

/** The smallest paragraph that can start a page for a table: no text, 1 pt high, no spacing. */
const pageStart =
  '<w:p><w:pPr><w:pageBreakBefore/><w:spacing w:after="0" w:before="0" w:line="20" w:lineRule="exact"/>' +
  '<w:rPr><w:sz w:val="2"/><w:szCs w:val="2"/></w:rPr></w:pPr></w:p>';

/** The page's size and margins in twips. */
export interface PageSetup {
  width: number;
  height: number;
  top: number;
  right: number;
  bottom: number;
  left: number;
}

const xmlDeclaration = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n';

/** The head of document.xml, up to the first block of the body. */
export const documentHead =
  xmlDeclaration + `<w:document xmlns:w="${wordNs}" xmlns:r="${relNs}" xmlns:wp="${drawingNs}"><w:body>`;

/** The end of document.xml after the last block: one section, with the header (when given) on every page but the first. */
export function documentTail(page: PageSetup, headerRelId: string | undefined): string {
  return (
    "<w:sectPr>" +
    (headerRelId ? `<w:headerReference w:type="default" r:id="${headerRelId}"/>` : "") +
    `<w:pgSz w:w="${int(page.width)}" w:h="${int(page.height)}" w:orient="portrait"/>` +
    `<w:pgMar w:top="${int(page.top)}" w:right="${int(page.right)}" w:bottom="${int(page.bottom)}" ` +
    `w:left="${int(page.left)}" w:header="708" w:footer="708" w:gutter="0"/><w:pgNumType/>` +
    (headerRelId ? "<w:titlePg/>" : "") +
    '<w:docGrid w:linePitch="360"/></w:sectPr></w:body></w:document>'
  );
}

/** The header: the current page number, centred, in the document's font at 12 pt. */
export function pageNumberHeaderXml(): string {
  const props = `<w:rPr>${fontElement}<w:sz w:val="24"/><w:szCs w:val="24"/></w:rPr>`;
  const field = (inner: string) => `<w:r>${props}${inner}</w:r>`;
  return (
    xmlDeclaration +
    `<w:hdr xmlns:w="${wordNs}" xmlns:r="${relNs}"><w:p><w:pPr><w:jc w:val="center"/></w:pPr>` +
    field('<w:fldChar w:fldCharType="begin"/>') +
    field('<w:instrText xml:space="preserve">PAGE</w:instrText>') +
    field('<w:fldChar w:fldCharType="separate"/>') +
    field('<w:fldChar w:fldCharType="end"/>') +
    "</w:p></w:hdr>"
  );
}

/**
 * The styles: runs and paragraph marks without a size of their own print in the document's font at the body size;
 * the default paragraph and table styles that Word and LibreOffice expect. The documents use no other style.
 */
export function stylesXml(bodySizeHalfPoints: number): string {
  return (
    xmlDeclaration +
    `<w:styles xmlns:w="${wordNs}"><w:docDefaults><w:rPrDefault><w:rPr>${fontElement}${sizeElements(bodySizeHalfPoints)}` +
    "</w:rPr></w:rPrDefault><w:pPrDefault/></w:docDefaults>" +
    '<w:style w:type="paragraph" w:styleId="Normal" w:default="1"><w:name w:val="Normal"/><w:qFormat/></w:style>' +
    '<w:style w:type="table" w:styleId="TableNormal" w:default="true"><w:name w:val="Normal Table"/>' +
    '<w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/><w:tblPr><w:tblInd w:type="dxa" w:w="0"/>' +
    '<w:tblCellMar><w:top w:type="dxa" w:w="0"/><w:left w:type="dxa" w:w="108"/><w:bottom w:type="dxa" w:w="0"/>' +
    '<w:right w:type="dxa" w:w="108"/></w:tblCellMar></w:tblPr></w:style></w:styles>'
  );
}

/** The settings: the default tab stop, one header for odd and even pages, and the current layout rules. */
export function settingsXml(): string {
  return (
    xmlDeclaration +
    `<w:settings xmlns:w="${wordNs}"><w:displayBackgroundShape/><w:defaultTabStop w:val="720"/>` +
    '<w:evenAndOddHeaders w:val="false"/><w:compat><w:compatSetting w:val="15" w:name="compatibilityMode" ' +
    'w:uri="http://schemas.microsoft.com/office/word"/></w:compat></w:settings>'
  );
}
