// The ZIP container of every Word file the exporters hand over, merged and split: each local header says what the
// central directory says of its member (flags, method, CRC, sizes, name), no member has a data descriptor, the
// members lie back to back, and each member's bytes match the CRC its headers give. Where 7-Zip is installed it
// tests the files as well.
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { inflateRawSync } from "node:zlib";
import { documentKinds, type DocKind } from "../../calc";
import { defaultSettings } from "../../model";
import { exportMergedDocx, exportSplitDocx } from "../export";
import { fixtureSignatures, fullContract } from "../../test/documents/fixtures";
import { crc32, ZipBuilder } from "./zip";

interface Header {
  flags: number;
  method: number;
  crc: number;
  compressedSize: number;
  size: number;
  name: string;
}

/** The fields a local header and a central directory entry share; the central entry's start at `at` + 2. */
function header(buf: Buffer, at: number, nameAt: number, nameLength: number): Header {
  return {
    flags: buf.readUInt16LE(at + 6),
    method: buf.readUInt16LE(at + 8),
    crc: buf.readUInt32LE(at + 14),
    compressedSize: buf.readUInt32LE(at + 18),
    size: buf.readUInt32LE(at + 22),
    name: buf.toString("utf8", nameAt, nameAt + nameLength),
  };
}

/** Every member as its central-directory entry and its local header give it; fails where the two disagree. */
function checkContainer(bytes: Uint8Array): string[] {
  const buf = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const eocd = buf.length - 22;
  expect(buf.readUInt32LE(eocd)).toBe(0x06054b50);
  const count = buf.readUInt16LE(eocd + 10);
  const directoryStart = buf.readUInt32LE(eocd + 16);
  expect(directoryStart + buf.readUInt32LE(eocd + 12)).toBe(eocd);
  const names: string[] = [];
  let p = directoryStart;
  let expectedOffset = 0;
  for (let i = 0; i < count; i++) {
    expect(buf.readUInt32LE(p)).toBe(0x02014b50);
    const nameLength = buf.readUInt16LE(p + 28);
    const central = header(buf, p + 2, p + 46, nameLength);
    const offset = buf.readUInt32LE(p + 42);
    p += 46 + nameLength + buf.readUInt16LE(p + 30) + buf.readUInt16LE(p + 32);

    // The members follow each other with nothing between them: no descriptor after any of them.
    expect(offset).toBe(expectedOffset);
    expect(buf.readUInt32LE(offset)).toBe(0x04034b50);
    const localNameLength = buf.readUInt16LE(offset + 26);
    const local = header(buf, offset, offset + 30, localNameLength);
    expect(local, central.name).toEqual(central);
    expect(local.flags & 0x0008, `${central.name} has a data descriptor`).toBe(0);
    expect([0, 8]).toContain(local.method);
    const start = offset + 30 + localNameLength + buf.readUInt16LE(offset + 28);
    const data = buf.subarray(start, start + local.compressedSize);
    const plain = local.method === 8 ? new Uint8Array(inflateRawSync(data)) : new Uint8Array(data);
    expect(plain.length, central.name).toBe(local.size);
    expect(crc32(plain), central.name).toBe(local.crc);
    expectedOffset = start + local.compressedSize;
    names.push(central.name);
  }
  expect(expectedOffset).toBe(directoryStart);
  return names;
}

const sevenZip = spawnSync("7z", ["i"], { encoding: "utf8" }).status === 0;

/** 7-Zip's own test of the files; null when it is not installed. */
function sevenZipTest(files: [string, Uint8Array][]): { status: number | null; output: string }[] | null {
  if (!sevenZip) return null;
  const dir = mkdtempSync(join(tmpdir(), "quenlar-zip-"));
  try {
    return files.map(([name, bytes]) => {
      const path = join(dir, name);
      writeFileSync(path, bytes);
      const result = spawnSync("7z", ["t", path], { encoding: "utf8" });
      return { status: result.status, output: `${result.stdout}${result.stderr}` };
    });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const allKinds: DocKind[] = documentKinds.map((k) => k.kind);
const options = { includeSignatures: true };
const settings = { ...defaultSettings, showPageNumbers: true };

describe("the ZIP container", () => {
  test("crc32 is the standard one, whole or in pieces", () => {
    const text = new TextEncoder().encode("123456789");
    expect(crc32(text)).toBe(0xcbf43926);
    expect(crc32(text.subarray(4), crc32(text.subarray(0, 4)))).toBe(0xcbf43926);
    expect(crc32(new Uint8Array(0))).toBe(0);
  });

  test("of the merged file and of every split file: headers agree, no descriptors, and 7-Zip finds no fault", async () => {
    const contract = fullContract(60);
    const merged = await exportMergedDocx(contract, settings, fixtureSignatures, allKinds, options, async () => {});
    const split = await exportSplitDocx(contract, settings, fixtureSignatures, allKinds, options, async () => {});
    const files: [string, Uint8Array][] = [merged, ...split].map((f) => [f.fileName, new Uint8Array(Buffer.from(f.base64Data, "base64"))]);
    expect(files.length).toBeGreaterThan(5);
    for (const [name, bytes] of files) {
      const members = checkContainer(bytes);
      expect(members[0], name).toBe("[Content_Types].xml");
      expect(members, name).toContain("word/document.xml");
      // The signatures are in every file that prints them: pictures are stored members too.
      if (name.startsWith("BoHoSo_")) expect(members.some((m) => m.startsWith("word/media/"))).toBe(true);
    }
    const tested = sevenZipTest(files);
    if (tested) {
      for (const { status, output } of tested) {
        expect(output).not.toMatch(/Headers Error|Warnings|ERROR/i);
        expect(output).toContain("Everything is Ok");
        expect(status).toBe(0);
      }
    }
  });

  test("a member streamed in many pieces is placed whole behind its header, in the order members are finished", () => {
    const zip = new ZipBuilder();
    zip.deflated("a.xml", new TextEncoder().encode("<a/>"), 6);
    const stream = zip.streamed("b.xml", 6);
    const pieces = Array.from({ length: 50 }, (_, i) => new TextEncoder().encode(`<p>${i} ${"x".repeat(i * 97)}</p>`));
    pieces.forEach((piece, i) => stream.push(piece, i === pieces.length - 1));
    zip.stored("c.png", new Uint8Array([1, 2, 3]));
    const bytes = zip.finish();
    expect(checkContainer(bytes)).toEqual(["a.xml", "b.xml", "c.png"]);
    expect(() => stream.push(new Uint8Array(1), true)).toThrow();
    expect(() => zip.finish()).toThrow();
  });
});
