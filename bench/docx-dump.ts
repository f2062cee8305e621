// Writes the XML of every part (and the bytes of every other part) of the Word files of a few document sets to a
// folder, so that two versions of the builders can be compared with diff: the full, the empty and the factory
// contracts, merged and split, with and without signature images. Dates come from a fixed clock.
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { inflateRawSync } from "node:zlib";
import { documentKinds, type DocKind } from "../ui/calc";
import { defaultSettings, type Contract } from "../ui/model";
import { exportMergedDocx, exportSplitDocx } from "../ui/documents/export";
import { catalogueTypes, emptyContract, factoryContract, fixtureSignatures, fullContract } from "../ui/test/documents/fixtures";

function unzip(bytes: Buffer): Map<string, Buffer> {
  const eocd = bytes.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  const count = bytes.readUInt16LE(eocd + 10);
  let p = bytes.readUInt32LE(eocd + 16);
  const out = new Map<string, Buffer>();
  for (let i = 0; i < count; i++) {
    const method = bytes.readUInt16LE(p + 10);
    const size = bytes.readUInt32LE(p + 20);
    const nameLength = bytes.readUInt16LE(p + 28);
    const local = bytes.readUInt32LE(p + 42);
    const name = bytes.toString("utf8", p + 46, p + 46 + nameLength);
    p += 46 + nameLength + bytes.readUInt16LE(p + 30) + bytes.readUInt16LE(p + 32);
    const start = local + 30 + bytes.readUInt16LE(local + 26) + bytes.readUInt16LE(local + 28);
    const data = bytes.subarray(start, start + size);
    out.set(name, method === 8 ? inflateRawSync(data) : Buffer.from(data));
  }
  return out;
}

function writeFile(dir: string, fileName: string, base64: string): void {
  for (const [part, data] of unzip(Buffer.from(base64, "base64"))) {
    const path = join(dir, fileName, part);
    mkdirSync(dirname(path), { recursive: true });
    // One element per line, so that a diff points at the paragraph that changed.
    writeFileSync(path, /\.(xml|rels)$/.test(part) ? data.toString("utf8").replace(/></g, ">\n<") : data);
  }
}

export async function run(outDir: string): Promise<void> {
  const fixed = new Date(2025, 2, 5, 9, 0).getTime();
  const RealDate = Date;
  globalThis.Date = class extends RealDate {
    constructor(...args: unknown[]) {
      if (args.length === 0) super(fixed);
      else super(...(args as [number]));
    }
    static override now() {
      return fixed;
    }
  } as DateConstructor;
  try {
    const kinds: DocKind[] = documentKinds.map((k) => k.kind);
    const sets: [string, Contract][] = [
      ["full", fullContract()],
      ["empty", emptyContract()],
      ...catalogueTypes.map((type) => [`factory-${type}`, factoryContract(type)] as [string, Contract]),
    ];
    for (const settings of [defaultSettings, { ...defaultSettings, showPageNumbers: true }]) {
      for (const [name, contract] of sets) {
        for (const includeSignatures of [true, false]) {
          const dir = join(outDir, `${name}-${includeSignatures ? "sig" : "nosig"}${settings.showPageNumbers ? "-numbered" : ""}`);
          const merged = await exportMergedDocx(contract, settings, fixtureSignatures, kinds, { includeSignatures });
          writeFile(join(dir, "merged"), merged.fileName, merged.base64Data);
          for (const file of await exportSplitDocx(contract, settings, fixtureSignatures, kinds, { includeSignatures })) {
            writeFile(join(dir, "split"), file.fileName, file.base64Data);
          }
        }
      }
    }
  } finally {
    globalThis.Date = RealDate;
  }
  console.log(`docx-dump: written to ${outDir}`);
}
