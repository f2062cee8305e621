// Figures stand whole in the printed tables: LibreOffice lays out the documents of a contract with prices of eight
// to ten digits, a quantity of 9,999 and totals of twelve digits, and poppler reads each table's lines back. A cell
// too narrow for a figure breaks it inside ("18.500.00" over "0"); such a piece is no well-formed figure. A contract
// of quantities typed with decimals prints them as typed beside their prices and amounts, and its event schedule,
// whose stored column shares are damaged, keeps every column.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { advanceSettlement, contractTotals, formatMoney, formatQuantity, quoteTotals, type ItemTotals } from "../calc";
import { defaultSettings, type AppSettings, type Contract } from "../model";
import { documentSet, fixtureSignatures, fractionalQuantitiesContract, largeFiguresContract } from "../test/documents/fixtures";
import { convertToPdf, pages } from "../test/documents/lo-harness";
import { packToBase64 } from "../test/documents/test-harness";

const settings: AppSettings = { ...defaultSettings, showPageNumbers: false };

/** The figures an item table prints: prices, quantities, amounts, group sums and totals. */
function itemFigures(contract: Contract, totals: ItemTotals): string[] {
  const out: string[] = [];
  for (const row of totals.rows) {
    out.push(formatMoney(row.amount));
    if (!row.isGroup) out.push(formatMoney(row.item.unitPrice), formatQuantity(row.item.quantity));
  }
  const vat = contract.vatMode === "excluded_added" && contract.vatRate > 0;
  out.push(formatMoney(totals.grandTotal), ...(vat ? [formatMoney(totals.subtotalBeforeVat), formatMoney(totals.vatAmount)] : []));
  return out;
}

const itemHeadingWords = ["STT", "ĐVT", "Số", "lượng", "Đơn", "giá", "Thành", "tiền"];

/** The words of the lines between the first that matches `from` and the next that matches `to`. */
function region(lines: readonly string[], from: RegExp, to: RegExp): string[] {
  const start = lines.findIndex((line) => from.test(line));
  if (start < 0) throw new Error(`no line ${from}`);
  const end = lines.findIndex((line, i) => i > start && to.test(line));
  if (end < 0) throw new Error(`no line ${to} after ${from}`);
  return lines.slice(start + 1, end).flatMap((line) => line.split(" "));
}

/** Words made of digits and separators that are not a whole figure in the Vietnamese format. */
function brokenFigures(words: readonly string[]): string[] {
  return words.filter((w) => /^[\d.,]*\d[\d.,]*đ?$/.test(w) && !/^\d{1,3}(\.\d{3})*(,\d+)?đ?$/.test(w));
}

describe("figures in the tables of documents converted by LibreOffice", () => {
  const dir = mkdtempSync(join(tmpdir(), "quenlar-figures-lo-"));
  const withNote = largeFiguresContract();
  // Without the note column the other columns are wider; a contract that is not phased hands over its items.
  const noNote: Contract = {
    ...withNote,
    itemColumns: { ...withNote.itemColumns!, showNote: false },
    useMultiPhase: false,
    useRomanGroups: false,
    competitiveQuotes: [],
  };
  const fractional = fractionalQuantitiesContract();
  const lines: Record<string, string[]> = {};

  beforeAll(async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2025, 2, 5, 9, 0));
    const some = (contract: Contract, at: AppSettings, names: string[], suffix: string) =>
      documentSet(contract, at, fixtureSignatures, { includeSignatures: false })
        .filter((d) => names.includes(d.name))
        .map((d) => ({ ...d, name: `${d.name}${suffix}`, settings: at }));
    const docs = [
      ...documentSet(withNote, settings, fixtureSignatures, { includeSignatures: false }).map((d) => ({ ...d, settings })),
      ...some(noNote, settings, ["contract", "handover", "quote_main"], "_no_note"),
      // The largest text size the settings offer, and narrower text between wider margins.
      ...some(withNote, { ...settings, fontSizePt: 14, marginLeftMm: 35, marginRightMm: 20 }, ["quote_main"], "_14pt"),
      ...some(fractional, settings, ["contract", "acceptance", "liquidation", "handover", "quote_main", "quote_1"], "_fractional"),
    ];
    vi.useRealTimers();
    for (const doc of docs) {
      writeFileSync(join(dir, `${doc.name}.docx`), Buffer.from(await packToBase64(doc.blocks, doc.settings), "base64"));
    }
    await convertToPdf(dir, docs.map((d) => join(dir, `${d.name}.docx`)));
    for (const doc of docs) lines[doc.name] = (await pages(join(dir, `${doc.name}.pdf`))).flat();
  }, 300_000);

  afterAll(() => rmSync(dir, { recursive: true, force: true }));

  const itemTables: [string, () => Contract, (c: Contract) => ItemTotals, string][] = [
    ["contract", () => withNote, contractTotals, "Đơn vị: Đồng"],
    ["acceptance", () => withNote, contractTotals, "Đơn vị: Đồng"],
    ["liquidation", () => withNote, contractTotals, "Đơn vị: Đồng"],
    ["quote_main", () => withNote, contractTotals, "ĐVT: VNĐ"],
    ["quote_1", () => withNote, (c) => quoteTotals(c, c.competitiveQuotes[0]), "ĐVT: VNĐ"],
    ["contract_no_note", () => noNote, contractTotals, "Đơn vị: Đồng"],
    ["quote_main_no_note", () => noNote, contractTotals, "ĐVT: VNĐ"],
    ["quote_main_14pt", () => withNote, contractTotals, "ĐVT: VNĐ"],
  ];

  test.each(itemTables)("%s: every figure and heading word of the item table on one line", (name, contract, totalsOf, caption) => {
    const words = region(lines[name], new RegExp(`^${caption}$`), /^\(Bằng chữ:/);
    expect(brokenFigures(words)).toEqual([]);
    const c = contract();
    const wanted = [...itemFigures(c, totalsOf(c)), ...itemHeadingWords];
    // The main quotation always shows the note column.
    const noteShown = name.startsWith("quote_main") || !name.endsWith("_no_note");
    if (noteShown) wanted.push("Ghi", "chú");
    // A word of a note gets only the room the figures leave, and at 14 pt between wide margins none is left.
    if (noteShown && !name.endsWith("_14pt")) wanted.push("Khuyến");
    expect(wanted.filter((w) => !words.includes(w))).toEqual([]);
  });

  const typedQuantities = ["38,4", "2,5", "0,125", "1.500,5", "03"];
  const lineWith = (table: readonly string[], word: string) => table.filter((line) => line.split(" ").includes(word));

  test.each<[string, (c: Contract) => ItemTotals, string]>([
    ["contract", contractTotals, "Đơn vị: Đồng"],
    ["acceptance", contractTotals, "Đơn vị: Đồng"],
    ["liquidation", contractTotals, "Đơn vị: Đồng"],
    ["quote_main", contractTotals, "ĐVT: VNĐ"],
    ["quote_1", (c) => quoteTotals(c, c.competitiveQuotes[0]), "ĐVT: VNĐ"],
  ])("%s: a quantity typed with decimals prints as typed, on the line of its price and amount", (name, totalsOf, caption) => {
    const all = lines[`${name}_fractional`];
    const start = all.findIndex((line) => line === caption);
    const table = all.slice(start + 1, all.findIndex((line, i) => i > start && line.startsWith("(Bằng chữ:")));
    expect(brokenFigures(table.flatMap((line) => line.split(" ")))).toEqual([]);
    const priced = totalsOf(fractional).rows;
    const printed = priced.map((row, i) => {
      const [line, ...more] = lineWith(table, typedQuantities[i]);
      return [more.length, ...[formatMoney(row.item.unitPrice), formatMoney(row.amount)].map((figure) => line?.split(" ").includes(figure))];
    });
    expect(printed).toEqual(priced.map(() => [0, true, true]));
    if (name === "contract") {
      expect(lineWith(table, "38,4")[0]).toMatch(/ 38,4 145\.000 5\.568\.000( |$)/);
      expect(lineWith(table, "2,5")[0]).toMatch(/ 2,5 3\.500\.000 8\.750\.000( |$)/);
    }
  });

  test("the handover prints the quantities typed with decimals and their sum as typed", () => {
    const handover = region(lines.handover_fractional, /đã ký kết\.$/, /^- Bàn giao qua mail:/);
    expect(brokenFigures(handover)).toEqual([]);
    expect([...typedQuantities, "1.544,525"].filter((w) => !handover.includes(w))).toEqual([]);
  });

  test("a schedule column with a stored share of 1e9 leaves every other column its heading and its texts whole", () => {
    const schedule = region(lines.contract_fractional, /^Thời gian thực hiện:/, /^Điều 3\./);
    const wanted = ["STT", "Nội", "dung", "Thời", "gian", "Địa", "điểm", "Phụ", "trách", "Đón", "khách", "Khai", "mạc", "08h00"];
    wanted.push("Sân", "khấu", "chính", "Ban", "tổ", "chức", "Biểu", "diễn", "nghệ", "thuật", "09h00", "11h00", "Quảng", "trường");
    expect(wanted.filter((w) => !schedule.includes(w))).toEqual([]);
  });

  test("the handover's quantities, the advance request's and the proposal's sums on one line", () => {
    const handover = region(lines.handover_no_note, /đã ký kết\.$/, /^- Bàn giao qua mail:/);
    expect(brokenFigures(handover)).toEqual([]);
    expect(["9.999", "1.500", "11.520", "Đơn", "vị", "tính", "lượng"].filter((w) => !handover.includes(w))).toEqual([]);

    const advance = region(lines.payment_advance, /^- Số tiền tạm ứng được thanh toán/, /^Bằng chữ:/);
    // The labels are numbered "1." and "2.", and the description ends in the year of the subject.
    expect(brokenFigures(advance)).toEqual(["1.", "2.", "2025"]);
    const f = advanceSettlement(withNote);
    const advanceFigures = [f.totalAdvance, f.requestedPayment, f.surplusReturn, f.deficitSupplement].filter((n) => n > 0);
    expect(advanceFigures.map(formatMoney).filter((w) => !advance.includes(w))).toEqual([]);

    const proposal = region(lines.payment_proposal, /^Chi phí cụ thể:/, /^Nguồn:/);
    expect(brokenFigures(proposal)).toEqual([]);
    const t = contractTotals(withNote);
    const sums = [...t.rows.filter((r) => !r.isGroup).map((r) => r.amount), t.vatAmount, t.grandTotal];
    expect(sums.map((n) => `${formatMoney(n)}đ`).filter((w) => !proposal.includes(w))).toEqual([]);
  });
});
