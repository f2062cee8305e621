// The walk's twin check on written files: the sheets the program's page showed for each document kind (their
// HTML, as the page reported it) against the Word files of that kind in an exported split folder, compared in
// the twin test's lines. Prints one line "TWIN {json}" per kind:
//   {kind, files, previewLines, wordLines, difference: null | {at, preview, word}}
//   node bench/docx.mjs tests/e2e/walk/twin-compare.ts SHEETS.json SPLIT_DIR
import { readdirSync, readFileSync } from "node:fs";
import { basename, join } from "node:path";
import type { DocKind } from "../../../ui/calc";
import { splitFilePrefix } from "../../../ui/documents/export";
import { docxLines, firstDifference, markupLines, normaliseLines } from "../../../ui/test/documents/twinLines";

function filesUnder(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? filesUnder(join(dir, e.name)) : e.name.endsWith(".docx") ? [join(dir, e.name)] : [],
  );
}

/** The files of one kind in the order of their sheets: one file, or one per competitive quotation by number. */
export function kindFiles(all: readonly string[], kind: DocKind): string[] {
  const prefix = splitFilePrefix[kind] + "_";
  const mine = all.filter((f) => basename(f).startsWith(prefix));
  if (kind !== "quotes_competitive") return mine;
  const order = (f: string) => Number(basename(f).slice(prefix.length).split("_")[0]);
  return [...mine].sort((a, b) => order(a) - order(b));
}

export async function run(sheetsPath: string, splitDir: string): Promise<void> {
  const sheets = JSON.parse(readFileSync(sheetsPath, "utf-8")) as Record<string, string[]>;
  const all = filesUnder(splitDir);
  for (const [kind, html] of Object.entries(sheets)) {
    const files = kindFiles(all, kind as DocKind);
    const preview = normaliseLines(html.flatMap(markupLines));
    const word = normaliseLines(files.flatMap((f) => docxLines(readFileSync(f).toString("base64"))));
    const difference = firstDifference(preview, word);
    const line = { kind, files: files.map((f) => basename(f)), previewLines: preview.length, wordLines: word.length, difference };
    console.log("TWIN " + JSON.stringify(line));
  }
}
