// The plain tree every document is built as: paragraphs of runs, tables, images, page breaks and signature grids.
// Measures are those of the Word file: twips for spacing, indents, widths and cell margins, half-points for text
// sizes, 240ths of a line for line spacing, eighths of a point for borders, pixels (96 per inch) for images. The
// Word renderer turns a tree into the writer's objects; the preview renderer turns it into elements on A4 sheets.
// Neither the tree nor the builders know the Word writer.
import type { SignatureImage } from "../model";

/** Where a tree is going: the Word file or the on-screen sheet. Builders ask it where the two differ on purpose. */
export type DocTarget = "word" | "preview";

export type Align = "left" | "center" | "right" | "justified";

export interface TextRun {
  readonly kind: "text";
  readonly text: string;
  /** Half-points; the preview may use fractions (sizes relative to the sheet's font). */
  readonly size: number;
  /** Left undefined when nobody asked; false is written as an explicit "not bold". */
  readonly bold?: boolean;
  readonly italics?: boolean;
  readonly underline?: boolean;
  /** Sheet only: points of empty room before the run (a gap on the same line that wraps with it). */
  readonly gapBefore?: number;
}

/**
 * The picture types of the tree. The Word file embeds PNG, JPEG, GIF and BMP; a WebP is drawn on the sheet only,
 * and the export turns it into a PNG before the Word file is built.
 */
export type ImageType = "png" | "jpg" | "gif" | "bmp" | "webp";

export interface ImageRun {
  readonly kind: "image";
  /** The data URL the image came from (what the preview shows). */
  readonly dataUrl: string;
  /** Its bytes, decoded once, and their type read from the bytes themselves. */
  readonly data: Uint8Array;
  readonly type: ImageType;
  /** Pixels at 96 per inch. */
  readonly width: number;
  readonly height: number;
  /** What the picture shows, for the sheet's alternative text. */
  readonly alt?: string;
}

export type Run = TextRun | ImageRun;

export interface ParagraphBorder {
  readonly side: "top" | "bottom";
  /** Eighths of a point. */
  readonly size: number;
  /** Points between the border and the text. */
  readonly space: number;
}

/**
 * How the on-screen sheet draws a paragraph beyond its runs and spacing. Only the preview target sets it; the Word
 * renderer never looks at it.
 */
export interface SheetParagraph {
  /** A short centred line in place of text, its length in millimetres or in per cent of the width. */
  readonly rule?: { readonly widthMm?: number; readonly widthPercent?: number };
  /** A centred line above the text, in per cent of the width, with a gap of points between line and text. */
  readonly ruleAbove?: { readonly widthPercent: number; readonly gap: number };
  /** The block is at least this many millimetres high and never split across printed pages. */
  readonly minHeightMm?: number;
  /** Long words (addresses) may break anywhere. */
  readonly breakAnywhere?: boolean;
  /** Underlined runs are underlined by a rule under the text only (the national motto). */
  readonly ruledUnderline?: boolean;
  /** Extra room between letters, in pixels. */
  readonly letterSpacingPx?: number;
  /** Bold runs are semi-bold (weight 600). */
  readonly semiBold?: boolean;
  /** The text never wraps. */
  readonly noWrap?: boolean;
}

/** What a signature cell's middle paragraph stands for, so that a renderer can draw its own signing box. */
export interface SignatureBox {
  /** Images are shown (export option, or the contract's own switch in the preview). */
  readonly shown: boolean;
  readonly signature?: SignatureImage;
  readonly stamp?: SignatureImage;
  /** The small cells of the five-signer row. */
  readonly compact: boolean;
}

export interface Paragraph {
  readonly kind: "paragraph";
  readonly runs: readonly Run[];
  /** Undefined: the writer's default (left). */
  readonly align?: Align;
  readonly keepNext?: boolean;
  /**
   * Twips before and after; the line in 240ths, left out where a paragraph must not set it (images), or with
   * `atLeast` the line's least height in twips (a line holding taller pictures grows).
   */
  readonly spacing: { readonly before: number; readonly after: number; readonly line?: number; readonly atLeast?: boolean };
  readonly indent?: { readonly left?: number; readonly right?: number; readonly firstLine?: number };
  readonly border?: ParagraphBorder;
  /** Size of the paragraph mark when it differs from the document's body size. */
  readonly markSize?: number;
  /** Set on the image (or blank) paragraph of a signature cell. */
  readonly signatureBox?: SignatureBox;
  readonly sheet?: SheetParagraph;
}

export interface CellMargins {
  readonly top: number;
  readonly bottom: number;
  readonly left: number;
  readonly right: number;
}

export interface TableCell {
  readonly paragraphs: readonly Paragraph[];
  readonly columnSpan?: number;
  /** Twips. */
  readonly width?: number;
  readonly verticalAlign: "top" | "center";
  /** The cell draws no border of its own (else it takes the table's). */
  readonly noBorders?: boolean;
  readonly margins: CellMargins;
}

export interface TableRow {
  readonly cells: readonly TableCell[];
  /** Repeats at the top of every page. */
  readonly header?: boolean;
  /** Every row of every document is kept on one page. */
  readonly cantSplit: true;
}

export interface Table {
  readonly kind: "table";
  /** "data": a ruled table; "signatures": a borderless grid of signature cells; "layout": a borderless table. */
  readonly role: "data" | "signatures" | "layout";
  readonly rows: readonly TableRow[];
  /** Twips; fixed layout. */
  readonly columnWidths: readonly number[];
  readonly width: number;
  readonly borders: "grid" | "none";
  /** Centred on the page (a row wider than the text). */
  readonly centred?: boolean;
  readonly sheet?: SheetTable;
}

/** How the on-screen sheet lays out a table; only the preview target sets it. */
export interface SheetTable {
  /** Points above and below, in place of the style's own. */
  readonly before?: number;
  readonly after?: number;
  /** Only the first column keeps its width; the others share the rest by their content. */
  readonly contentColumns?: boolean;
  /** Inner spacing of every cell, in points, in place of the style's own. */
  readonly cellPadding?: number;
  /** Millimetres the table reaches into the left and right page margins (already limited to the margins). */
  readonly reach?: { readonly left: number; readonly right: number };
}

/** The next block starts a new page: between the documents and the records that share a file or a print. */
export interface PageBreak {
  readonly kind: "pageBreak";
}

export type Block = Paragraph | Table | PageBreak;

export const pageBreakBlock: PageBreak = Object.freeze({ kind: "pageBreak" });

/** Block lists joined by page breaks; an empty list adds no break, so no blank page starts, ends or splits a set. */
export function joinWithPageBreaks(lists: readonly (readonly Block[])[]): Block[] {
  const out: Block[] = [];
  for (const blocks of lists) {
    if (blocks.length === 0) continue;
    if (out.length > 0) out.push(pageBreakBlock);
    out.push(...blocks);
  }
  return out;
}

/** The value for the target: the one place where the Word file and the preview part ways. */
export function byTarget<T>(target: DocTarget, values: { readonly word: T; readonly preview: T }): T {
  return values[target];
}

/** Points to twips, for spacings the preview states in points. */
export function ptToTwips(pt: number): number {
  return pt * 20;
}

/** The text of a paragraph, its images left out. */
export function paragraphText(p: Paragraph): string {
  return p.runs.map((run) => (run.kind === "text" ? run.text : "")).join("");
}

/** Every paragraph of the blocks in reading order, table cells included. */
export function treeParagraphs(blocks: readonly Block[]): Paragraph[] {
  return blocks.flatMap((block) => {
    if (block.kind === "paragraph") return [block];
    if (block.kind === "table") return block.rows.flatMap((row) => row.cells.flatMap((cell) => [...cell.paragraphs]));
    return [];
  });
}
