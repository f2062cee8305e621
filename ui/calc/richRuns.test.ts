import { inflateRawSync } from "node:zlib";
import { Document, Packer, Paragraph, TextRun } from "docx";
import { richSegmentsToRunOptions, richSegmentsToRuns } from "./richRuns";
import { parseRichLines } from "./richText";

const font = "Times New Roman";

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

describe("richSegmentsToRunOptions", () => {
  it("gives one empty run for an empty line", () => {
    expect(richSegmentsToRunOptions([], { font, size: 27, defaultBold: true })).toEqual([{ text: "", font, size: 27 }]);
  });

  it("sets bold and italics only when the segment or the default asks, underline single", () => {
    const [line] = parseRichLines("a<b>b</b><i><u>c</u></i>");
    expect(richSegmentsToRunOptions(line, { font, size: 26 })).toEqual([
      { text: "a", font, size: 26 },
      { text: "b", font, size: 26, bold: true },
      { text: "c", font, size: 26, italics: true, underline: { type: "single" } },
    ]);
    expect(richSegmentsToRunOptions(line, { font, size: 26, defaultBold: true, defaultItalics: true })).toEqual([
      { text: "a", font, size: 26, bold: true, italics: true },
      { text: "b", font, size: 26, bold: true, italics: true },
      { text: "c", font, size: 26, bold: true, italics: true, underline: { type: "single" } },
    ]);
  });
});

describe("richSegmentsToRuns", () => {
  it("writes text runs that a document packs with their formatting", async () => {
    const [line] = parseRichLines("x <b>đậm</b> <u>gạch</u> & <i>1 < 2</i>");
    const runs = richSegmentsToRuns(line, { font, size: 27 });
    expect(runs).toHaveLength(6);
    expect(runs.every((run) => run instanceof TextRun)).toBe(true);

    const doc = new Document({ sections: [{ children: [new Paragraph({ children: runs })] }] });
    const xml = zipMember(await Packer.toBuffer(doc), "word/document.xml");
    expect(xml).toContain("đậm");
    expect(xml).toContain("1 &lt; 2");
    expect(xml).toMatch(/<w:b\/>.*?đậm/s);
    expect(xml).toMatch(/<w:u w:val="single"\/>.*?gạch/s);
    expect(xml).toContain('w:ascii="Times New Roman"');
    expect(xml).toContain('<w:sz w:val="27"/>');
  });
});
