// Column widths that hold their figures whole. A table cell breaks a word that is wider than the cell inside the
// word, so a narrow column prints "18.500.00" with a lone "0" below it. Each column other than the one that holds
// the running text is widened to its longest unbreakable text, measured with the advance widths of the document
// face, and the room is taken from the running-text column; the table keeps its width.
import { encodedWidths, metricRanges, unitsPerEm } from "./fontMetrics";
import { cellMargins, tableSizeFor, type DocKit } from "./kit";
import type { AppSettings } from "../model";

/** The advance widths of each range, read from the committed table once. */
export function decodeWidths(encoded: readonly string[]): number[][] {
  return encoded.map((range) => Array.from({ length: range.length / 3 }, (_, i) => Number.parseInt(range.slice(3 * i, 3 * i + 3), 36)));
}

const serifWidths = { regular: decodeWidths(encodedWidths.regular), bold: decodeWidths(encodedWidths.bold) };

/** Width of a character the table does not know, in ems: as wide as the widest letter of the face, so never too narrow. */
const unknownEm = 1;

function advanceEm(code: number, bold: boolean): number {
  const faces = bold ? serifWidths.bold : serifWidths.regular;
  for (let r = 0; r < metricRanges.length; r++) {
    const [first, last] = metricRanges[r];
    if (code < first || code > last) continue;
    const units = faces[r][code - first];
    // A code point the face has no glyph for is drawn from another face.
    return units === 0 && (code < 0x300 || code > 0x36f) ? unknownEm : units / unitsPerEm;
  }
  return unknownEm;
}

/** The advance width of a text in ems of the document face (Liberation Serif, the metric twin of Times New Roman). */
export function textWidthEm(text: string, bold = false): number {
  let em = 0;
  for (const ch of text.normalize("NFC")) em += advanceEm(ch.codePointAt(0)!, bold);
  return em;
}

/** The words of a text: what a line never breaks inside. */
export function unbreakableParts(text: string): string[] {
  return text.split(/\s+/u).filter((part) => part !== "");
}

/** The widest word of a text that holds a digit and the widest other word, in ems. */
interface WidestParts {
  readonly figure: number;
  readonly word: number;
}

/** Per weight, the widest parts of the texts met so far: a table's figures repeat from one build to the next. */
const widestCache = [new Map<string, WidestParts>(), new Map<string, WidestParts>()];

function widestParts(text: string, bold: boolean): WidestParts {
  const cache = widestCache[bold ? 1 : 0];
  const known = cache.get(text);
  if (known) return known;
  let figure = 0;
  let word = 0;
  for (const part of unbreakableParts(text)) {
    const em = textWidthEm(part, bold);
    if (/\p{Nd}/u.test(part)) figure = Math.max(figure, em);
    else word = Math.max(word, em);
  }
  if (cache.size >= 20_000) cache.clear();
  const out = { figure, word };
  cache.set(text, out);
  return out;
}

/** Vertical rule between two cells of a ruled table: half a point in the Word file, one pixel on the sheet. */
const ruleTwips = 15;
/** The sheet's own inner spacing of a ruled cell on either side (5 pt, sheet.css). */
const sheetCellPaddingTwips = 100;

/**
 * Room a ruled cell takes beside its text: the larger of the Word file's cell margins and the sheet's inner
 * spacing, and the rule between cells, so that one width serves both.
 */
export const cellRoomTwips =
  Math.max(cellMargins.ruled.left + cellMargins.ruled.right, 2 * sheetCellPaddingTwips) + ruleTwips;

/**
 * Size in half-points at which widths are worked out for a kit: the larger of the Word file's table text and the
 * sheet's (0.94 of its font), so that both get the same widths; a cell set at another size is scaled along.
 */
function fittingSize(settings: AppSettings): number {
  return Math.max(tableSizeFor(settings, "word"), tableSizeFor(settings, "preview"));
}

/** A text a column's cells hold, with its weight and, when not the table's, its size in half-points of the kit. */
export interface CellText {
  readonly text: string;
  readonly bold?: boolean;
  readonly size?: number;
}

/** What a column holds: its heading (bold, at the table's size unless told) and the texts of its cells. */
export interface ColumnTexts {
  readonly heading?: string;
  readonly headingSize?: number;
  readonly cells: Iterable<CellText>;
}

/**
 * Extra room on top of the measured width: word processors place glyphs on their own grid and may round each
 * advance up; two hundredths of the text and one point more cover it.
 */
const slack = (twips: number) => twips * 0.02 + 20;

/** Twips a text needs to stand on one line in a cell, with the room the cell takes beside it (a ruled cell's by default). */
export function neededTwips(em: number, sizeHalfPoints: number, roomTwips = cellRoomTwips): number {
  const text = em * sizeHalfPoints * 10;
  return Math.ceil(text + slack(text) + roomTwips);
}

/**
 * Twips a cell needs to hold texts at the given size: each whole on one line (`whole`), or only each word whole (the
 * text may wrap between words). `roomTwips` is what the cell takes beside its text.
 */
export function cellTwips(texts: readonly CellText[], sizeHalfPoints: number, roomTwips: number, whole: boolean): number {
  let need = 0;
  for (const { text, bold = false } of texts) {
    const parts = whole ? [text] : unbreakableParts(text);
    for (const part of parts) need = Math.max(need, neededTwips(textWidthEm(part, bold), sizeHalfPoints, roomTwips));
  }
  return need;
}

/** The running-text column never becomes narrower than this share of the table. */
const flexFloorShare = 0.15;

/**
 * The widths of a table's columns widened to their texts, the room taken from the column `flex`.
 *
 * Headings' words and every part of a cell text that holds a digit (figures, dates, numbers) come first; other
 * words (units, notes) get what room is left. A column already wide enough keeps its width, so a table whose
 * texts fit keeps the given widths exactly. The `flex` column keeps at least 15 % of the table (given less, it
 * gets that much from the others); when the texts need more than that leaves, every widening is cut in proportion.
 */
export function fitColumns(
  kit: DocKit,
  widths: readonly number[],
  flex: number,
  columns: readonly (ColumnTexts | undefined)[],
): number[] {
  const size = fittingSize(kit.settings);
  const scale = size / kit.tableSize;
  const firm = widths.map(() => 0);
  const loose = widths.map(() => 0);
  const sizeOf = (own: number | undefined) => (own === undefined ? size : own * scale);
  const needOf = (em: number, at: number) => (em > 0 ? neededTwips(em, at) : 0);
  columns.forEach((column, i) => {
    if (!column || i === flex) return;
    const heading = widestParts(column.heading ?? "", true);
    firm[i] = needOf(Math.max(heading.figure, heading.word), sizeOf(column.headingSize));
    for (const cell of column.cells) {
      if (cell.text === "") continue;
      const at = sizeOf(cell.size);
      const parts = widestParts(cell.text, cell.bold === true);
      firm[i] = Math.max(firm[i], needOf(parts.figure, at));
      loose[i] = Math.max(loose[i], needOf(parts.word, at));
    }
  });

  const total = widths.reduce((sum, w) => sum + w, 0);
  const floor = Math.ceil(total * flexFloorShare);
  const out = widths.slice();
  // A running-text column given less than its floor gets it from the others, each giving in proportion to its width.
  if (out[flex] < floor) {
    const keep = (total - floor) / (total - out[flex]);
    for (let i = 0; i < out.length; i++) if (i !== flex) out[i] = Math.floor(out[i] * keep);
    out[flex] = total - out.reduce((sum, w, i) => (i === flex ? sum : sum + w), 0);
  }
  let room = Math.max(0, out[flex] - floor);
  for (const needs of [firm, loose]) {
    const extra = out.map((w, i) => (i === flex ? 0 : Math.max(0, needs[i] - w)));
    const wanted = extra.reduce((sum, x) => sum + x, 0);
    if (wanted === 0) continue;
    const share = Math.min(1, room / wanted);
    for (let i = 0; i < out.length; i++) out[i] += Math.floor(extra[i] * share);
    room -= wanted * share;
  }
  out[flex] = total - out.reduce((sum, w, i) => (i === flex ? sum : sum + w), 0);
  return out;
}

/** Fitted widths per figure list (frozen, replaced on every change of the items) and table layout. */
const keptFits = new WeakMap<object, Map<string, number[]>>();

/**
 * The widths `fit` works out, once per owner and key: a table of a long item list is measured again only when its
 * figures or its layout change, not on every keystroke elsewhere in the contract. The key names everything besides
 * the owner that the widths depend on.
 */
export function keptFit(owner: object, key: string, fit: () => number[]): number[] {
  let fits = keptFits.get(owner);
  if (!fits) keptFits.set(owner, (fits = new Map()));
  let widths = fits.get(key);
  if (!widths) fits.set(key, (widths = fit()));
  return widths;
}
