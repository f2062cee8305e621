import { formatMoney } from "./format";
import {
  advanceSettlement,
  computeItemTable,
  contractTotals,
  maxExactAmount,
  moneyFiguresExact,
  quoteTotals,
  suggestCompetitivePrices,
} from "./items";
import { contractWith, group, item, quote } from "./testFixtures";

describe("computeItemTable", () => {
  it("gives no rows and zero totals for no items", () => {
    expect(computeItemTable([], "excluded_added", 10)).toEqual({
      rows: [],
      subtotalBeforeVat: 0,
      vatAmount: 0,
      grandTotal: 0,
      totalQuantity: 0,
    });
    expect(computeItemTable(undefined, "included", 10).rows).toEqual([]);
  });

  it("numbers items afresh under each group and sums the groups", () => {
    const items = [
      item("A", 1, 100),
      item("B", 2, 100),
      group("g1", "  "),
      item("C", 1, 1_000),
      item("D", 3, 1_000),
      group("g2", " V "),
      item("E", 1.5, 10),
    ];
    const totals = computeItemTable(items, "included", 10);
    expect(totals.rows.map((row) => row.displayStt)).toEqual(["1", "2", "I", "1", "2", "V", "1"]);
    expect(totals.rows.map((row) => row.amount)).toEqual([100, 200, 4_000, 1_000, 3_000, 15, 15]);
    expect(totals.rows.map((row) => row.isGroup)).toEqual([false, false, true, false, false, true, false]);
    expect(totals.subtotalBeforeVat).toBe(4_315);
    expect(totals.grandTotal).toBe(4_315);
    expect(totals.totalQuantity).toBe(8.5);
    expect(totals.rows[2].item).toBe(items[2]);
  });

  it("counts every group row for the numerals and writes digits from the eleventh", () => {
    const items = Array.from({ length: 12 }, (_, index) => group("g" + index, index === 2 ? "Z" : ""));
    const totals = computeItemTable([...items, item("x", 1, 5)], "included", 0);
    expect(totals.rows.slice(0, 12).map((row) => row.displayStt)).toEqual(
      ["I", "II", "Z", "IV", "V", "VI", "VII", "VIII", "IX", "X", "11", "12"],
    );
    expect(totals.rows[0].amount).toBe(0);
    expect(totals.rows[11].amount).toBe(5);
  });

  it.each<[string, unknown, unknown, number | null | undefined, number]>([
    ["halves round up", 1.5, 333_333, null, 500_000],
    ["decimal-correct product", 1.005, 500, null, 503],
    ["manual amount wins and is rounded", 7, 9, 1_234_567.4, 1_234_567],
    ["manual amount null prices the row", 3, 1_000, null, 3_000],
    ["manual amount absent prices the row", 3, 1_000, undefined, 3_000],
    ["missing and non-numeric fields count as 0", undefined, "abc", null, 0],
    ["numeric text is read as a number", "2", " 1500 ", null, 3_000],
    ["non-finite counts as 0", Infinity, 100, null, 0],
  ])("item amount: %s", (_name, quantity, unitPrice, manualAmount, expected) => {
    const totals = computeItemTable([item("x", quantity, unitPrice, { manualAmount })], "included", 0);
    expect(totals.rows[0].amount).toBe(expected);
  });

  it("ignores a manual amount held as text", () => {
    const row = item("x", 2, 50, { manualAmount: "999" as unknown as number });
    expect(computeItemTable([row], "included", 0).rows[0].amount).toBe(100);
  });

  it.each<[string, string, number, number, number]>([
    ["excluded_added 10 %", "excluded_added", 10, 12_345, 1_235],
    ["excluded_added 8 %", "excluded_added", 8, 12_345_679, 987_654],
    ["included adds nothing", "included", 10, 12_345, 0],
    ["rate 0 adds nothing", "excluded_added", 0, 12_345, 0],
    ["negative rate adds nothing", "excluded_added", -5, 12_345, 0],
    ["unknown mode adds nothing", "other", 10, 12_345, 0],
  ])("VAT: %s", (_name, mode, rate, price, vat) => {
    const totals = computeItemTable([item("x", 1, price)], mode, rate);
    expect(totals.vatAmount).toBe(vat);
    expect(totals.grandTotal).toBe(price + vat);
  });

  it("applies price overrides over the item's price and manual amount", () => {
    const items = [item("x", 2, 100, { manualAmount: 5_000 }), item("y", 1, 100, { manualAmount: 7_000 }), item("z", 3, 10)];
    const totals = computeItemTable(items, "included", 0, { x: 150, z: "oops" });
    expect(totals.rows.map((row) => row.amount)).toEqual([300, 7_000, 0]);
    expect(totals.rows.map((row) => row.item.unitPrice)).toEqual([150, 100, 0]);
    expect(items[0].unitPrice).toBe(100);
    // An item priced as stored is shown as the stored item itself; an overridden one as a copy.
    expect(totals.rows.map((row, i) => row.item === items[i])).toEqual([false, true, false]);
  });
});

describe("contractTotals and quoteTotals", () => {
  const contract = contractWith({
    items: [item("x", 2, 1_000, { manualAmount: 1_500 }), item("y", 1, 4_000)],
    vatMode: "excluded_added",
    vatRate: 10,
  });

  it("the contract uses its own prices and manual amounts", () => {
    expect(contractTotals(contract)).toMatchObject({ subtotalBeforeVat: 5_500, vatAmount: 550, grandTotal: 6_050 });
  });

  it("a quotation uses its prices, else the contract's, with the contract's VAT", () => {
    expect(quoteTotals(contract, quote("q", "V", { x: 1_200 }))).toMatchObject({
      subtotalBeforeVat: 6_400,
      vatAmount: 640,
      grandTotal: 7_040,
    });
    expect(quoteTotals(contract, quote("q", "V")).grandTotal).toBe(6_050);
  });
});

describe("suggestCompetitivePrices", () => {
  it.each([
    [3_000_000, 10, 3_300_000],
    [7_000_000, 10, 7_700_000],
    [15_000_000, 10, 16_500_000],
    [12_345_678, 5, 13_000_000],
    [10_000_000, 5, 10_500_000],
    [999_999, 5, 1_050_000],
    [1_000_000, 5, 1_100_000],
    [100_000, 10, 110_000],
    [1_500, 5, 2_000],
    [1_000_000, 0, 1_100_000],
    [5_000, -10, 6_000],
    [0, 10, 0],
    [-100, 10, 0],
  ])("base %s at %s %% → %s", (base, percent, expected) => {
    expect(suggestCompetitivePrices([item("x", 1, base)], percent)).toEqual({ x: expected });
  });

  it("skips group rows and ignores manual amounts", () => {
    const items = [group("g"), item("x", 1, 1_000, { manualAmount: 9_999_999 }), item("y", 2, 2_000)];
    expect(suggestCompetitivePrices(items, 10)).toEqual({ x: 2_000, y: 3_000 });
  });
});

describe("advanceSettlement", () => {
  it.each([
    [-5_000_000, 20_000_000, { totalAdvance: 20_000_000, surplusReturn: 0, deficitSupplement: 5_000_000 }],
    [10_000_000, 20_000_000, { totalAdvance: 30_000_000, surplusReturn: 5_000_000, deficitSupplement: 0 }],
    [5_000_000, 20_000_000, { totalAdvance: 25_000_000, surplusReturn: 0, deficitSupplement: 0 }],
    [undefined, "abc", { totalAdvance: 0, surplusReturn: 0, deficitSupplement: 25_000_000 }],
  ])("previous %s, current %s", (previous, current, expected) => {
    const contract = contractWith({
      paymentAdvance: { previousAdvanceRemaining: previous, currentAdvanceAmount: current } as never,
    });
    expect(advanceSettlement(contract)).toEqual({ ...expected, requestedPayment: 25_000_000 });
  });
});

describe("moneyFiguresExact", () => {
  const big = 1_000_000_000_000_000; // 10^15 đồng
  it.each<[string, Parameters<typeof contractWith>[0], boolean]>([
    ["an ordinary contract", {}, true],
    ["a single amount at the limit", { items: [item("a", 1, maxExactAmount)], vatMode: "included" }, true],
    ["ten items of 10^15: the sum is past the limit", { items: Array.from({ length: 10 }, (_, i) => item(`i${i}`, 1, big)), vatMode: "included" }, false],
    ["a product past the limit", { items: [item("a", 1e6, 1e10)], vatMode: "included" }, false],
    ["a product too large to be a number at all", { items: [item("a", 1e200, 1e200)], vatMode: "included" }, false],
    ["a manual amount past the limit", { items: [item("a", 1, 1, { manualAmount: 1e16 })], vatMode: "included" }, false],
    ["VAT added on a subtotal whose product with the rate is past the limit", { items: [item("a", 1, big)], vatMode: "excluded_added", vatRate: 10 }, false],
    ["the same subtotal with VAT included", { items: [item("a", 1, big)], vatMode: "included", vatRate: 10 }, true],
    ["a competitive price past the limit", { items: [item("a", 2, 1000)], competitiveQuotes: [quote("q", "V", { a: 9e15 })] }, false],
    ["advances that add up past the limit", { paymentAdvance: { ...contractWith().paymentAdvance, previousAdvanceRemaining: 5e15, currentAdvanceAmount: 5e15 } }, false],
    ["account splits that add up past the limit", { accountSplits: [{ id: "s", accountNumber: "", bankName: "", amount: 9e15 }, { id: "t", accountNumber: "", bankName: "", amount: 9e15 }] }, false],
  ])("%s", (_name, overrides, exact) => {
    expect(moneyFiguresExact(contractWith(overrides))).toBe(exact);
  });

  it("within the limit every figure prints as computed; past it the last digits are noise", () => {
    const within = contractTotals(contractWith({ items: [item("a", 1, maxExactAmount - 1), item("b", 1, 1)], vatMode: "included" }));
    expect(formatMoney(within.grandTotal)).toBe("9.007.199.254.740.991");
    const past = contractTotals(contractWith({ items: [item("a", 1, maxExactAmount), item("b", 1, 2), item("c", 1, 1)], vatMode: "included" }));
    expect(formatMoney(past.grandTotal)).not.toBe("9.007.199.254.740.994");
  });
});
