// The document-building kit: fixed typography, the measures derived from the settings and the factories of
// runs, paragraphs, cells and signature cells that every builder uses. One kit per document build and target; it
// keeps no state and makes plain tree nodes.
import { signatureWidthMm } from "../calc";
import { pictureOf, withPageLayout, type AppSettings, type SignatureImage } from "../model";
import { imageRunOf, richLinesOf } from "./memo";
import { richSegmentsToRuns } from "./richRuns";
import { xmlSafeSegments, xmlSafeText } from "./text";
import {
  byTarget,
  ptToTwips,
  type Align,
  type CellMargins,
  type DocTarget,
  type ImageRun,
  type Paragraph,
  type Run,
  type SheetParagraph,
  type TableCell,
  type TextRun,
} from "./tree";

export type { Align, Run } from "./tree";

export const docFont = "Times New Roman";
export const firstLineIndentTwips = 709;

/** Points to half-points, halves rounded up. */
export function ptToHalfPoints(pt: number): number {
  return Math.floor(pt * 2 + 0.5);
}

/** A line-spacing factor to 240ths of a line. */
export function lineSpacingToLine(factor: number): number {
  return Math.round(240 * factor);
}

/** Millimetres to twips, truncated as the writer does. */
export function mmToTwips(mm: number): number {
  return Math.floor((mm / 25.4) * 1440);
}

export interface RunOptions {
  bold?: boolean;
  italics?: boolean;
  underline?: boolean;
  size?: number;
}

/**
 * Spacing on the sheet: the Word file's twips do not apply there; a paragraph has no room above or below unless
 * these points say so.
 */
export interface SheetSpacing {
  sheetBefore?: number;
  sheetAfter?: number;
  /** How the sheet draws the paragraph beyond its runs (ignored in the Word file). */
  sheet?: SheetParagraph;
}

export interface ParaOptions extends RunOptions, SheetSpacing {
  align?: Align;
  keepNext?: boolean;
  before?: number;
  after?: number;
  indentLeft?: number;
  firstLine?: number;
}

export interface RichParaOptions extends SheetSpacing {
  size?: number;
  before?: number;
  after?: number;
  align?: Align;
  firstLine?: number;
  indentLeft?: number;
  defaultBold?: boolean;
  defaultItalics?: boolean;
}

export interface CellOptions {
  columnSpan?: number;
  widthTwips?: number;
  verticalAlign?: "top" | "center";
  noBorders?: boolean;
  tightPadding?: boolean;
}

export interface DocKit {
  /** The settings and the target the kit was made for. */
  settings: AppSettings;
  target: DocTarget;
  baseSize: number;
  tableSize: number;
  spacingLine: number;
  contentWidthTwips: number;
  /** Names everything a paragraph or cell of this kit is made from beyond its own content (for kept blocks). */
  measureKey: string;
  run(text: string, options?: RunOptions): TextRun;
  para(content: string | readonly Run[], options?: ParaOptions): Paragraph;
  richParas(markup: string | null | undefined, options?: RichParaOptions): Paragraph[];
  quocHieu(): Paragraph[];
  makeCell(paragraphs: readonly Paragraph[], options?: CellOptions): TableCell;
  sigCellParagraphs(
    title: string,
    name: string | null | undefined,
    includeSignatures: boolean,
    signature?: SignatureImage,
    stamp?: SignatureImage,
    compact?: boolean,
  ): Paragraph[];
}

interface ParagraphLayout {
  align?: Align;
  keepNext?: boolean;
  before: number;
  after: number;
  /** Line spacing in 240ths; left out when undefined. With `atLeast`, the line's least height in twips. */
  line?: number;
  atLeast?: boolean;
  indentLeft?: number;
  firstLine?: number;
  /**
   * Size of the paragraph mark when it differs from the document's default size (the body size), so that an
   * empty paragraph keeps the height of its text.
   */
  markSize?: number;
  sheet?: SheetParagraph;
}

/** A paragraph of the given runs; the runs are its own from here on (callers hand over a list they made). */
function makeParagraph(runs: readonly Run[], layout: ParagraphLayout): Paragraph {
  const indentLeft = layout.indentLeft ?? 0;
  const firstLine = layout.firstLine ?? 0;
  const p: { -readonly [K in keyof Paragraph]: Paragraph[K] } = {
    kind: "paragraph",
    runs,
    spacing:
      layout.line === undefined
        ? { before: layout.before, after: layout.after }
        : layout.atLeast
          ? { before: layout.before, after: layout.after, line: layout.line, atLeast: true }
          : { before: layout.before, after: layout.after, line: layout.line },
  };
  if (layout.align) p.align = layout.align;
  if (layout.keepNext) p.keepNext = true;
  if (indentLeft !== 0 || firstLine !== 0) p.indent = { left: indentLeft, firstLine };
  if (layout.markSize !== undefined) p.markSize = layout.markSize;
  if (layout.sheet) p.sheet = layout.sheet;
  return p;
}

/**
 * A centred paragraph of inline images. It sets no line spacing: a proportional line spacing would cut the
 * images off in some word processors.
 */
export function imageParagraph(
  images: readonly ImageRun[],
  o: { before: number; after: number; keepNext?: boolean },
): Paragraph {
  return makeParagraph(images.slice(), { align: "center", before: o.before, after: o.after, keepNext: o.keepNext });
}

/** Twips per pixel at 96 pixels per inch. */
const twipsPerPixel = 15;

/**
 * The least height of the line that holds a signer's pictures: the tallest picture the cell takes (the stamp's
 * limit) and room below it for the descent of the body text, a third of its size and a little more.
 */
export function signingSpaceTwips(compact: boolean, bodySizeHalfPoints: number): number {
  return (compact ? 72 : 90) * twipsPerPixel + Math.ceil(bodySizeHalfPoints * 3.5);
}

/** The options of a call that gives none; never written to. */
const noOptions: Readonly<ParaOptions & RichParaOptions & CellOptions> = Object.freeze({});

export const cellMargins = {
  tight: { top: 20, bottom: 20, left: 10, right: 10 },
  borderless: { top: 40, bottom: 40, left: 40, right: 40 },
  ruled: { top: 60, bottom: 60, left: 90, right: 90 },
} satisfies Record<string, CellMargins>;

/**
 * The size of table text in half-points: half a point below the body, at least 12 pt, in the Word file; on the
 * sheet every size is relative to the sheet's own, and table text is 0.94 of it.
 */
export function tableSizeFor(stored: AppSettings, target: DocTarget): number {
  const settings = withPageLayout(stored);
  return byTarget(target, {
    word: ptToHalfPoints(Math.max(12, settings.fontSizePt - 0.5)),
    preview: ptToHalfPoints(settings.fontSizePt) * 0.94,
  });
}

export function createDocKit(stored: AppSettings, target: DocTarget = "word"): DocKit {
  const settings = withPageLayout(stored);
  const baseSize = ptToHalfPoints(settings.fontSizePt);
  const tableSize = tableSizeFor(settings, target);
  const preview = target === "preview";
  /** The spacing of a paragraph for the target: twips in the Word file, the sheet's points on the sheet. */
  const beforeOf = (o: SheetSpacing & { before?: number }, word: number) =>
    preview ? ptToTwips(o.sheetBefore ?? 0) : (o.before ?? word);
  const afterOf = (o: SheetSpacing & { after?: number }, word: number) => (preview ? ptToTwips(o.sheetAfter ?? 0) : (o.after ?? word));
  const spacingLine = lineSpacingToLine(settings.lineSpacing);
  const contentWidthTwips = mmToTwips(210 - settings.marginLeftMm - settings.marginRightMm);

  const mark = (size: number) => (size === baseSize ? undefined : size);

  const run = (text: string, o: RunOptions = noOptions): TextRun => {
    const r: { -readonly [K in keyof TextRun]: TextRun[K] } = { kind: "text", text: xmlSafeText(text), size: o.size ?? baseSize };
    if (o.bold !== undefined) r.bold = o.bold;
    if (o.italics !== undefined) r.italics = o.italics;
    if (o.underline) r.underline = true;
    return r;
  };

  // A text that stored data lacks prints as an empty paragraph: a missing text never stops a build.
  const para = (content: string | readonly Run[], o: ParaOptions = noOptions): Paragraph =>
    makeParagraph(typeof content === "string" || content == null ? [run(content ?? "", o)] : content.slice(), {
      align: o.align ?? "left",
      keepNext: o.keepNext,
      before: beforeOf(o, 40),
      after: afterOf(o, 40),
      line: spacingLine,
      indentLeft: o.indentLeft,
      firstLine: o.firstLine,
      markSize: mark(o.size ?? baseSize),
      sheet: o.sheet,
    });

  const richParas = (markup: string | null | undefined, o: RichParaOptions = noOptions): Paragraph[] => {
    const size = o.size ?? baseSize;
    const lines = richLinesOf(markup);
    if (lines.length === 0) {
      return [makeParagraph([], { before: beforeOf(o, 15), after: afterOf(o, 15), line: spacingLine, markSize: mark(size) })];
    }
    const runOptions = { size, defaultBold: o.defaultBold, defaultItalics: o.defaultItalics };
    const before = beforeOf(o, 20);
    const after = afterOf(o, 20);
    return lines.map((line) =>
      makeParagraph(
        richSegmentsToRuns(xmlSafeSegments(line), runOptions),
        {
          align: o.align,
          before,
          after,
          line: spacingLine,
          indentLeft: o.indentLeft,
          firstLine: o.firstLine,
          markSize: mark(size),
          sheet: o.sheet,
        },
      ),
    );
  };

  const quocHieu = (): Paragraph[] => [
    para("CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM", {
      align: "center",
      bold: true,
      before: 0,
      after: 20,
      sheetAfter: 1,
      keepNext: true,
      sheet: { letterSpacingPx: 0.2 },
    }),
    para("Độc lập - Tự do - Hạnh phúc", {
      align: "center",
      bold: true,
      underline: true,
      before: 0,
      after: 80,
      sheetAfter: 8,
      keepNext: true,
      sheet: { ruledUnderline: true },
    }),
  ];

  const makeCell = (paragraphs: readonly Paragraph[], o: CellOptions = noOptions): TableCell => {
    const cell: { -readonly [K in keyof TableCell]: TableCell[K] } = {
      paragraphs: paragraphs.length > 0 ? paragraphs.slice() : [para("", { size: tableSize })],
      verticalAlign: o.verticalAlign === "center" ? "center" : "top",
      margins: o.tightPadding ? cellMargins.tight : o.noBorders ? cellMargins.borderless : cellMargins.ruled,
    };
    if (o.columnSpan !== undefined) cell.columnSpan = o.columnSpan;
    if (o.widthTwips !== undefined) cell.width = o.widthTwips;
    if (o.noBorders) cell.noBorders = true;
    return cell;
  };

  const sigCellParagraphs: DocKit["sigCellParagraphs"] = (
    title,
    name,
    includeSignatures,
    signature,
    stamp,
    compact = false,
  ) => {
    // The sheet's five-signer row is set at 0.82 of the sheet's size.
    const size = compact ? byTarget(target, { word: 22, preview: baseSize * 0.82 }) : baseSize;
    const factor = compact ? 2.4 : 3.2;
    const out = [para(title, { align: "center", bold: true, size, before: 40, after: 40, keepNext: true })];
    const images: ImageRun[] = [];
    if (includeSignatures) {
      const wanted: [SignatureImage | undefined, number][] = [
        [stamp, compact ? 72 : 90],
        [signature, compact ? 68 : 86],
      ];
      for (const [image, maxHeight] of wanted) {
        if (!image) continue;
        const r = imageRunOf(pictureOf(image), Math.round(signatureWidthMm(image.widthMm) * factor), maxHeight, target);
        if (r) images.push(r);
      }
    }
    // The signing space is as high as the tallest picture a cell takes, pictures in it or not, so that the names
    // of one row start at the same height whichever signers have pictures.
    const box = makeParagraph(images.length > 0 ? images : [run("")], {
      align: "center",
      keepNext: true,
      before: 40,
      after: 40,
      line: signingSpaceTwips(compact, baseSize),
      atLeast: true,
    });
    out.push({ ...box, signatureBox: { shown: includeSignatures, signature, stamp, compact } });
    out.push(para(name ?? "", { align: "center", bold: true, size, before: 40, after: 40 }));
    return out;
  };

  return {
    settings,
    target,
    baseSize,
    tableSize,
    spacingLine,
    contentWidthTwips,
    measureKey: `${target}|${baseSize}|${tableSize}|${spacingLine}|${contentWidthTwips}`,
    run,
    para,
    richParas,
    quocHieu,
    makeCell,
    sigCellParagraphs,
  };
}
