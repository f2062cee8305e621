// Builds and packs the whole document set of a large contract, as a split export does, and reports the median.
import { Packer } from "docx";
import { defaultSettings } from "../ui/model";
import { createDocxDocument } from "../ui/documents/word/document";
import { documentSet, fixtureSignatures, fullContract } from "../ui/documents/fixtures";

async function buildSetOnce(): Promise<number> {
  const contract = fullContract(30);
  const start = performance.now();
  const settings = { ...defaultSettings, showPageNumbers: true };
  let bytes = 0;
  for (const doc of documentSet(contract, settings, fixtureSignatures, { includeSignatures: true })) {
    bytes += (await Packer.toBase64String(createDocxDocument(doc.blocks, settings))).length;
  }
  const elapsed = performance.now() - start;
  if (bytes === 0) throw new Error("nothing packed");
  return elapsed;
}

export async function run(warmups = 3, runs = 15): Promise<void> {
  for (let i = 0; i < warmups; i++) await buildSetOnce();
  const times: number[] = [];
  for (let i = 0; i < runs; i++) times.push(await buildSetOnce());
  times.sort((a, b) => a - b);
  const median = runs % 2 ? times[(runs - 1) / 2] : (times[runs / 2 - 1] + times[runs / 2]) / 2;
  console.log(
    `docx: full set (30 item rows, 10 documents) built and packed to Base64: median ${median.toFixed(1)} ms ` +
      `(min ${times[0].toFixed(1)}, max ${times[runs - 1].toFixed(1)}, ${runs} runs)`,
  );
}
