// Mini-markup segments → DOCX text runs.

import { TextRun, UnderlineType, type IRunOptions } from "docx";
import type { RichSegment } from "./richText";

export interface RichRunOptions {
  /** Font name of every run. */
  font: string;
  /** Text size in half-points. */
  size: number;
  defaultBold?: boolean;
  defaultItalics?: boolean;
}

/**
 * The options of the runs of one line: one per segment (bold and italics set only when
 * the segment or the default asks, underline single), or one empty run for an empty line.
 */
export function richSegmentsToRunOptions(segments: readonly RichSegment[], options: RichRunOptions): IRunOptions[] {
  const { font, size } = options;
  if (segments.length === 0) return [{ text: "", font, size }];
  return segments.map((segment) => {
    const run: { -readonly [K in keyof IRunOptions]: IRunOptions[K] } = { text: segment.text, font, size };
    if (segment.bold || options.defaultBold) run.bold = true;
    if (segment.italics || options.defaultItalics) run.italics = true;
    if (segment.underline) run.underline = { type: UnderlineType.SINGLE };
    return run;
  });
}

/** DOCX text runs of one line of segments. */
export function richSegmentsToRuns(segments: readonly RichSegment[], options: RichRunOptions): TextRun[] {
  return richSegmentsToRunOptions(segments, options).map((run) => new TextRun(run));
}
