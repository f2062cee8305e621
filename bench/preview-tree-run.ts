// The tree side of the preview: building the sheets' trees of every offered kind of the two benchmark contracts,
// with every item's text new (nothing kept from an earlier build), after a letter typed into one item's title, and
// after a letter typed into the subject (what the preview does on each keystroke). Run by bench/preview-tree.sh.
import { documentKindsFor } from "../ui/calc";
import { createDocContext, documentRecords } from "../ui/documents";
import { defaultSettings, type Contract } from "../ui/model";
import { largeContract, typicalContract } from "./preview-contracts";

function median(make: (i: number) => unknown, runs: number): number {
  for (let i = 0; i < 3; i++) make(i);
  const times: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    make(i);
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(runs / 2)];
}

function buildAll(contract: Contract): number {
  const ctx = createDocContext({ contract, settings: defaultSettings, signatures: [], target: "preview" });
  let blocks = 0;
  for (const { kind } of documentKindsFor(contract)) for (const record of documentRecords(ctx, kind)) blocks += record.length;
  return blocks;
}

export async function run(runs = "21"): Promise<void> {
  const n = Number(runs);
  for (const [name, contract] of [
    ["typical new contract", typicalContract()],
    ["large contract (200 rows, 3 phases, 4 quotations)", largeContract()],
  ] as const) {
    let round = 0;
    const cold = median(() => {
      round++;
      return buildAll({ ...contract, items: contract.items.map((item) => ({ ...item, title: `${item.title} ${round}` })) });
    }, n);
    const last = contract.items.length - 1;
    const oneItem = median(
      (i) => buildAll({ ...contract, items: contract.items.map((item, at) => (at === last ? { ...item, title: `${item.title} ${"x".repeat(i + 1)}` } : item)) }),
      n,
    );
    const subject = median((i) => buildAll({ ...contract, subjectName: `${contract.subjectName} ${"x".repeat(i + 1)}` }), n);
    console.log(
      `preview tree: ${name}, every kind: nothing kept ${cold.toFixed(1)} ms, a letter in one item ${oneItem.toFixed(1)} ms, ` +
        `a letter in the subject ${subject.toFixed(1)} ms (median of ${n}, Node)`,
    );
  }
}
