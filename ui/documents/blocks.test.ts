import { contractTotals } from "../calc";
import { defaultSettings, type Contract, type ItemColumns, type LineItem } from "../model";
import {
  buildClauseParagraphs,
  buildItemsTable,
  buildPartiesParagraphs,
  buildPhaseParagraphs,
  buildTwoPartySignatureTable,
  itemTableColumns,
} from "./blocks";
import type { Block } from "./tree";
import { factoryContract, fixtureSignatures, fullContract } from "../test/documents/fixtures";
import { createDocKit } from "./kit";
import {
  findParagraph,
  imageSizes,
  measures,
  openDocx,
  packToBase64,
  paragraphTexts,
  tables,
  tableTexts,
} from "../test/documents/test-harness";
import { clockHeldAt } from "../test/clock";

clockHeldAt();

const kit = createDocKit(defaultSettings);
const open = async (blocks: Block[]) => openDocx(await packToBase64(blocks, defaultSettings));

const item = (id: string, over: Partial<LineItem> = {}): LineItem =>
  ({ id, title: `Mục ${id}`, specs: "", unit: "Gói", quantity: 2, unitPrice: 1_000_000, note: "", manualAmount: null, ...over }) as LineItem;
const group = (id: string, title: string): LineItem => ({
  id,
  isGroupHeader: true,
  groupRoman: "",
  title,
  specs: "",
  unit: "",
  quantity: 0,
  unitPrice: 0,
});

function withItems(items: LineItem[], over: Partial<Contract> = {}, columns: Partial<ItemColumns> = {}): Contract {
  const c = factoryContract("design");
  return { ...c, items, itemColumns: { ...c.itemColumns!, ...columns }, vatMode: "included", vatRate: 0, ...over };
}

async function itemTable(contract: Contract, force = false, caption?: string) {
  const pkg = await open(buildItemsTable(contract, contractTotals(contract), kit, force, caption));
  return { pkg, table: tables(pkg)[0], texts: paragraphTexts(pkg) };
}

describe("item table", () => {
  test.each([
    ["every column, no note", {}, false, [655, 4022, 842, 842, 1403, 1590]],
    ["with the note column", { showNote: true }, false, [595, 3657, 765, 765, 1276, 1446, 850]],
    ["note forced by the caller", {}, true, [595, 3657, 765, 765, 1276, 1446, 850]],
    ["stt and content only", { showUnit: false, showQuantity: false, showUnitPrice: false, showAmount: false }, false, [1310, 8044]],
  ])("column widths: %s", (_, columns, force, widths) => {
    expect(itemTableColumns(withItems([], {}, columns), 9354, force).map((c) => c.width)).toEqual(widths);
  });

  test("header, numbered rows under groups, group sums, one total row, words and VAT note", async () => {
    const contract = withItems(
      [
        item("a", { specs: "- Quy cách: <b>A3</b>\n- Màu: đỏ" }),
        group("g1", "NHÓM IN ẤN"),
        item("b", { hideQuantityPrice: true, quantity: 3 }),
        item("c", { title: "", note: "ghi chú" }),
      ],
      { vatNoteText: "  Giá trên đã bao gồm thuế VAT  " },
      { showNote: true, contentLabel: "Danh mục" },
    );
    const { pkg, table, texts } = await itemTable(contract);
    expect(tableTexts(table)).toEqual([
      ["STT", "Danh mục", "ĐVT", "Số lượng", "Đơn giá", "Thành tiền", "Ghi chú"],
      ["1", "Mục a\n- Quy cách: A3\n- Màu: đỏ", "Gói", "02", "1.000.000", "2.000.000", ""],
      ["I", "NHÓM IN ẤN", "5.000.000", ""],
      ["1", "Mục b", "", "", "", "3.000.000", ""],
      ["2", "", "Gói", "02", "1.000.000", "2.000.000", "ghi chú"],
      ["Tổng cộng", "7.000.000", ""],
    ]);
    expect(table.rows.map((r) => [r.header, r.cantSplit])).toEqual([[true, true], ...new Array(5).fill([false, true])]);
    expect(table).toMatchObject({ width: 9354, layout: "fixed" });
    const groupRow = table.rows[2].cells;
    const [stt, content, unit, quantity, price, amount, note] = table.grid;
    expect(groupRow.map((c) => [c.span, c.width])).toEqual([[1, stt], [4, content + unit + quantity + price], [1, amount], [1, note]]);
    expect(table.rows[5].cells.map((c) => c.span)).toEqual([5, 1, 1]);
    // The title is bold only when detail lines follow; the detail lines keep their own formatting.
    const [title, spec] = ["Mục a", "- Quy cách: A3"].map((t) => measures(findParagraph(pkg, t)));
    expect(title).toMatchObject({ before: 20, after: 20 });
    expect(title.runs[0]).toMatchObject({ bold: true, size: 26 });
    expect(spec).toMatchObject({ before: 10, after: 10 });
    expect(spec.runs.map((r) => [r.text, r.bold, r.size])).toEqual([["- Quy cách: ", false, 26], ["A3", true, 26]]);
    expect(measures(findParagraph(pkg, "Mục b")).runs[0].bold).toBe(false);
    expect(texts[0]).toBe("Đơn vị: Đồng");
    // Kept with the table, never alone at the foot of a page.
    expect(measures(findParagraph(pkg, "Đơn vị: Đồng"))).toMatchObject({ align: "right", before: 40, after: 20, keepNext: true });
    const words = "(Bằng chữ: Bảy triệu đồng y./.)";
    expect(texts.slice(-2)).toEqual([words, "Giá trên đã bao gồm thuế VAT"]);
    expect(measures(findParagraph(pkg, words))).toMatchObject({ align: "center", before: 60, after: 20 });
    expect(measures(findParagraph(pkg, words)).runs[0]).toMatchObject({ bold: true, italics: true, size: 27 });
    expect(measures(findParagraph(pkg, "Giá trên đã bao gồm thuế VAT"))).toMatchObject({ before: 20, after: 60 });
  });

  test("VAT added: three total rows with the rate as stored; rate 0 gives the single row", async () => {
    const items = [item("a", { quantity: 1, unitPrice: 12_345_679 })];
    const vat = await itemTable(withItems(items, { vatMode: "excluded_added", vatRate: 8, vatNoteText: "" }), false, "ĐVT: VNĐ");
    expect(tableTexts(vat.table).slice(-3)).toEqual([
      ["Tổng cộng (Chưa VAT)", "12.345.679"],
      ["Thuế VAT 8%", "987.654"],
      ["Tổng cộng (Bao gồm 8% VAT)", "13.333.333"],
    ]);
    expect(vat.texts[0]).toBe("ĐVT: VNĐ");
    expect(measures(findParagraph(vat.pkg, "ĐVT: VNĐ")).keepNext).toBe(true);
    expect(vat.texts.at(-1)).toBe("(Bằng chữ: Mười ba triệu ba trăm ba mươi ba nghìn ba trăm ba mươi ba đồng y./.)");
    const zero = await itemTable(withItems(items, { vatMode: "excluded_added", vatRate: 0 }));
    expect(tableTexts(zero.table).slice(-1)).toEqual([["Tổng cộng", "12.345.679"]]);
  });

  test("amount column hidden: no total rows, group titles span to the note column or to the end, words still follow", async () => {
    const items = [group("g", "NHÓM"), item("a")];
    const withNote = await itemTable(withItems(items, {}, { showAmount: false, showNote: true }));
    expect(withNote.table.rows.map((r) => r.cells.map((c) => c.span))).toEqual([[1, 1, 1, 1, 1, 1], [1, 4, 1], [1, 1, 1, 1, 1, 1]]);
    expect(withNote.texts.at(-2)).toBe("(Bằng chữ: Hai triệu đồng y./.)");
    const bare = await itemTable(withItems(items, {}, { showAmount: false, showUnit: false, showQuantity: false, showUnitPrice: false }));
    expect(tableTexts(bare.table)).toEqual([["STT", "Nội dung công việc"], ["I", "NHÓM"], ["1", "Mục a"]]);
    expect(bare.table.rows[1].cells.map((c) => c.span)).toEqual([1, 1]);
  });

  test("a text missing from older stored data prints empty instead of stopping the build", async () => {
    const untitled = { ...group("g", ""), title: undefined } as unknown as LineItem;
    const { table } = await itemTable(withItems([untitled, item("a")]));
    expect(tableTexts(table)[1]).toEqual(["I", "", "2.000.000"]);
    expect(paragraphTexts(await open([kit.para(undefined as unknown as string, { bold: true })]))).toEqual([""]);
  });

  test("stored data without item columns prints the defaults of the content title, without the note column", async () => {
    const { table } = await itemTable({ ...withItems([item("a")]), itemColumns: undefined, itemColumnTitle: "Tên hàng hóa dịch vụ" });
    expect(tableTexts(table)[0]).toEqual(["STT", "Tên hàng hóa dịch vụ", "ĐVT", "Số lượng", "Đơn giá", "Thành tiền"]);
  });
});

describe("parties block", () => {
  test("filled parties: the twenty lines in order with accounts, phone and authorisation", async () => {
    const contract = fullContract();
    const pkg = await open(buildPartiesParagraphs(contract, kit));
    const a = contract.partyA;
    const b = contract.partyB;
    expect(paragraphTexts(pkg)).toEqual([
      "Chủ đầu tư (sau đây gọi là Bên A)",
      `Tên Chủ đầu tư: ${a.name}`,
      `Địa chỉ: ${a.address}`,
      `Mã số thuế: ${a.taxCode}`,
      `Điện thoại: ${a.phone}`,
      ...a.selectedAccounts.map((acc) => `Tài khoản: ${acc.accountNumber} - Tại: ${acc.bankName}`),
      `Đại diện là ông (bà): ${a.salutation} ${a.representativeName}`,
      `Chức vụ: ${a.representativeTitle}`,
      "Nhà thầu (sau đây gọi là Bên B)",
      `Tên nhà thầu: ${b.name}`,
      `Địa chỉ: ${b.address}`,
      `Mã số thuế: ${b.taxCode}`,
      "Điện thoại: 0912 345 678",
      `Đại diện là ông/ bà: ${b.salutation} ${b.representativeName}`,
      `Chức vụ: ${b.representativeTitle}`,
      "(Theo giấy ủy quyền số 07/2025/UQ ngày 02/01/2025)",
      "Thông tin chuyển khoản:",
      `Tên đơn vị thụ hưởng: ${b.beneficiaryName}`,
      `Tài khoản: ${b.bankAccount} tại ${b.bankName}`,
    ]);
    const ps = paragraphTexts(pkg).map((_, i) => measures(pkg.document.getElementsByTagNameNS("*", "p")[i]));
    expect(ps.every((p) => p.firstLine === 709)).toBe(true);
    expect(ps[0]).toMatchObject({ before: 80 });
    expect(ps[0].runs[0]).toMatchObject({ bold: true, underline: "single" });
    expect(ps[1].runs.map((r) => r.bold)).toEqual([false, true]);
    expect(measures(findParagraph(pkg, "Nhà thầu (sau đây gọi là Bên B)"))).toMatchObject({ before: 100 });
    expect(measures(findParagraph(pkg, /^\(Theo giấy/)).runs[0].italics).toBe(true);
  });

  test("empty parties print 16 dots; the beneficiary falls back to Party B's name", async () => {
    const c = factoryContract("design");
    const blank = { ...c, partyA: { ...c.partyA, name: "", address: "", taxCode: "", phone: "", selectedAccounts: [], representativeName: "", salutation: "" } };
    const texts = paragraphTexts(await open(buildPartiesParagraphs(blank, kit)));
    const dots = "................";
    expect(texts.slice(0, 6)).toEqual([
      "Chủ đầu tư (sau đây gọi là Bên A)",
      `Tên Chủ đầu tư: ${dots}`,
      `Địa chỉ: ${dots}`,
      `Mã số thuế: ${dots}`,
      `Đại diện là ông (bà): ${dots}`,
      `Chức vụ: ${c.partyA.representativeTitle}`,
    ]);
    expect(texts.slice(-9)).toEqual([
      "Nhà thầu (sau đây gọi là Bên B)",
      `Tên nhà thầu: ${dots}`,
      `Địa chỉ: ${dots}`,
      `Mã số thuế: ${dots}`,
      `Đại diện là ông/ bà: Ông ${dots}`,
      "Chức vụ: Giám đốc",
      "Thông tin chuyển khoản:",
      `Tên đơn vị thụ hưởng: ${dots}`,
      `Tài khoản: ${dots}`,
    ]);
    const named = { ...blank, partyB: { ...blank.partyB, name: "CÔNG TY B" } };
    expect(paragraphTexts(await open(buildPartiesParagraphs(named, kit)))).toContain("Tên đơn vị thụ hưởng: CÔNG TY B");
  });
});

describe("phase progress", () => {
  test("nothing for a contract without phases, or phased with none", async () => {
    expect(buildPhaseParagraphs(factoryContract("design"), kit)).toEqual([]);
    expect(buildPhaseParagraphs({ ...factoryContract("website"), phases: [] }, kit)).toEqual([]);
  });

  test("titles, period and summary on one line, deliverables and handover date inset 900, the note last", async () => {
    const c = factoryContract("website");
    const phases = [{ ...c.phases[0], dateRange: "Tháng 3", summary: "Thiết kế" }, { ...c.phases[1], dateRange: " ", summary: "", deliverables: "+ Báo cáo" }];
    const pkg = await open(buildPhaseParagraphs({ ...c, phases }, kit));
    expect(paragraphTexts(pkg)).toEqual([
      "Tiến độ công việc:",
      `- ${phases[0].phaseTitle}`,
      "Tháng 3, Thiết kế",
      ...phases[0].deliverables.split("\n"),
      "+ Thời gian bàn giao: 17/03/2025",
      `- ${phases[1].phaseTitle}`,
      "+ Báo cáo",
      "+ Thời gian bàn giao: 02/04/2025",
      c.multiPhaseNote,
    ]);
    expect(measures(findParagraph(pkg, "Tiến độ công việc:"))).toMatchObject({ before: 80, firstLine: 709 });
    expect(measures(findParagraph(pkg, "Tháng 3, Thiết kế"))).toMatchObject({ align: "both", firstLine: 709 });
    expect(measures(findParagraph(pkg, "+ Báo cáo"))).toMatchObject({ left: 900 });
    const date = measures(findParagraph(pkg, "+ Thời gian bàn giao: 17/03/2025"));
    expect(date).toMatchObject({ left: 900 });
    expect(date.runs[0].italics).toBe(true);
    expect(measures(findParagraph(pkg, c.multiPhaseNote))).toMatchObject({ before: 60, align: "both" });
  });
});

test("two-party signature table: two borderless halves with the parties' images when included", async () => {
  const contract = fullContract();
  const pkg = await open([buildTwoPartySignatureTable(contract, fixtureSignatures, kit, true)]);
  const [table] = tables(pkg);
  expect(table).toMatchObject({ width: 9354, layout: "fixed", grid: [4677, 4677] });
  expect(table.rows).toHaveLength(1);
  expect(table.rows[0].cantSplit).toBe(true);
  expect(tableTexts(table)).toEqual([
    [
      `ĐẠI DIỆN HỢP PHÁP BÊN A\n[image][image]\n${contract.partyA.representativeName}`,
      `ĐẠI DIỆN HỢP PHÁP BÊN B\n[image][image]\n${contract.partyB.representativeName}`,
    ],
  ]);
  expect(imageSizes(pkg.document)).toHaveLength(4);
  const without = await open([buildTwoPartySignatureTable(contract, fixtureSignatures, kit, false, "L", "R")]);
  expect(tableTexts(tables(without)[0])[0].map((t) => t.split("\n")[0])).toEqual(["L", "R"]);
  expect(imageSizes(without.document)).toHaveLength(0);
});

test("clause paragraphs: one justified, indented paragraph per line; an empty line an empty paragraph", async () => {
  const pkg = await open(buildClauseParagraphs(["Một <i>hai</i>", "", "Ba"], kit));
  expect(paragraphTexts(pkg)).toEqual(["Một hai", "", "Ba"]);
  const ms = pkg.document.getElementsByTagNameNS("*", "p");
  expect([...ms].map((p) => measures(p)).map((m) => [m.align, m.firstLine, m.before, m.after])).toEqual(
    [["both", 709, 25, 25], [null, undefined, 25, 25], ["both", 709, 25, 25]],
  );
});
