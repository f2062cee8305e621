import { article2LeadInText, computeItemTable, parseRichLines, type DocKind } from "../calc";
import { defaultSettings, type Contract, type LineItem } from "../model";
import { createDocContext } from "./context";
import { documentRecords } from "./export";
import { fixtureSignatures, fullContract } from "../test/documents/fixtures";
import { contractTotalsOf, quoteTotalsOf, richLinesOf } from "./memo";
import { trackReads } from "./readTracking";
import { treeParagraphs } from "./tree";

const kinds: DocKind[] = ["contract", "acceptance", "handover", "quote_main", "quotes_competitive", "payment_proposal"];

/** The runs of every paragraph of the kinds on the sheet; the margin only moves column widths, never a text. */
function sheetRuns(contract: Contract, marginLeftMm: number) {
  const ctx = createDocContext({
    contract,
    settings: { ...defaultSettings, marginLeftMm },
    signatures: fixtureSignatures,
    target: "preview",
  });
  return kinds.map((kind) => documentRecords(ctx, kind).map((blocks) => treeParagraphs(blocks).map((p) => p.runs)));
}

const withItem = (c: Contract, at: number, change: (item: LineItem) => LineItem): Contract => ({
  ...c,
  items: c.items.map((item, i) => (i === at ? change(item) : item)),
});

describe("kept item rows follow every edit", () => {
  // Each step starts from the last; the kept build (same settings every time) must print what a build that keeps
  // nothing (a margin no earlier build used) prints.
  const steps: [string, (c: Contract) => Contract][] = [
    ["nothing changed", (c) => c],
    ["one item's title", (c) => withItem(c, 2, (item) => ({ ...item, title: "Hạng mục đã sửa" }))],
    ["one item's price: its amount and its group's sum", (c) => withItem(c, 3, (item) => ({ ...item, unitPrice: 999_000 }))],
    ["quantity and price hidden", (c) => withItem(c, 4, (item) => ({ ...item, hideQuantityPrice: true }))],
    ["an item removed: the numbers after it move up", (c) => ({ ...c, items: c.items.filter((_, i) => i !== 1) })],
    ["two items swapped", (c) => ({ ...c, items: [c.items[0], c.items[2], c.items[1], ...c.items.slice(3)] })],
    ["a quotation's price", (c) => ({
      ...c,
      competitiveQuotes: c.competitiveQuotes.map((q, i) =>
        i === 0 ? { ...q, itemUnitPrices: { ...q.itemUnitPrices, [c.items[3].id]: 123_000 } } : q,
      ),
    })],
    ["the VAT rate", (c) => ({ ...c, vatRate: 10 })],
    ["an untitled item prints the subject, which changes", (c) => withItem({ ...c, subjectName: "Gói mới" }, 3, (item) => ({ ...item, title: "" }))],
    ["the subject again", (c) => ({ ...c, subjectName: "Gói mới hơn" })],
    ["an item given the id of another", (c) => withItem(c, 2, (item) => ({ ...item, id: c.items[3].id }))],
    ["the item columns", (c) => ({ ...c, itemColumns: { ...c.itemColumns, showNote: !c.itemColumns?.showNote } as Contract["itemColumns"] })],
  ];

  test("each step, in order", () => {
    let contract = fullContract(14);
    let margin = 40;
    for (const [name, change] of steps) {
      contract = change(contract);
      const kept = sheetRuns(contract, defaultSettings.marginLeftMm);
      expect(kept, name).toEqual(sheetRuns(contract, margin++));
    }
  });

  test("a keystroke outside the items shares every item row of the last build", () => {
    const contract = fullContract(14);
    const rowsOf = (c: Contract) => {
      const ctx = createDocContext({ contract: c, settings: defaultSettings, signatures: [], target: "preview" });
      const table = documentRecords(ctx, "contract")[0].find((b) => b.kind === "table" && b.role === "data");
      if (table?.kind !== "table") throw new Error("no item table");
      return table.rows;
    };
    const before = rowsOf(contract);
    const after = rowsOf({ ...contract, subjectName: `${contract.subjectName} x` });
    const itemRows = contract.items.length;
    expect(after.slice(1, 1 + itemRows)).toEqual(before.slice(1, 1 + itemRows));
    after.slice(1, 1 + itemRows).forEach((row, i) => expect(row).toBe(before[1 + i]));
  });
});

describe("kept parts of the contract follow every edit", () => {
  const sheetOf = (contract: Contract, settings = defaultSettings, signatures = fixtureSignatures) =>
    documentRecords(createDocContext({ contract, settings, signatures, target: "preview" }), "contract")[0];
  const clause = (c: Contract, change: Partial<Contract["clauses"]>): Contract => ({ ...c, clauses: { ...c.clauses, ...change } });
  // Each step starts from the last; the kept build must be what a build from settings of the same values but no
  // earlier build makes, block for block.
  const steps: [string, (c: Contract) => Contract][] = [
    ["the contract number", (c) => ({ ...c, contractNumber: "77/2025/HĐ" })],
    ["the city", (c) => ({ ...c, city: "Đà Nẵng" })],
    ["the legal bases", (c) => ({ ...c, legalBases: [...c.legalBases].reverse() })],
    ["party A's name", (c) => ({ ...c, partyA: { ...c.partyA, name: "SỞ MỚI" } })],
    ["the subject", (c) => ({ ...c, subjectName: `${c.subjectName} mới` })],
    ["one item's price", (c) => withItem(c, 3, (item) => ({ ...item, unitPrice: 777_000 }))],
    ["the VAT note", (c) => ({ ...c, vatNoteText: "Giá đã gồm mọi chi phí" })],
    ["the design image removed", (c) => ({ ...c, designImageDataUrl: undefined })],
    ["the schedule switched off", (c) => ({ ...c, useEventSchedule: false })],
    ["the phases switched off", (c) => ({ ...c, useMultiPhase: false })],
    ["the handover date", (c) => ({ ...c, handoverDate: "2025-12-24" })],
    ["article 3", (c) => clause(c, { article3PartyA: ["Điều khoản một", "Điều khoản hai"] })],
    ["the payment method", (c) => clause(c, { paymentMethodText: "**Chuyển khoản** một lần" })],
    ["the account splits switched off", (c) => ({ ...c, useSplitAccounts: false })],
    ["the execution period", (c) => ({ ...c, executionEndDate: "2026-01-31" })],
    ["article 8's title", (c) => clause(c, { article8Title: "Bảo hành" })],
    ["the copies", (c) => clause(c, { copiesCount: 6 })],
    ["the signatures shown", (c) => ({ ...c, showSignatures: !c.showSignatures })],
    ["party B's signer", (c) => ({ ...c, partyB: { ...c.partyB, representative: "Trần Văn Mới" } })],
  ];

  test("each step, in order", () => {
    let contract = fullContract(14);
    sheetOf(contract);
    for (const [name, change] of steps) {
      contract = change(contract);
      expect(sheetOf(contract), name).toEqual(sheetOf(contract, { ...defaultSettings }));
    }
    expect(sheetOf(contract, defaultSettings, [])).toEqual(sheetOf(contract, { ...defaultSettings }, []));
  });

  test("a keystroke in the subject keeps every other part, and a tracked build still notes what the kept parts read", () => {
    const contract = fullContract(14);
    const before = sheetOf(contract);
    const typed = { ...contract, subjectName: `${contract.subjectName} x` };
    const tracked = trackReads(typed);
    const after = sheetOf(tracked.view);
    const changed = after.filter((block, i) => block !== before[i]);
    const texts = changed.map((block) => (block.kind === "paragraph" ? block.runs.map((r) => (r.kind === "text" ? r.text : "")).join("") : block.kind));
    // The subject prints in article 1, in article 2's lead-in and in a legal basis (the package's name): those
    // paragraphs are built again, every other block is the very one of the last build.
    expect(texts.slice(-2)).toEqual([`${contract.objectLinePrefix} ${typed.subjectName}`, article2LeadInText(typed)]);
    expect(texts.slice(0, -2).every((text) => text.startsWith("- Căn cứ"))).toBe(true);
    for (const member of ["items", "clauses", "partyA", "partyB", "showSignatures", "useMultiPhase"]) {
      expect(tracked.reads(), member).toContain(member);
    }
  });
});

describe("kept figures", () => {
  test("the same figures while the items, VAT mode and rate stay; new ones when any changes", () => {
    const contract = fullContract();
    const totals = contractTotalsOf(contract);
    expect(totals).toEqual(computeItemTable(contract.items, contract.vatMode, contract.vatRate));
    expect(contractTotalsOf({ ...contract, subjectName: "khác" })).toBe(totals);
    expect(Object.isFrozen(totals.rows)).toBe(true);
    for (const changed of [{ vatRate: 5 }, { vatMode: "included" as Contract["vatMode"] }, { items: [...contract.items] }]) {
      const other = { ...contract, ...changed };
      expect(contractTotalsOf(other)).not.toBe(totals);
      expect(contractTotalsOf(other)).toEqual(computeItemTable(other.items, other.vatMode, other.vatRate));
    }
  });

  test("each quotation keeps its own prices", () => {
    const contract = fullContract();
    const [first, second] = contract.competitiveQuotes;
    const a = quoteTotalsOf(contract, first);
    const b = quoteTotalsOf(contract, second);
    expect(a.grandTotal).not.toBe(b.grandTotal);
    expect(a).toEqual(computeItemTable(contract.items, contract.vatMode, contract.vatRate, first.itemUnitPrices));
    expect(quoteTotalsOf(contract, first)).toBe(a);
    expect(contractTotalsOf(contract).grandTotal).not.toBe(a.grandTotal);
  });
});

test("rich text is parsed once per text, frozen, and reads as a fresh parse", () => {
  const markup = "<b>Đậm</b> và <i>nghiêng</i>\n\ndòng <u>ba</u>";
  const lines = richLinesOf(markup);
  expect(lines).toEqual(parseRichLines(markup));
  expect(richLinesOf(`${markup}`)).toBe(lines);
  expect(Object.isFrozen(lines) && Object.isFrozen(lines[0]) && Object.isFrozen(lines[0][0])).toBe(true);
  expect(richLinesOf(null)).toEqual([]);
  expect(richLinesOf("<b>khác</b>")).toEqual(parseRichLines("<b>khác</b>"));
});
