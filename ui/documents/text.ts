// Text that goes into a Word run must be a legal XML 1.0 character sequence: one stray control character or
// U+FFFE/U+FFFF makes Word and LibreOffice refuse the whole package. Tab and line ends are allowed and kept, and
// written as Word's own tab and line-break elements.
import type { RichSegment } from "../calc";

const xmlForbidden =
  /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

export function xmlSafeText(text: string | null | undefined): string {
  if (!text) return "";
  return text.replace(xmlForbidden, "");
}

/** Segments with every character that XML forbids removed; segments left empty are dropped. */
export function xmlSafeSegments(segments: readonly RichSegment[]): RichSegment[] {
  const out: RichSegment[] = [];
  for (const s of segments) {
    const text = xmlSafeText(s.text);
    if (text) out.push(text === s.text ? s : { ...s, text });
  }
  return out;
}

/** A tab, or a line end of any of the three kinds. */
const tabOrBreak = /\t|\r\n|\r|\n/;

export function hasTabOrBreak(text: string): boolean {
  return tabOrBreak.test(text);
}

/**
 * The pieces of a run's text as Word writes them and the sheet draws them: text, "\t" for a tab, "\n" for a line
 * break (of any kind). Text that holds neither is one piece, the common case.
 */
export function textPieces(text: string): string[] {
  if (!tabOrBreak.test(text)) return [text];
  const out: string[] = [];
  for (const piece of text.split(/(\t|\r\n|\r|\n)/)) {
    if (piece === "") continue;
    out.push(piece === "\r\n" || piece === "\r" ? "\n" : piece);
  }
  return out;
}
