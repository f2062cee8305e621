// The Word renderer: turns the document tree into the writer's paragraphs, runs, images and tables. A page break
// of the tree becomes "page break before" on the paragraph that follows it (or on a minimal paragraph when a
// table follows), never a paragraph of its own: a document that ends at the foot of a page would otherwise push
// that paragraph onto a blank page.
import {
  AlignmentType,
  BorderStyle,
  ImageRun as DocxImageRun,
  LineRuleType,
  Paragraph as DocxParagraph,
  Table as DocxTable,
  TableCell as DocxTableCell,
  TableLayoutType,
  TableRow as DocxTableRow,
  TextRun as DocxTextRun,
  VerticalAlign,
  WidthType,
  type IBorderOptions,
  type IParagraphOptions,
  Tab,
  XmlComponent,
  type ParagraphChild,
} from "docx";
import { docFont } from "../kit";
import type { Block, CellMargins, Paragraph, Run, Table, TableCell } from "../tree";
import { textPieces } from "../text";
import { ownMargins, sharedCellMargins } from "./wordml";

/** A line break inside a run. */
class LineBreak extends XmlComponent {
  constructor() {
    super("w:br");
  }
}

export const thinBorder: IBorderOptions = { style: BorderStyle.SINGLE, size: 4, color: "000000" };
export const noBorder: IBorderOptions = { style: BorderStyle.NONE, size: 0, color: "FFFFFF" };

function sixEdges(border: IBorderOptions) {
  return {
    top: border,
    bottom: border,
    left: border,
    right: border,
    insideHorizontal: border,
    insideVertical: border,
  };
}
export const gridBorders = sixEdges(thinBorder);
export const noBorders = sixEdges(noBorder);
const noCellBorders = { top: noBorder, bottom: noBorder, left: noBorder, right: noBorder };

const alignments = {
  left: AlignmentType.LEFT,
  center: AlignmentType.CENTER,
  right: AlignmentType.RIGHT,
  justified: AlignmentType.JUSTIFIED,
} as const;

export type DocxBlock = DocxParagraph | DocxTable;

/** Whether the Word file shows the run: a WebP is drawn on the sheet only. */
const shown = (run: Run) => run.kind === "text" || run.type !== "webp";

export function renderRun(run: Run): ParagraphChild {
  if (run.kind === "image") {
    if (run.type === "webp") throw new Error("a WebP cannot be embedded");
    return new DocxImageRun({ type: run.type, data: run.data, transformation: { width: run.width, height: run.height } });
  }
  const pieces = textPieces(run.text);
  return new DocxTextRun({
    ...(pieces.length === 1 && pieces[0] !== "\t" && pieces[0] !== "\n"
      ? { text: run.text }
      : { children: pieces.map((piece) => (piece === "\t" ? new Tab() : piece === "\n" ? new LineBreak() : piece)) }),
    font: docFont,
    size: run.size,
    bold: run.bold,
    italics: run.italics,
    underline: run.underline ? {} : undefined,
  });
}

export function renderParagraph(p: Paragraph, pageBreakBefore = false): DocxParagraph {
  const options: { -readonly [K in keyof IParagraphOptions]: IParagraphOptions[K] } = {
    children: p.runs.filter(shown).map(renderRun),
    alignment: p.align ? alignments[p.align] : undefined,
    keepNext: p.keepNext || undefined,
    spacing:
      p.spacing.line === undefined
        ? { before: p.spacing.before, after: p.spacing.after }
        : {
            before: p.spacing.before,
            after: p.spacing.after,
            line: p.spacing.line,
            lineRule: p.spacing.atLeast ? LineRuleType.AT_LEAST : undefined,
          },
    indent: p.indent ? { ...p.indent } : undefined,
    run: p.markSize === undefined ? undefined : { size: p.markSize },
  };
  if (p.border) {
    options.border = {
      [p.border.side]: { style: BorderStyle.SINGLE, size: p.border.size, color: "000000", space: p.border.space },
    };
  }
  if (pageBreakBefore) options.pageBreakBefore = true;
  return new DocxParagraph(options);
}

function renderCell(cell: TableCell, shared: CellMargins | undefined): DocxTableCell {
  return new DocxTableCell({
    children: cell.paragraphs.map((p) => renderParagraph(p)),
    columnSpan: cell.columnSpan,
    width: cell.width !== undefined ? { size: cell.width, type: WidthType.DXA } : undefined,
    verticalAlign: cell.verticalAlign === "center" ? VerticalAlign.CENTER : undefined,
    borders: cell.noBorders ? noCellBorders : undefined,
    margins: ownMargins(cell, shared) ? { ...cell.margins } : undefined,
  });
}

export function renderTable(table: Table): DocxTable {
  const margins = sharedCellMargins(table);
  return new DocxTable({
    rows: table.rows.map(
      (row) =>
        new DocxTableRow({
          children: row.cells.map((cell) => renderCell(cell, margins)),
          cantSplit: row.cantSplit,
          tableHeader: row.header || undefined,
        }),
    ),
    margins: margins && { ...margins, marginUnitType: WidthType.DXA },
    columnWidths: [...table.columnWidths],
    width: { size: table.width, type: WidthType.DXA },
    layout: TableLayoutType.FIXED,
    borders: table.borders === "grid" ? gridBorders : noBorders,
    alignment: table.centred ? AlignmentType.CENTER : undefined,
  });
}

/** The smallest paragraph that can start a page for a table: no text, 1 pt high, no spacing. */
function pageStart(): DocxParagraph {
  return new DocxParagraph({
    pageBreakBefore: true,
    spacing: { before: 0, after: 0, line: 20, lineRule: LineRuleType.EXACT },
    run: { size: 2 },
  });
}

/**
 * The body of one section. A break at the very start or end of the blocks, or a second break in a row, starts
 * no page: nothing is printed before or after it.
 */
export function renderBlocks(blocks: readonly Block[]): DocxBlock[] {
  const out: DocxBlock[] = [];
  let breakPending = false;
  for (const block of blocks) {
    if (block.kind === "pageBreak") {
      breakPending = out.length > 0;
      continue;
    }
    if (block.kind === "paragraph") {
      out.push(renderParagraph(block, breakPending));
    } else {
      if (breakPending) out.push(pageStart());
      out.push(renderTable(block));
    }
    breakPending = false;
  }
  return out;
}
