// The DOCX side of the preview benchmark: the merged Word file of every offered kind of the same two contracts.
import { documentKindsFor } from "../ui/calc";
import { exportMergedDocx } from "../ui/documents";
import { defaultSettings } from "../ui/model";
import { largeContract, typicalContract } from "./preview-contracts";

async function median(make: () => Promise<unknown>, runs: number): Promise<number> {
  for (let i = 0; i < 3; i++) await make();
  const times: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    await make();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(runs / 2)];
}

export async function run(runs = "15"): Promise<void> {
  for (const [name, contract] of [
    ["typical new contract", typicalContract()],
    ["large contract (200 rows, 3 phases, 4 quotations)", largeContract()],
  ] as const) {
    const kinds = documentKindsFor(contract).map((k) => k.kind);
    const ms = await median(() => exportMergedDocx(contract, defaultSettings, [], kinds, { includeSignatures: false }), Number(runs));
    console.log(`preview: DOCX of the same set, ${name}: built and packed in ${ms.toFixed(1)} ms (median of ${runs})`);
  }
}
