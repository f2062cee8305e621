// The preview renderer: turns the document tree into React elements on an A4 sheet. Every stored text becomes a
// React text node (never markup), an image is drawn only from a data:image/ URL, and sizes are written relative
// to the sheet's own font size, so the sheet's settings decide the type. Paragraphs, tables and table rows are
// components that draw again only when their part of the tree says something else: the preview builds the tree
// anew on each keystroke, and a keystroke that changes one paragraph draws that paragraph again, nothing more.
import { memo, type CSSProperties, type ReactNode } from "react";
import { firstLineIndentTwips } from "../kit";
import { sameTree } from "../sameTree";
import { hasTabOrBreak, textPieces } from "../text";
import type { Block, Paragraph, Run, Table, TableCell, TableRow } from "../tree";
import { SignatureStampBox } from "./SignatureStampBox";
import { styleClass } from "./styleClass";

/** The paragraph style of body text: a first-line indent of 12.5 mm. */
export const indentStyle: CSSProperties = Object.freeze({ textIndent: "12.5mm" });

/** Whether a stored value may be drawn as an image: only data URLs of images. */
export function isImageDataUrl(value: string | null | undefined): value is string {
  return typeof value === "string" && value.startsWith("data:image/");
}

const pt = (twips: number) => `${round(twips / 20)}pt`;
const round = (n: number) => Math.round(n * 10000) / 10000;
const em = (size: number, reference: number) => `${round(size / reference)}em`;

const alignments = { left: undefined, center: "center", right: "right", justified: "justify" } as const;

/** The size of a paragraph's own text: its first run's, else its mark's, else the reference. */
function paragraphSize(p: Paragraph, reference: number): number {
  for (const run of p.runs) if (run.kind === "text") return run.size;
  return p.markSize ?? reference;
}

/** A run's text as the Word file shows it: a tab advances to the next tab stop, a line break starts a new line. */
function runText(text: string): ReactNode {
  if (!hasTabOrBreak(text)) return text;
  return textPieces(text).map((piece, i) =>
    piece === "\t" ? (
      <span key={i} className="doc-tab">
        {"\t"}
      </span>
    ) : piece === "\n" ? (
      <br key={i} />
    ) : (
      piece
    ),
  );
}

function renderRun(run: Run, key: number, p: Paragraph, size: number): ReactNode {
  if (run.kind === "image") {
    if (!isImageDataUrl(run.dataUrl)) return null;
    return <img key={key} src={run.dataUrl} alt={run.alt ?? ""} width={run.width} height={run.height} style={{ height: "auto" }} />;
  }
  const style: CSSProperties = {};
  if (run.bold) style.fontWeight = p.sheet?.semiBold ? 600 : 700;
  if (run.italics) style.fontStyle = "italic";
  if (run.underline) {
    if (p.sheet?.ruledUnderline) {
      // A rule under the letters only, 1 pt below them.
      style.borderBottom = "1px solid #000";
      style.paddingBottom = "1pt";
      style.lineHeight = 1.15;
      style.display = "inline-block";
    } else {
      style.textDecoration = "underline";
    }
  }
  if (Math.abs(run.size - size) > 0.001) style.fontSize = em(run.size, size);
  if (run.gapBefore) {
    style.marginLeft = `${run.gapBefore}pt`;
    style.display = "inline-block";
  }
  if (Object.keys(style).length === 0) return hasTabOrBreak(run.text) ? <span key={key}>{runText(run.text)}</span> : run.text;
  return (
    <span key={key} style={style}>
      {runText(run.text)}
    </span>
  );
}

function paragraphStyle(p: Paragraph, size: number, reference: number): CSSProperties {
  const style: CSSProperties = {};
  if (p.spacing.before || p.spacing.after) style.margin = `${pt(p.spacing.before)} 0 ${pt(p.spacing.after)}`;
  const align = p.align ? alignments[p.align] : undefined;
  if (align) style.textAlign = align;
  if (p.indent?.firstLine) {
    style.textIndent = p.indent.firstLine === firstLineIndentTwips ? indentStyle.textIndent : pt(p.indent.firstLine);
  }
  if (p.indent?.left) style.paddingLeft = pt(p.indent.left);
  if (p.indent?.right) style.paddingRight = pt(p.indent.right);
  if (Math.abs(size - reference) > 0.001) style.fontSize = em(size, reference);
  if (p.border) {
    const side = p.border.side === "top" ? "Top" : "Bottom";
    style[`border${side}`] = `${round(p.border.size / 8)}pt solid #000`;
    style[`padding${side}`] = `${p.border.space}pt`;
  }
  const sheet = p.sheet;
  if (sheet?.breakAnywhere) {
    style.overflowWrap = "anywhere";
    style.wordBreak = "break-word";
  }
  if (sheet?.noWrap) style.whiteSpace = "nowrap";
  if (sheet?.letterSpacingPx) style.letterSpacing = `${sheet.letterSpacingPx}px`;
  return style;
}

/**
 * The mark of a piece kept on the page of what follows it (a heading, a label, a text a signature grid closes): the
 * print avoids a page break after it and the page guides keep it with what follows (pageGuides.ts).
 */
const keepMark = (keep: boolean | undefined) => (keep ? "" : undefined);

/** Props are drawn again only when they say something else; a part of the tree kept from the last build is equal at once. */
const sameProps = (a: object, b: object) => sameTree(a, b);

interface ParagraphProps {
  p: Paragraph;
  reference: number;
  /** Its style as a shared class (the paragraphs of a data table's cells, which repeat a few styles many times). */
  classed?: boolean;
}

/** One paragraph: a line of runs, a signing box, a short rule, or a block headed by a rule. */
const SheetParagraph = memo(function SheetParagraph({ p, reference, classed = false }: ParagraphProps) {
  const sheet = p.sheet;
  if (p.signatureBox) {
    const box = p.signatureBox;
    return <SignatureStampBox show={box.shown} signature={box.signature} stamp={box.stamp} />;
  }
  if (sheet?.rule) {
    const width = sheet.rule.widthMm !== undefined ? `${sheet.rule.widthMm}mm` : `${sheet.rule.widthPercent ?? 100}%`;
    return (
      <div className="doc-rule" style={{ width, margin: `${pt(p.spacing.before)} auto ${pt(p.spacing.after)}`, borderTop: "1px solid #000" }} />
    );
  }
  const size = paragraphSize(p, reference);
  const runs = p.runs.map((run, i) => renderRun(run, i, p, size));
  const empty = p.runs.every((run) => run.kind === "text" && run.text === "");
  const style = paragraphStyle(p, size, reference);
  if (sheet?.ruleAbove) {
    const { margin, ...textStyle } = style;
    return (
      <div className="doc-opinion" style={{ margin, minHeight: sheet.minHeightMm ? `${sheet.minHeightMm}mm` : undefined, breakInside: "avoid" }}>
        <div style={{ width: `${sheet.ruleAbove.widthPercent}%`, margin: "0 auto", borderTop: "1px solid #000" }} />
        <p style={{ ...textStyle, marginTop: `${sheet.ruleAbove.gap}pt` }}>{runs}</p>
      </div>
    );
  }
  const styled = Object.keys(style).length > 0;
  const className = styled && classed ? styleClass(style) : null;
  return (
    <p className={className ?? undefined} style={styled && !className ? style : undefined} data-keep={keepMark(p.keepNext)}>
      {empty ? <br /> : runs}
    </p>
  );
}, sameProps);

export function renderSheetParagraph(p: Paragraph, key: number, reference: number, classed = false): ReactNode {
  return <SheetParagraph key={key} p={p} reference={reference} classed={classed} />;
}

const tableClass = { data: "doc-table", signatures: "doc-sig-grid", layout: "doc-layout-table" } as const;

function renderCell(
  cell: TableCell,
  key: number,
  header: boolean,
  cellPadding: number | undefined,
  reference: number,
  classed: boolean,
): ReactNode {
  const style: CSSProperties = {};
  if (cell.verticalAlign === "center") style.verticalAlign = "middle";
  if (cellPadding !== undefined) style.padding = `${cellPadding}pt`;
  const content = cell.paragraphs.map((p, i) => renderSheetParagraph(p, i, reference, classed));
  const colSpan = cell.columnSpan && cell.columnSpan > 1 ? cell.columnSpan : undefined;
  return header ? (
    <th key={key} colSpan={colSpan} style={style}>
      {content}
    </th>
  ) : (
    <td key={key} colSpan={colSpan} style={style}>
      {content}
    </td>
  );
}

interface RowProps {
  row: TableRow;
  cellPadding: number | undefined;
  reference: number;
  classed: boolean;
}

/** A row every paragraph of which keeps with the next stands on the page of the row or block after it. */
function rowKept(row: TableRow): boolean {
  return row.cells.length > 0 && row.cells.every((cell) => cell.paragraphs.length > 0 && cell.paragraphs.every((p) => p.keepNext));
}

const SheetTableRow = memo(function SheetTableRow({ row, cellPadding, reference, classed }: RowProps) {
  return (
    <tr data-keep={keepMark(rowKept(row))}>
      {row.cells.map((cell, c) => renderCell(cell, c, row.header === true, cellPadding, reference, classed))}
    </tr>
  );
}, sameProps);

interface RowsProps extends Omit<RowProps, "row"> {
  rows: readonly TableRow[];
  /** The index of the first row in the table. */
  from: number;
}

/**
 * The rows of a table or of one part of it. A part whose rows are the very rows of the last build is left as it
 * is at once: a key in one row of a long table goes through the rows of its own part only.
 */
const SheetTableRows = memo(
  function SheetTableRows({ rows, from, ...rest }: RowsProps) {
    return rows.map((row, r) => <SheetTableRow key={from + r} row={row} {...rest} />);
  },
  (a, b) =>
    a.from === b.from &&
    a.cellPadding === b.cellPadding &&
    a.reference === b.reference &&
    a.classed === b.classed &&
    a.rows.length === b.rows.length &&
    a.rows.every((row, i) => row === b.rows[i]),
);

interface TableProps {
  table: Table;
  reference: number;
}

const SheetTable = memo(function SheetTable({ table, reference }: TableProps) {
  const sheet = table.sheet;
  const total = table.columnWidths.reduce((sum, w) => sum + w, 0) || 1;
  const percent = (w: number) => `${round((w / total) * 100)}%`;
  const style: CSSProperties = {};
  if (sheet?.before !== undefined) style.marginTop = `${sheet.before}pt`;
  if (sheet?.after !== undefined) style.marginBottom = `${sheet.after}pt`;
  if (sheet?.contentColumns) style.tableLayout = "auto";
  if (sheet?.reach) {
    // Wider than the text by what it reaches into the side margins.
    style.marginLeft = `-${sheet.reach.left}mm`;
    style.marginRight = `-${sheet.reach.right}mm`;
    style.width = `calc(100% + ${sheet.reach.left + sheet.reach.right}mm)`;
  }
  const columns = (
    <colgroup>
      {table.columnWidths.map((w, i) => (
        <col key={i} style={sheet?.contentColumns && i > 0 ? undefined : { width: percent(w) }} />
      ))}
    </colgroup>
  );
  const rowsOf = (from: number, to: number) => (
    <SheetTableRows rows={table.rows.slice(from, to)} from={from} cellPadding={sheet?.cellPadding} reference={reference} classed={table.role === "data"} />
  );
  // A long table of fixed columns is drawn as a run of shorter tables of the same columns, one after the other with
  // their borders on one line: a change in one row then lays out and paints its part, not the whole table.
  if (sheet?.contentColumns || table.rows.length <= rowsPerPart * 2) {
    return (
      <table className={tableClass[table.role]} style={style}>
        {columns}
        <tbody>{rowsOf(0, table.rows.length)}</tbody>
      </table>
    );
  }
  // Each part is held in a box of its own, which the screen skips while it lies out of view (sheet.css); the box
  // takes what the table reaches into the margins, so nothing of the table lies outside it.
  const parts: number[] = [];
  for (let from = 0; from < table.rows.length; from += rowsPerPart) parts.push(from);
  const { marginTop, marginBottom, marginLeft, marginRight, width, ...partStyle } = style;
  return (
    <div className="doc-table-run" style={{ marginTop, marginBottom }}>
      {parts.map((from) => (
        <div key={from} className="doc-table-part" style={{ marginLeft, marginRight, width }}>
          <table className={tableClass[table.role]} style={partStyle}>
            {columns}
            <tbody>{rowsOf(from, from + rowsPerPart)}</tbody>
          </table>
        </div>
      ))}
    </div>
  );
}, sameProps);

/** Rows in each part of a long table. */
const rowsPerPart = 20;

export function renderSheetTable(table: Table, key: number, reference: number): ReactNode {
  return <SheetTable key={key} table={table} reference={reference} />;
}

/**
 * The blocks of one sheet. `reference` is the tree's body size (half-points), which the sheet's own font size
 * stands for.
 */
export function renderSheetBlocks(blocks: readonly Block[], reference: number): ReactNode[] {
  return blocks.map((block, i) => {
    if (block.kind === "paragraph") return renderSheetParagraph(block, i, reference);
    if (block.kind === "table") return renderSheetTable(block, i, reference);
    return <div key={i} className="doc-page-break" style={{ breakAfter: "page" }} />;
  });
}
