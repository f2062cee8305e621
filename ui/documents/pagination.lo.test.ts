// What the director signs, page by page: LibreOffice lays out every document of typical contracts of all six types
// with one to eight items, a contract of very large figures and one of 60 rows at 14 pt between margins of 35 and
// 20 mm, and poppler reads the pages back. No page opens with a signature block, the proposal's signers stand on
// the page of the sentence they sign, no heading or label ends a page without what it introduces, and the national
// motto stands on one line in every header.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { defaultSettings, type AppSettings, type Contract } from "../model";
import {
  catalogueTypes,
  documentSet,
  fixtureSignatures,
  fullContract,
  largeFiguresContract,
  typicalContract,
} from "../test/documents/fixtures";
import { convertManyToPdf, pages, pdfOf, picturesByPage } from "../test/documents/lo-harness";
import { packToBase64 } from "../test/documents/test-harness";

const settings: AppSettings = { ...defaultSettings, showPageNumbers: true };

interface Case {
  name: string;
  contract: Contract;
  settings: AppSettings;
  includeSignatures: boolean;
}

const cases: Case[] = [
  ...catalogueTypes.flatMap((type) =>
    [1, 2, 3, 8].map((count) => ({ name: `${type}-${count}`, contract: typicalContract(type, count), settings, includeSignatures: false })),
  ),
  // Every signer's pictures make the signature blocks as high as they get.
  { name: "large", contract: largeFiguresContract(), settings, includeSignatures: true },
  {
    name: "rows60",
    contract: fullContract(60),
    settings: { ...settings, fontSizePt: 14, marginLeftMm: 35, marginRightMm: 20 },
    includeSignatures: true,
  },
];

/** The first line of each signature block the documents print. */
const signatureTitles = [
  "ĐẠI DIỆN HỢP PHÁP BÊN A",
  "ĐẠI DIỆN BÊN A",
  "Bên bàn giao Bên nhận bàn giao",
  "ĐƠN VỊ BÁO GIÁ",
  "Thủ trưởng đơn vị",
  "Trưởng phòng",
];

/** Headings and labels: each introduces what follows it. */
const headingLine =
  /(:$|^Điều \d+\.|^Chủ đầu tư \(sau đây gọi là Bên A\)$|^Nhà thầu \(sau đây gọi là Bên B\)$|^1\. Nội dung thực hiện hợp đồng$|^2\. Giá trị hợp đồng đã thực hiện$|^I\. Bên bàn giao:|^II\. Bên nhận bàn giao:|^Thời gian thực hiện: Ngày|^Đơn vị: Đồng$|^ĐVT: VNĐ$)/;

/**
 * Headings the Word file keeps with the next paragraph (keeps.test.tsx) that LibreOffice 7.4 still leaves at the
 * foot of a page. When a kept heading fits at the very foot of a page and the paragraph after it does not,
 * LibreOffice's layout moves the heading back and forth between the two pages and stops wherever its loop guard
 * stops it; which way it ends depends on what else the page holds, not on the Word file. Word moves the heading.
 */
const libreOfficeMisses = ["event_media-1__contract page 2: Điều 4. Quyền lợi và nghĩa vụ của Bên B"];

const motto = "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM";
const mottoKinds = /^(contract|acceptance|liquidation|handover|payment_proposal)$/;

/** The lines of a page without its number. */
const body = (page: string[]) => page.filter((line) => !/^\d+$/.test(line));

describe("pages of typical contracts laid out by LibreOffice", () => {
  const dir = mkdtempSync(join(tmpdir(), "quenlar-pagination-lo-"));
  const docs: { file: string; kind: string; contract: Contract }[] = [];
  const laidOut = new Map<string, { pages: string[][]; pictures: { width: number; height: number }[][] }>();

  beforeAll(async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2025, 2, 5, 9, 0));
    // The second competitive quotation is laid out as the first; the script annex has neither signatures nor headings.
    const built = cases.flatMap((c) =>
      documentSet(c.contract, c.settings, fixtureSignatures, { includeSignatures: c.includeSignatures })
        .filter((d) => d.name !== "quote_2" && d.name !== "annex_script")
        .map((d) => ({ ...d, c })),
    );
    vi.useRealTimers();
    for (const { name, blocks, c } of built) {
      const file = join(dir, `${c.name}__${name}.docx`);
      writeFileSync(file, Buffer.from(await packToBase64(blocks, c.settings), "base64"));
      docs.push({ file, kind: name, contract: c.contract });
    }
    await convertManyToPdf(
      dir,
      docs.map((d) => d.file),
    );
    for (const { file } of docs) {
      const pdf = pdfOf(dir, file);
      laidOut.set(file, { pages: await pages(pdf), pictures: await picturesByPage(pdf) });
    }
  }, 600_000);

  afterAll(() => rmSync(dir, { recursive: true, force: true }));

  const label = (file: string) => file.slice(dir.length + 1, -".docx".length);

  test("no page opens with a signature block: the text it closes goes over with it", () => {
    const faults: string[] = [];
    for (const { file } of docs) {
      laidOut.get(file)!.pages.forEach((page, i) => {
        const first = body(page)[0] ?? "";
        if (i > 0 && signatureTitles.some((title) => first.startsWith(title))) faults.push(`${label(file)} page ${i + 1}: ${first}`);
      });
    }
    expect(faults).toEqual([]);
  });

  test("no heading or label ends a page without what it introduces", () => {
    const faults: string[] = [];
    for (const { file, contract } of docs) {
      const { pages: doc, pictures } = laidOut.get(file)!;
      const groups = contract.items.filter((item) => item.isGroupHeader).map((item) => item.title);
      doc.slice(0, -1).forEach((page, i) => {
        const last = body(page).at(-1) ?? "";
        // The picture's caption may end the text of a page that shows the picture under it.
        const captionOverPicture = last === contract.designImageCaption && pictures[i].some((p) => p.width >= 400);
        const groupRow = groups.some((title) => last.includes(title));
        if ((headingLine.test(last) && !captionOverPicture) || groupRow) faults.push(`${label(file)} page ${i + 1}: ${last}`);
      });
    }
    expect(faults.filter((fault) => !libreOfficeMisses.includes(fault))).toEqual([]);
  });

  test("the proposal's signers stand on the page of the sentence they sign", () => {
    const proposals = docs.filter((d) => d.kind === "payment_proposal");
    expect(proposals).toHaveLength(cases.length);
    for (const { file } of proposals) {
      const doc = laidOut.get(file)!.pages;
      const closing = doc.findIndex((page) => page.some((line) => line.startsWith("Kính trình Lãnh đạo xem xét")));
      const signers = doc.findIndex((page) => page.some((line) => line.includes("Người trình")));
      expect(signers, label(file)).toBe(closing);
    }
  });

  test("the national motto and the line under it each stand on one line", () => {
    const headed = docs.filter((d) => mottoKinds.test(d.kind));
    expect(headed).toHaveLength(cases.length * 5);
    for (const { file } of headed) {
      const first = laidOut.get(file)!.pages[0];
      expect(first.some((line) => line.includes(motto)), label(file)).toBe(true);
      expect(first.some((line) => line.includes("Độc lập - Tự do - Hạnh phúc")), label(file)).toBe(true);
    }
  });
});
