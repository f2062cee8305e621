// Preview rendering of the mini-markup. Text goes in as React text children only, so
// whatever the markup holds is shown literally and never becomes an element.

import { Fragment, type ReactNode } from "react";
import type { RichSegment } from "../../calc";
import { richLinesOf } from "../memo";

/** Segments as inline content: underline innermost, then italics, bold outermost. */
export function renderRichSegments(segments: readonly RichSegment[]): ReactNode {
  return segments.map((segment, index) => {
    let node: ReactNode = segment.text;
    if (segment.underline) node = <u>{node}</u>;
    if (segment.italics) node = <em>{node}</em>;
    if (segment.bold) node = <strong>{node}</strong>;
    return <Fragment key={index}>{node}</Fragment>;
  });
}

/** One block per line of the markup (a no-break space keeps an empty line's height); nothing for an empty text. */
export function renderRichBlock(markup: string | null | undefined): ReactNode {
  const lines = richLinesOf(markup);
  if (lines.length === 0) return null;
  return lines.map((line, index) => <div key={index}>{line.length ? renderRichSegments(line) : "\u00a0"}</div>);
}
