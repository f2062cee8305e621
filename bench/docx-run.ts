// Builds and packs the whole document set of a large contract, as a split export does, once through the docx
// package and once through the project's own Word writer, at 30, 200 and 1,000 item rows; prints the medians and
// their ratio per size. Then the merged file of the 1,000-row set: how long the page is held at most between two of
// the exporter's pauses.
//   run()                      the figures
//   run("--table")             the same, and each median as a line "table<TAB>key<TAB>ms<TAB>runs" for bench/table.sh
//   run("--write", ROWS, DIR)  only writes the set of ROWS item rows into DIR as Word files, one per document
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Packer } from "docx";
import { documentKinds } from "../ui/calc";
import { exportMergedDocx } from "../ui/documents/export";
import { defaultSettings, type AppSettings, type Contract } from "../ui/model";
import { createDocxDocument } from "../ui/documents/word/document";
import { docxBase64 } from "../ui/documents/word";
import { documentSet, fixtureSignatures, fullContract } from "../ui/test/documents/fixtures";

type Pack = (blocks: Parameters<typeof docxBase64>[0], settings: AppSettings) => Promise<string> | string;

const packers: Record<"docx" | "writer", Pack> = {
  docx: (blocks, settings) => Packer.toBase64String(createDocxDocument(blocks, settings)),
  writer: docxBase64,
};

async function buildSetOnce(rows: number, pack: Pack): Promise<number> {
  const contract = fullContract(rows);
  const start = performance.now();
  const { settings, docs } = setOf(contract);
  let bytes = 0;
  for (const doc of docs) {
    bytes += (await pack(doc.blocks, settings)).length;
  }
  const elapsed = performance.now() - start;
  if (bytes === 0) throw new Error("nothing packed");
  return elapsed;
}

function setOf(contract: Contract) {
  const settings = { ...defaultSettings, showPageNumbers: true };
  return { settings, docs: documentSet(contract, settings, fixtureSignatures, { includeSignatures: true }) };
}

function writeSet(rows: number, dir: string): void {
  const { settings, docs } = setOf(fullContract(rows));
  mkdirSync(dir, { recursive: true });
  docs.forEach((doc, i) => {
    const name = `${String(i + 1).padStart(2, "0")}_${doc.name}.docx`;
    writeFileSync(join(dir, name), Buffer.from(docxBase64(doc.blocks, settings), "base64"));
  });
}

async function median(rows: number, pack: Pack, warmups: number, runs: number): Promise<number> {
  for (let i = 0; i < warmups; i++) await buildSetOnce(rows, pack);
  const times: number[] = [];
  for (let i = 0; i < runs; i++) times.push(await buildSetOnce(rows, pack));
  times.sort((a, b) => a - b);
  return runs % 2 ? times[(runs - 1) / 2] : (times[runs / 2 - 1] + times[runs / 2]) / 2;
}

export async function run(...args: string[]): Promise<void> {
  if (args[0] === "--write") {
    writeSet(Number(args[1]), args[2]);
    return;
  }
  const table = args.includes("--table");
  const plan: [rows: number, warmups: number, runs: number][] = [
    [30, 3, 11],
    [200, 2, 7],
    [1000, 1, 3],
  ];
  for (const [rows, warmups, runs] of plan) {
    const docx = await median(rows, packers.docx, warmups, runs);
    const writer = await median(rows, packers.writer, warmups + 2, runs + 4);
    console.log(
      `docx: full set (${rows} item rows, 10 documents) built and packed to Base64, median: ` +
        `docx package ${docx.toFixed(1)} ms, own writer ${writer.toFixed(1)} ms (${(writer / rows).toFixed(3)} ms per row), ` +
        `ratio ${(docx / writer).toFixed(1)}`,
    );
    if (table) {
      console.log(`table\tdocx.${rows}.program\t${writer.toFixed(1)}\t${runs + 4}`);
      console.log(`table\tdocx.${rows}.baseline\t${docx.toFixed(1)}\t${runs}`);
    }
  }
  await longestHold(1000, 5);
}

/** The longest stretch the merged export of a large set runs without giving the page a chance to draw. */
export async function longestHold(rows: number, runs: number): Promise<void> {
  const contract = fullContract(rows);
  const settings = { ...defaultSettings, showPageNumbers: true };
  const kinds = documentKinds.map((k) => k.kind);
  const holds: number[] = [];
  const totals: number[] = [];
  for (let i = 0; i < runs; i++) {
    let longest = 0;
    let last = performance.now();
    const start = last;
    const pace = async () => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
    };
    await exportMergedDocx(contract, settings, fixtureSignatures, kinds, { includeSignatures: true }, pace);
    const end = performance.now();
    holds.push(Math.max(longest, end - last));
    totals.push(end - start);
  }
  holds.sort((a, b) => a - b);
  totals.sort((a, b) => a - b);
  const mid = (runs - 1) >> 1;
  console.log(
    `docx: merged file of the full set (${rows} item rows), median: ${totals[mid].toFixed(1)} ms in all, ` +
      `the page held at most ${holds[mid].toFixed(1)} ms at a time`,
  );
}
