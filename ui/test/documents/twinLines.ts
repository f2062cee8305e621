// The lines in which a preview sheet and a Word file of the same document are compared: one line per paragraph,
// in document order, after one normalisation. Used by the twin test (static markup of the preview against the
// packed Word file) and by the walk through the program (the live page's sheets against the exported files).
import { openDocx, paragraphTexts } from "./test-harness";

/** White space made one blank, every run of 8 or more dots one token, empty lines dropped. */
export function normaliseLines(lines: readonly string[]): string[] {
  return lines
    .map((line) =>
      line
        .replace(/\[image\]/g, "")
        .replace(/\.{8,}/g, "⟨dots⟩")
        .replace(/\s+/g, " ")
        .trim(),
    )
    .filter((line) => line !== "");
}

const entities: Record<string, string> = { amp: "&", lt: "<", gt: ">", quot: '"', "#39": "'", "#x27": "'", nbsp: "\u00a0" };

/** The text lines of markup (static or a live sheet's HTML): one per paragraph element, in document order. */
export function markupLines(html: string): string[] {
  return [...html.matchAll(/<p\b[^>]*>([\s\S]*?)<\/p>/g)].map((m) =>
    m[1]
      .replace(/<br\s*\/?>/g, "\n")
      .replace(/<[^>]+>/g, "")
      .replace(/&(#?\w+);/g, (all, name: string) => entities[name] ?? all),
  );
}

/** The paragraph texts of a Word file given as Base64; every XML part must be well-formed. */
export function docxLines(base64: string): string[] {
  return paragraphTexts(openDocx(base64));
}

export interface LineDifference {
  /** Index of the first line that differs (in the normalised lines). */
  at: number;
  preview: string[];
  word: string[];
}

/** The first place where the normalised lines differ, with a few lines of each side from there; null when equal. */
export function firstDifference(preview: readonly string[], word: readonly string[], context = 3): LineDifference | null {
  const length = Math.max(preview.length, word.length);
  for (let at = 0; at < length; at++) {
    if (preview[at] !== word[at]) {
      return { at, preview: preview.slice(at, at + context), word: word.slice(at, at + context) };
    }
  }
  return null;
}
