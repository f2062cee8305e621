// A merged set never prints a blank page: when a document ends at the very foot of a page, the next one still
// starts on the page that follows. LibreOffice lays out first documents of a growing number of lines, so that one
// of them fills its page exactly, followed by a document that starts with a paragraph and by one that starts with
// a table; poppler reads the pages back.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { defaultSettings, type AppSettings } from "../model";
import { createDocContext } from "./context";
import { factoryContract } from "../test/documents/fixtures";
import { createDocKit } from "./kit";
import { convertToPdf, pages } from "../test/documents/lo-harness";
import { buildPaymentProposalDoc } from "./papers";
import { packToBase64 } from "../test/documents/test-harness";
import { joinWithPageBreaks, type Block } from "./tree";

const settings: AppSettings = { ...defaultSettings, showPageNumbers: false };
const kit = createDocKit(settings);
// 44 body lines fit on a page with the default settings; the range holds the one that fills it with two lines to
// spare on either side, and no more: each count is two more files for LibreOffice to lay out in the hook.
const lineCounts = Array.from({ length: 5 }, (_, i) => 42 + i);

function firstDocument(lines: number): Block[] {
  return Array.from({ length: lines }, (_, i) => kit.para(`Dòng ${i + 1}`));
}

const followers = {
  paragraph: { blocks: () => [...kit.quocHieu(), kit.para("VĂN BẢN THỨ HAI", { align: "center", bold: true })], first: "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM" },
  table: {
    blocks: () =>
      buildPaymentProposalDoc(
        createDocContext({ contract: factoryContract("design"), settings, signatures: [], options: { includeSignatures: false } }),
      ),
    first: "PHIẾU TRÌNH",
  },
};

describe("a merged set converted by LibreOffice", () => {
  const dir = mkdtempSync(join(tmpdir(), "quenlar-docx-breaks-"));
  const pdf: Record<string, string[][]> = {};
  const name = (follower: string, lines: number) => `${follower}-${lines}`;

  beforeAll(async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2025, 2, 5, 9, 0));
    const files: string[] = [];
    for (const [follower, { blocks }] of Object.entries(followers)) {
      const second = blocks();
      for (const lines of lineCounts) {
        const file = join(dir, `${name(follower, lines)}.docx`);
        writeFileSync(file, Buffer.from(await packToBase64(joinWithPageBreaks([firstDocument(lines), second]), settings), "base64"));
        files.push(file);
      }
    }
    vi.useRealTimers();
    await convertToPdf(dir, files);
    for (const follower of Object.keys(followers)) {
      for (const lines of lineCounts) pdf[name(follower, lines)] = await pages(join(dir, `${name(follower, lines)}.pdf`));
    }
  }, 300_000);

  afterAll(() => rmSync(dir, { recursive: true, force: true }));

  test.each(Object.keys(followers))("followed by a document that starts with a %s: no blank page, the next document on a new page", (follower) => {
    const { first } = followers[follower as keyof typeof followers];
    const lastPageOfFirst = (lines: number) => pdf[name(follower, lines)].findIndex((page) => page.includes(`Dòng ${lines}`));
    for (const lines of lineCounts) {
      const doc = pdf[name(follower, lines)];
      const label = `${lines} lines`;
      expect(doc.every((page) => page.length > 0), label).toBe(true);
      const startsOn = doc.findIndex((page) => page.includes(first));
      expect(startsOn, label).toBe(lastPageOfFirst(lines) + 1);
      // The following document's page holds nothing of the first one.
      expect(doc[startsOn].some((line) => line.startsWith("Dòng ")), label).toBe(false);
    }
    // One first document filled its page to the last line (one line more spills onto the next page), so the foot
    // of the page was really reached.
    const fills = lineCounts.filter((lines) => lastPageOfFirst(lines) === 0 && pdf[name(follower, lines + 1)] && lastPageOfFirst(lines + 1) === 1);
    expect(fills).toHaveLength(1);
    expect(pdf[name(follower, fills[0])][0].at(-1)).toBe(`Dòng ${fills[0]}`);
  });
});
