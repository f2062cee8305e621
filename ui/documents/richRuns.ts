// Mini-markup segments → the tree's text runs.
import type { RichSegment } from "../calc";
import type { TextRun } from "./tree";

export interface RichRunOptions {
  /** Text size in half-points. */
  size: number;
  defaultBold?: boolean;
  defaultItalics?: boolean;
}

/**
 * The runs of one line: one per segment (bold and italics set only when the segment or the default asks,
 * underline when the segment is underlined), or one empty run for an empty line.
 */
export function richSegmentsToRuns(segments: readonly RichSegment[], options: RichRunOptions): TextRun[] {
  const { size } = options;
  if (segments.length === 0) return [{ kind: "text", text: "", size }];
  return segments.map((segment) => {
    const run: { -readonly [K in keyof TextRun]: TextRun[K] } = { kind: "text", text: segment.text, size };
    if (segment.bold || options.defaultBold) run.bold = true;
    if (segment.italics || options.defaultItalics) run.italics = true;
    if (segment.underline) run.underline = true;
    return run;
  });
}
