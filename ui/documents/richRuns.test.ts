import { inflateRawSync } from "node:zlib";
import { Document, Packer } from "docx";
import { parseRichLines } from "../calc";
import { richSegmentsToRuns } from "./richRuns";
import { renderParagraph } from "./word/render";

/** One member of a ZIP package, read from its local header. */
function zipMember(zip: Buffer, name: string): string {
  for (let at = 0; at + 30 <= zip.length && zip.readUInt32LE(at) === 0x04034b50; ) {
    const method = zip.readUInt16LE(at + 8);
    const size = zip.readUInt32LE(at + 18);
    const nameLength = zip.readUInt16LE(at + 26);
    const start = at + 30 + nameLength + zip.readUInt16LE(at + 28);
    const data = zip.subarray(start, start + size);
    if (zip.toString("utf8", at + 30, at + 30 + nameLength) === name) {
      return (method === 8 ? inflateRawSync(data) : data).toString("utf8");
    }
    at = start + size;
  }
  throw new Error("no member " + name);
}

describe("richSegmentsToRuns", () => {
  it("gives one empty run for an empty line", () => {
    expect(richSegmentsToRuns([], { size: 27, defaultBold: true })).toEqual([{ kind: "text", text: "", size: 27 }]);
  });

  it("sets bold and italics only when the segment or the default asks, underline when underlined", () => {
    const [line] = parseRichLines("a<b>b</b><i><u>c</u></i>");
    expect(richSegmentsToRuns(line, { size: 26 })).toEqual([
      { kind: "text", text: "a", size: 26 },
      { kind: "text", text: "b", size: 26, bold: true },
      { kind: "text", text: "c", size: 26, italics: true, underline: true },
    ]);
    expect(richSegmentsToRuns(line, { size: 26, defaultBold: true, defaultItalics: true })).toEqual([
      { kind: "text", text: "a", size: 26, bold: true, italics: true },
      { kind: "text", text: "b", size: 26, bold: true, italics: true },
      { kind: "text", text: "c", size: 26, bold: true, italics: true, underline: true },
    ]);
  });

  it("gives runs that the Word renderer packs with their formatting", async () => {
    const [line] = parseRichLines("x <b>đậm</b> <u>gạch</u> & <i>1 < 2</i>");
    const runs = richSegmentsToRuns(line, { size: 27 });
    expect(runs).toHaveLength(6);

    const paragraph = renderParagraph({ kind: "paragraph", runs, spacing: { before: 0, after: 0 } });
    const doc = new Document({ sections: [{ children: [paragraph] }] });
    const xml = zipMember(await Packer.toBuffer(doc), "word/document.xml");
    expect(xml).toContain("đậm");
    expect(xml).toContain("1 &lt; 2");
    expect(xml).toMatch(/<w:b\/>.*?đậm/s);
    expect(xml).toMatch(/<w:u w:val="single"\/>.*?gạch/s);
    expect(xml).toContain('w:ascii="Times New Roman"');
    expect(xml).toContain('<w:sz w:val="27"/>');
  });
});
