// Real software reads what the builders write: LibreOffice converts a few generated documents to PDF in one run
// and pdftotext finds the expected texts on the expected pages, page numbers included.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { defaultSettings, type AppSettings } from "../model";
import { documentSet, emptyContract, fixtureSignatures, fullContract } from "../test/documents/fixtures";
import { convertToPdf, pages, run } from "../test/documents/lo-harness";
import { packToBase64 } from "../test/documents/test-harness";

const settings: AppSettings = { ...defaultSettings, showPageNumbers: true };

describe("documents converted by LibreOffice", () => {
  const dir = mkdtempSync(join(tmpdir(), "quenlar-docx-lo-"));
  let pdf: Record<string, string[][]>;

  beforeAll(async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2025, 2, 5, 9, 0));
    const full = documentSet(fullContract(), settings, fixtureSignatures, { includeSignatures: true });
    const empty = documentSet(emptyContract(), settings, fixtureSignatures, { includeSignatures: false });
    const c = fullContract();
    // Party A signs with a stamp and a signature, Party B with neither.
    const oneSided = { ...c, partyB: { ...c.partyB, signatureId: undefined, stampId: undefined } };
    const lined = documentSet(oneSided, settings, fixtureSignatures, { includeSignatures: true });
    vi.useRealTimers();
    const wanted = {
      contract: full.find((d) => d.name === "contract")!,
      handover: full.find((d) => d.name === "handover")!,
      advance: empty.find((d) => d.name === "payment_advance")!,
      lined: lined.find((d) => d.name === "contract")!,
    };
    for (const [name, doc] of Object.entries(wanted)) {
      writeFileSync(join(dir, `${name}.docx`), Buffer.from(await packToBase64(doc.blocks, settings), "base64"));
    }
    const files = Object.keys(wanted).map((name) => join(dir, `${name}.docx`));
    await convertToPdf(dir, files);
    pdf = {};
    for (const name of Object.keys(wanted)) pdf[name] = await pages(join(dir, `${name}.pdf`));
  }, 300_000);

  afterAll(() => rmSync(dir, { recursive: true, force: true }));

  test("the full contract: first page without a number, every later page numbered at its top", () => {
    const contract = pdf.contract;
    expect(contract.length).toBeGreaterThanOrEqual(4);
    expect(contract[0].slice(0, 4)).toEqual([
      "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM",
      "Độc lập - Tự do - Hạnh phúc",
      "HỢP ĐỒNG",
      "Tân Lập, ngày 05 tháng 3 năm 2025",
    ]);
    expect(contract[0]).toContain("Hợp đồng số: 15/2025/HĐKT");
    expect(contract[0]).toContain("Chủ đầu tư (sau đây gọi là Bên A)");
    contract.slice(1).forEach((lines, i) => expect(lines[0]).toBe(String(i + 2)));
    const all = contract.flat();
    expect(all).toContain("Điều 2. Thành phần hợp đồng");
    expect(all.some((line) => line.includes("Tổng cộng (Bao gồm 8% VAT) 14.364.000"))).toBe(true);
    expect(all).toContain("(Bằng chữ: Mười bốn triệu ba trăm sáu mươi tư nghìn đồng y./.)");
    const last = contract.at(-1)!;
    expect(last.some((line) => line.includes("ĐẠI DIỆN HỢP PHÁP BÊN A") && line.includes("ĐẠI DIỆN HỢP PHÁP BÊN B"))).toBe(true);
  });

  test("the phased handover: one record per page, the second numbered 2", () => {
    const [first, second, ...rest] = pdf.handover;
    expect(rest).toEqual([]);
    expect(first).toContain("BIÊN BẢN BÀN GIAO (GIAI ĐOẠN 1)");
    expect(first[0]).toBe("CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM");
    expect(second[0]).toBe("2");
    expect(second).toContain("BIÊN BẢN BÀN GIAO (GIAI ĐOẠN 2)");
  });

  test("the two signers' names start at the same height whether or not a signer has pictures", async () => {
    const pdfFile = join(dir, "lined.pdf");
    const last = pdf.lined.length;
    const { stdout } = await run("pdftotext", ["-f", String(last), "-l", String(last), "-bbox", pdfFile, "-"]);
    const top = (word: string) => {
      const m = new RegExp(`yMin="([\\d.]+)"[^>]*>${word}<`).exec(stdout.normalize("NFC"));
      if (!m) throw new Error(`no word ${word} on the last page`);
      return Number(m[1]);
    };
    // "Trần Thị Minh Hạnh" signs for Party A, "Hoàng Văn Tuyền" for Party B.
    expect(Math.abs(top("Hạnh") - top("Tuyền"))).toBeLessThan(0.5);
    expect(pdf.lined.at(-1)).toContain("ĐẠI DIỆN HỢP PHÁP BÊN A ĐẠI DIỆN HỢP PHÁP BÊN B");
  });

  test("a one-page document shows no page number", () => {
    // Its page starts with the unit line: nothing, no number either, stands above it.
    expect(pdf.advance).toHaveLength(1);
    expect(pdf.advance[0].slice(0, 3)).toEqual(["Đơn vị: Bên A", "GIẤY ĐỀ NGHỊ THANH TOÁN TẠM ỨNG", "Ngày ..... tháng ..... năm ....."]);
  });
});
