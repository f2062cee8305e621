import { Packer } from "docx";
import { defaultSettings } from "../ui/model";
import { createDocxDocument } from "../ui/docx/document";
import { documentSet, fixtureSignatures, fullContract } from "../ui/docx/fixtures";
export async function run() {
  const settings = { ...defaultSettings, showPageNumbers: true };
  for (let k = 0; k < 8; k++) {
    const c = fullContract(30);
    let t0 = performance.now();
    const set = documentSet(c, settings, fixtureSignatures, { includeSignatures: true });
    const tb = performance.now() - t0; t0 = performance.now();
    const docs = set.map((d) => createDocxDocument(d.blocks, settings));
    const td = performance.now() - t0; const per: number[] = [];
    for (const d of docs) { const t = performance.now(); await Packer.toBase64String(d); per.push(Math.round(performance.now() - t)); }
    console.log("build", tb.toFixed(0), "doc", td.toFixed(0), "pack", per.join(","));
  }
}
