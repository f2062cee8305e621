// The ZIP container of a Word file. Every member's local header already carries its method, CRC and sizes, the
// same as the central directory repeats them, and no member has a trailing data descriptor: word processors and
// archive tools that check the two headers against each other, or read the members front to back, take the file
// as it is. A member that is compressed while it is written is held until its last piece, and only then placed
// behind its header. Members are placed in the order they are finished.
import { Deflate, deflateSync } from "fflate";

const crcTable = (() => {
  const table = new Int32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c;
  }
  return table;
})();

/** The CRC-32 of ZIP members, carried on over pieces: pass the previous result to go on with the next piece. */
export function crc32(data: Uint8Array, previous = 0): number {
  let c = ~previous;
  for (let i = 0; i < data.length; i++) c = crcTable[(c ^ data[i]) & 0xff] ^ (c >>> 8);
  return ~c >>> 0;
}

/** 1 January 2000, 00:00, as MS-DOS time and date: every member carries it, so the same parts give the same bytes. */
const dosTime = 0;
const dosDate = ((2000 - 1980) << 9) | (1 << 5) | 1;
/** The version of the format a reader needs for deflated members. */
const versionNeeded = 20;
const methods = { stored: 0, deflated: 8 } as const;
/** Beyond these the format needs its 64-bit extension, which the documents never come near. */
const max32 = 0xffffffff;
const maxEntries = 0xffff;

interface Entry {
  name: Uint8Array;
  /** General-purpose flags: only "the name is UTF-8" when it is not plain ASCII. */
  flags: number;
  method: number;
  crc: number;
  compressedSize: number;
  size: number;
  offset: number;
}

/** A member being compressed as it is written. */
export interface StreamedMember {
  /** The next piece of the member's bytes; the last one has `final` set and places the member. */
  push(piece: Uint8Array, final: boolean): void;
}

const utf8 = new TextEncoder();

export class ZipBuilder {
  private readonly out: Uint8Array[] = [];
  private readonly entries: Entry[] = [];
  private offset = 0;
  private finished = false;

  /** A member kept as it is: pictures, which are compressed already. */
  stored(name: string, data: Uint8Array): void {
    this.place(name, methods.stored, crc32(data), data.length, [data]);
  }

  /** A member compressed in one go. */
  deflated(name: string, data: Uint8Array, level: Level): void {
    this.place(name, methods.deflated, crc32(data), data.length, [deflateSync(data, { level })]);
  }

  /** A member compressed piece by piece as it is written; it is placed when its last piece comes. */
  streamed(name: string, level: Level): StreamedMember {
    const compressed: Uint8Array[] = [];
    let crc = 0;
    let size = 0;
    let done = false;
    const deflate = new Deflate({ level }, (chunk) => compressed.push(chunk));
    return {
      push: (piece, final) => {
        if (done) throw new Error(`the member ${name} is finished`);
        crc = crc32(piece, crc);
        size += piece.length;
        deflate.push(piece, final);
        if (final) {
          done = true;
          this.place(name, methods.deflated, crc, size, compressed);
        }
      },
    };
  }

  /** The archive's bytes: the members, then the central directory. */
  finish(): Uint8Array {
    if (this.finished) throw new Error("the archive is finished");
    this.finished = true;
    const directoryStart = this.offset;
    for (const e of this.entries) {
      const header = new Uint8Array(46 + e.name.length);
      const v = new DataView(header.buffer);
      v.setUint32(0, 0x02014b50, true);
      v.setUint16(4, versionNeeded, true);
      v.setUint16(6, versionNeeded, true);
      v.setUint16(8, e.flags, true);
      v.setUint16(10, e.method, true);
      v.setUint16(12, dosTime, true);
      v.setUint16(14, dosDate, true);
      v.setUint32(16, e.crc, true);
      v.setUint32(20, e.compressedSize, true);
      v.setUint32(24, e.size, true);
      v.setUint16(28, e.name.length, true);
      // Extra field, comment, disk number, internal and external attributes: none.
      v.setUint32(42, e.offset, true);
      header.set(e.name, 46);
      this.write(header);
    }
    const end = new Uint8Array(22);
    const v = new DataView(end.buffer);
    v.setUint32(0, 0x06054b50, true);
    v.setUint16(8, this.entries.length, true);
    v.setUint16(10, this.entries.length, true);
    v.setUint32(12, this.offset - directoryStart, true);
    v.setUint32(16, directoryStart, true);
    this.write(end);
    if (this.offset > max32) throw new Error("the Word file is too large");
    const bytes = new Uint8Array(this.offset);
    let at = 0;
    for (const piece of this.out) {
      bytes.set(piece, at);
      at += piece.length;
    }
    this.out.length = 0;
    return bytes;
  }

  private place(name: string, method: number, crc: number, size: number, data: readonly Uint8Array[]): void {
    if (this.finished) throw new Error("the archive is finished");
    const compressedSize = data.reduce((sum, d) => sum + d.length, 0);
    if (size > max32 || compressedSize > max32 || this.offset > max32 || this.entries.length >= maxEntries) {
      throw new Error("the Word file is too large");
    }
    const encoded = utf8.encode(name);
    const flags = encoded.length === name.length ? 0 : 0x0800;
    const header = new Uint8Array(30 + encoded.length);
    const v = new DataView(header.buffer);
    v.setUint32(0, 0x04034b50, true);
    v.setUint16(4, versionNeeded, true);
    v.setUint16(6, flags, true);
    v.setUint16(8, method, true);
    v.setUint16(10, dosTime, true);
    v.setUint16(12, dosDate, true);
    v.setUint32(14, crc, true);
    v.setUint32(18, compressedSize, true);
    v.setUint32(22, size, true);
    v.setUint16(26, encoded.length, true);
    header.set(encoded, 30);
    this.entries.push({ name: encoded, flags, method, crc, compressedSize, size, offset: this.offset });
    this.write(header);
    for (const d of data) this.write(d);
  }

  private write(piece: Uint8Array): void {
    this.out.push(piece);
    this.offset += piece.length;
  }
}

type Level = 0 | 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | 9;
