import { documentKinds, type DocKind } from "../calc";
import { defaultSettings, type Contract } from "../model";
import {
  bundleFolderName,
  buildDocChildren,
  exportMergedDocx,
  exportSplitDocx,
  mergedFileName,
  splitFileStem,
  toSafeFileStem,
} from "./export";
import { fixtureSignatures, fullContract } from "../test/documents/fixtures";
import { measures, openDocx, pageBreaks, paragraphText, tables, wEls, type DocxPackage } from "../test/documents/test-harness";
import { clockHeldAt } from "../test/clock";

const allKinds: DocKind[] = documentKinds.map((k) => k.kind);
const settings = { ...defaultSettings, showPageNumbers: true };
const options = { includeSignatures: true };

clockHeldAt();

/** The number of new pages the body starts; every one by a paragraph, none by a page-break run. */
function pageBreakCount(pkg: DocxPackage): number {
  const { runs, paragraphs } = pageBreaks(pkg);
  expect(runs).toBe(0);
  return paragraphs;
}

/** The body's top-level paragraphs and tables as texts, "[page]" before a paragraph that starts a new page. */
function bodyTexts(pkg: DocxPackage): string[] {
  const body = wEls(pkg.document, "body")[0];
  return [...body.children]
    .filter((el) => el.localName === "p" || el.localName === "tbl")
    .flatMap((el) => {
      if (el.localName !== "p") return ["[table]"];
      return measures(el).pageBreakBefore ? ["[page]", paragraphText(el)] : [paragraphText(el)];
    });
}

describe("file names", () => {
  test.each([
    ["15/2025/HĐKT", "15_2025_HDKT"],
    ["Thiết kế logo", "Thiet_ke_logo"],
    ["Đường Ước Mơ — số 7", "Duong_Uoc_Mo_so_7"],
    // Text arriving decomposed loses its marks just like precomposed text.
    ["Thie\u0302\u0301t ke\u0302\u0301", "Thiet_ke"],
    ["__a__//b--c__", "a_b--c"],
    ["  ../HĐ/ ", "HD"],
    ["hợp đồng 😀 số 1", "hop_dong_so_1"],
    ["", "Quenlar"],
    ["/// ??? ***", "Quenlar"],
    ["đ", "d"],
    // Cut at 48 after the ends are stripped; the "_" that the cut leaves at the end stays.
    ["A".repeat(47) + " BCD", "A".repeat(47) + "_"],
    ["_" + "x".repeat(60), "x".repeat(48)],
  ])("toSafeFileStem(%j) is %j", (text, stem) => {
    expect(toSafeFileStem(text)).toBe(stem);
    expect(stem).toMatch(/^[A-Za-z0-9_-]{1,48}$/);
  });

  test.each([
    ["15/2025/HĐKT", "HoSo_15_2025_HĐKT"],
    ["", "HoSo_Moi"],
    ['a<>:"/\\|?*b', "HoSo_a_b"],
    ["01: Lễ hội? ", "HoSo_01_ Lễ hội_"],
    ["số 7  ", "HoSo_số 7"],
  ])("the set folder of number %j is %j", (contractNumber, folder) => {
    expect(bundleFolderName({ contractNumber })).toBe(folder);
  });

  test.each([
    ["15/2025/HĐKT", "Thiết kế logo", "BoHoSo_15_2025_HDKT.docx", "15_2025_HDKT"],
    ["", "Thiết kế logo", "BoHoSo_Thiet_ke_logo.docx", "HD"],
    ["", "", "BoHoSo_Quenlar.docx", "HD"],
    ["???", "Thiết kế logo", "BoHoSo_Quenlar.docx", "Quenlar"],
  ])("number %j, subject %j: merged %j, split stem %j", (contractNumber, subjectName, merged, stem) => {
    expect(mergedFileName({ contractNumber, subjectName })).toBe(merged);
    expect(splitFileStem({ contractNumber })).toBe(stem);
  });
});

describe("exportSplitDocx", () => {
  let contract: Contract;
  beforeAll(() => {
    contract = fullContract(4);
  });

  test("a full set gives one file per kind and per competitive quotation, each the right document", async () => {
    expect(contract.contractNumber).toBe("15/2025/HĐKT");
    expect(contract.competitiveQuotes).toHaveLength(2);
    const files = await exportSplitDocx(contract, settings, fixtureSignatures, allKinds, options);
    expect(files.map((f) => f.fileName)).toEqual([
      "01_Hop_dong_15_2025_HDKT.docx",
      "02_Bien_ban_nghiem_thu_15_2025_HDKT.docx",
      "03_Bien_ban_thanh_ly_15_2025_HDKT.docx",
      "04_Bien_ban_ban_giao_15_2025_HDKT.docx",
      "05_Bang_bao_gia_chinh_15_2025_HDKT.docx",
      "06_Bao_gia_canh_tranh_1_15_2025_HDKT.docx",
      "06_Bao_gia_canh_tranh_2_15_2025_HDKT.docx",
      "07_Giay_de_nghi_thanh_toan_tam_ung_15_2025_HDKT.docx",
      "08_Phieu_trinh_yeu_cau_thanh_toan_15_2025_HDKT.docx",
      "09_Phu_luc_kich_ban_15_2025_HDKT.docx",
    ]);
    const docs = files.map((f) => openDocx(f.base64Data));
    const texts = docs.map((d) => bodyTexts(d).join("\n"));
    const expected: (string | RegExp)[] = [
      "HỢP ĐỒNG",
      "BIÊN BẢN NGHIỆM THU HỢP ĐỒNG",
      "BIÊN BẢN THANH LÝ HỢP ĐỒNG",
      /BIÊN BẢN BÀN GIAO/,
      contract.partyB.name.toUpperCase(),
      "CÔNG TY TNHH CẠNH TRANH 1",
      "CÔNG TY TNHH CẠNH TRANH 2",
      /TẠM ỨNG/i,
      /PHIẾU TRÌNH/i,
      contract.scriptAnnexTitle || "PHỤ LỤC KỊCH BẢN",
    ];
    expected.forEach((title, i) => expect(texts[i]).toMatch(title));
    expect(texts[5]).not.toMatch("CẠNH TRANH 2");
    for (const doc of docs) {
      // Every file is one section that numbers its own pages; only the two-phase handover holds a page break.
      expect(wEls(doc.document, "sectPr")).toHaveLength(1);
      expect(wEls(doc.sectPr, "titlePg")).toHaveLength(1);
    }
    expect(docs.map(pageBreakCount)).toEqual([0, 0, 0, 1, 0, 0, 0, 0, 0, 0]);
  });

  test("files follow the order of the kinds given, and a contract without a number ends in _HD", async () => {
    const files = await exportSplitDocx(
      { ...contract, contractNumber: "" },
      settings,
      fixtureSignatures,
      ["payment_proposal", "quotes_competitive", "contract"],
      options,
    );
    expect(files.map((f) => f.fileName)).toEqual([
      "08_Phieu_trinh_yeu_cau_thanh_toan_HD.docx",
      "06_Bao_gia_canh_tranh_1_HD.docx",
      "06_Bao_gia_canh_tranh_2_HD.docx",
      "01_Hop_dong_HD.docx",
    ]);
  });

  test("no competitive quotation gives no file", async () => {
    const none = { ...contract, competitiveQuotes: [] };
    expect(await exportSplitDocx(none, settings, fixtureSignatures, ["quotes_competitive"], options)).toEqual([]);
    const files = await exportSplitDocx(none, settings, fixtureSignatures, ["quote_main", "quotes_competitive"], options);
    expect(files.map((f) => f.fileName)).toEqual(["05_Bang_bao_gia_chinh_15_2025_HDKT.docx"]);
  });
});

describe("exportMergedDocx and buildDocChildren", () => {
  let contract: Contract;
  beforeAll(() => {
    contract = fullContract(4);
  });

  test("contract and the handover of a two-phase contract: three records in one section, two page breaks", async () => {
    expect(contract.useMultiPhase && contract.phases.length).toBe(2);
    const file = await exportMergedDocx(contract, settings, fixtureSignatures, ["contract", "handover"], options);
    expect(file.fileName).toBe("BoHoSo_15_2025_HDKT.docx");
    const doc = openDocx(file.base64Data);
    expect(wEls(doc.document, "sectPr")).toHaveLength(1);
    expect(wEls(doc.sectPr, "titlePg")).toHaveLength(1);
    expect(doc.headers.length).toBeGreaterThan(0);
    const body = bodyTexts(doc);
    const breaks = body.flatMap((t, i) => (t === "[page]" ? [i] : []));
    expect(breaks).toHaveLength(2);
    expect(body[breaks[0] + 1]).toBe("CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM");
    expect(body.slice(breaks[0]).join("\n")).toMatch(/giai đoạn 1/i);
    expect(body.slice(breaks[1]).join("\n")).toMatch(/giai đoạn 2/i);
  });

  test("a merged set of every kind numbers through: one break between every two documents", async () => {
    const file = await exportMergedDocx(contract, settings, fixtureSignatures, allKinds, options);
    const doc = openDocx(file.base64Data);
    // Nine kinds, the handover in two records and two competitive quotations: eleven documents.
    expect(pageBreakCount(doc)).toBe(10);
    expect(wEls(doc.document, "sectPr")).toHaveLength(1);
  });

  test("competitive quotations without any add no page break, so no blank page anywhere", async () => {
    const none = { ...contract, competitiveQuotes: [], useMultiPhase: false };
    for (const kinds of [
      ["quotes_competitive", "contract"],
      ["contract", "quotes_competitive", "quote_main"],
      ["contract", "quotes_competitive"],
    ] as DocKind[][]) {
      const body = bodyTexts(openDocx((await exportMergedDocx(none, settings, fixtureSignatures, kinds, options)).base64Data));
      expect(body.filter((t) => t === "[page]")).toHaveLength(kinds.length - 2);
      expect(body[0]).not.toBe("[page]");
      expect(body.at(-1)).not.toBe("[page]");
    }
    expect(buildDocChildren(none, settings, fixtureSignatures, "quotes_competitive", options)).toEqual([]);
  });

  test("a merged file without a number is named from the subject", async () => {
    const file = await exportMergedDocx(
      { ...contract, contractNumber: "", subjectName: "Thiết kế logo" },
      settings,
      fixtureSignatures,
      ["annex_script"],
      options,
    );
    expect(file.fileName).toBe("BoHoSo_Thiet_ke_logo.docx");
  });

  test("the main quotation always has the note column; a competitive one only when the contract shows it", async () => {
    const noNote: Contract = { ...contract, itemColumns: { ...contract.itemColumns!, showNote: false } };
    const headerOf = async (kind: DocKind) => {
      const file = await exportMergedDocx(noNote, settings, fixtureSignatures, [kind], options);
      return tables(openDocx(file.base64Data))[0].rows[0].cells.map((cell) => cell.text);
    };
    expect(await headerOf("quote_main")).toContain("Ghi chú");
    expect(await headerOf("quotes_competitive")).not.toContain("Ghi chú");
  });

  test("a single handover record when phases are off or empty", async () => {
    const records = async (c: Contract) => {
      const body = bodyTexts(openDocx((await exportMergedDocx(c, settings, fixtureSignatures, ["handover"], options)).base64Data));
      return body.filter((t) => t === "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM").length;
    };
    expect(await records(contract)).toBe(2);
    expect(await records({ ...contract, useMultiPhase: false })).toBe(1);
    expect(await records({ ...contract, phases: [] })).toBe(1);
  });
});
