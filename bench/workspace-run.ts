// Writes the workspaces of the large-workspace benchmark from the project's own fixtures: the default workspace with
// the fixture signatures and N contracts made from the full fixture contract with 30 item rows, each its own record
// (id, numbers, subject and row ids of its own), as the program stores them (indented JSON).
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { defaultWorkspace, type Contract, type Workspace } from "../ui/model";
import { fixtureSignatures, fullContract } from "../ui/test/documents/fixtures";

export function benchWorkspace(contracts: number): Workspace {
  const base = fullContract(30);
  return {
    ...defaultWorkspace(),
    signatures: fixtureSignatures,
    contracts: Array.from({ length: contracts }, (_, i): Contract => ({
      ...base,
      id: `bench_contract_${i + 1}`,
      contractNumber: `${i + 1}/2025/HĐKT`,
      subjectName: `${base.subjectName} – gói ${i + 1}`,
      items: base.items.map((item) => ({ ...item, id: `${item.id}_${i + 1}` })),
    })),
  };
}

/** Writes workspace-N.json into `dir` for each N of the comma-separated `counts`. */
export function run(dir: string, counts = "1,200,1000"): void {
  mkdirSync(dir, { recursive: true });
  for (const n of counts.split(",").map(Number)) {
    writeFileSync(join(dir, `workspace-${n}.json`), JSON.stringify(benchWorkspace(n), null, 2));
  }
}
