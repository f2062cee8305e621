import { describe, expect, it } from "vitest";
import {
  builtInGoverningAgency,
  defaultOpinionSections,
  defaultWorkspace,
  newContract,
  type Contract,
  type ItemRow,
  type LineItem,
  type PartyBProfile,
} from "../../../model";
import { deepFreeze } from "../../../test/freeze";
import {
  addCompetitiveQuote,
  addHandoverLink,
  addOpinionSection,
  chooseQuoteVendor,
  editOpinionSection,
  patchHandoverLink,
  pricedItems,
  priceLineLabel,
  quoteTotalLine,
  removeHandoverLink,
  removeOpinionSection,
  removeQuote,
  setQuotePrice,
  setSharedPaperField,
  settlementLine,
  shownGoverningAgency,
  shownOpinionSections,
  shownProposalText,
  shownQuotePrice,
  suggestionPercent,
  suggestQuotePrices,
} from "./handover";

const item = (id: string, unitPrice: number, quantity = 1, title = "Hạng mục " + id): ItemRow => ({
  id,
  title,
  specs: "",
  unit: "Gói",
  quantity,
  unitPrice,
});
const group = (id: string): LineItem => ({ id, isGroupHeader: true, groupRoman: "", title: "Nhóm", specs: "", unit: "", quantity: 0, unitPrice: 0 });

/** A contract without VAT on top, with these items and one blank quotation "q1". */
function contractWith(items: LineItem[], patch: Partial<Contract> = {}): Contract {
  const base = newContract("design", defaultWorkspace());
  const contract: Contract = { ...base, items, vatMode: "included", vatRate: 0, competitiveQuotes: [], ...patch };
  return patch.competitiveQuotes ? contract : addCompetitiveQuote(() => "q1")(contract);
}

const quoteOf = (contract: Contract, id = "q1") => contract.competitiveQuotes.find((q) => q.id === id)!;

describe("handover links", () => {
  it("adds a product link at the end, edits and deletes by id", () => {
    const start = deepFreeze(contractWith([], { handoverLinks: [{ id: "l0", label: "Drive", url: "https://x" }] }));
    const added = addHandoverLink(() => "l1")(start);
    expect(added.handoverLinks).toEqual([
      { id: "l0", label: "Drive", url: "https://x" },
      { id: "l1", label: "Link sản phẩm", url: "" },
    ]);
    const edited = patchHandoverLink("l1", { url: "https://y" })(added);
    expect(edited.handoverLinks[1]).toEqual({ id: "l1", label: "Link sản phẩm", url: "https://y" });
    expect(removeHandoverLink("l0")(edited).handoverLinks.map((l) => l.id)).toEqual(["l1"]);
  });
});

describe("competitive quotations", () => {
  it("a new quotation is numbered after those there are, dated as the main quotation, and keeps its label after deletes", () => {
    const start = deepFreeze(contractWith([item("a", 100)], { mainQuoteDate: "2026-03-04" }));
    const two = addCompetitiveQuote(() => "q2")(start);
    expect(quoteOf(two, "q2")).toEqual({
      id: "q2",
      label: "Báo giá cạnh tranh 2",
      vendorName: "",
      vendorAddress: "",
      vendorTaxCode: "",
      vendorSalutation: "Ông",
      vendorRepName: "",
      vendorRepTitle: "Giám đốc",
      vendorAccount: "",
      quoteDate: "2026-03-04",
      validityDays: 30,
      itemUnitPrices: {},
    });
    const left = removeQuote("q1")(two);
    expect(left.competitiveQuotes.map((q) => [q.id, q.label])).toEqual([["q2", "Báo giá cạnh tranh 2"]]);
    expect(addCompetitiveQuote(() => "q3")(left).competitiveQuotes[1].label).toBe("Báo giá cạnh tranh 2");
  });

  const entry = (patch: Partial<PartyBProfile>): PartyBProfile => ({
    id: "pb1",
    name: "Công ty Lam Sơn",
    shortName: "Lam Sơn",
    address: "12 Phố Huế",
    taxCode: "0101",
    phone: "",
    salutation: "Bà",
    representativeName: "Trần Thị Mai",
    representativeTitle: "Giám đốc",
    authorizationText: "",
    beneficiaryName: "",
    bankAccount: "123456",
    bankName: "Ngân hàng Tân Lập",
    ...patch,
  });

  it.each([
    ["number and bank", {}, "123456 Ngân hàng Tân Lập"],
    ["number without bank", { bankName: "" }, "123456"],
    ["bank without number", { bankAccount: "" }, "Ngân hàng Tân Lập"],
    ["neither", { bankAccount: "", bankName: "" }, ""],
  ])("choosing a directory vendor (%s) copies its particulars and account line, keeping prices and date", (_, patch, account) => {
    const start = deepFreeze(
      setQuotePrice("q1", "a", 900)(contractWith([item("a", 100)], { mainQuoteDate: "2026-01-02" })),
    );
    const withImages = { ...start, competitiveQuotes: [{ ...quoteOf(start), signatureId: "old_sig", stampId: "old_stamp" }] };
    const chosen = chooseQuoteVendor("q1", [entry({ signatureId: "sig_b", ...patch })], "pb1")!(withImages);
    const { id: _id, label: _label, ...rest } = quoteOf(chosen);
    expect(rest).toEqual({
      partyBId: "pb1",
      vendorName: "Công ty Lam Sơn",
      vendorAddress: "12 Phố Huế",
      vendorTaxCode: "0101",
      vendorSalutation: "Bà",
      vendorRepName: "Trần Thị Mai",
      vendorRepTitle: "Giám đốc",
      vendorAccount: account,
      quoteDate: "2026-01-02",
      validityDays: 30,
      itemUnitPrices: { a: 900 },
      // The entry's images replace the old ones; an entry without a stamp leaves none.
      signatureId: "sig_b",
    });
  });

  it("the empty choice and a vanished entry change nothing", () => {
    expect(chooseQuoteVendor("q1", [entry({})], "")).toBeNull();
    expect(chooseQuoteVendor("q1", [entry({})], "gone")).toBeNull();
  });

  it("the first card suggests at 5 %, every other at 10 %", () => {
    expect([0, 1, 2, 5].map(suggestionPercent)).toEqual([5, 10, 10, 10]);
  });

  it.each([
    [1_500_000, 5, 1_600_000],
    [20_000_000, 5, 21_000_000],
    [900, 5, 1_000],
    [0, 5, 0],
    [10_000_000, 10, 11_000_000],
  ])("a suggestion from %i at %i %%: %i, replacing a typed price; group rows get none", (price, percent, expected) => {
    const start = deepFreeze(setQuotePrice("q1", "a", 7)(contractWith([group("g"), item("a", price)])));
    expect(quoteOf(suggestQuotePrices("q1", percent)(start)).itemUnitPrices).toEqual({ a: expected });
  });

  it("a typed price is stored, 0 included; an emptied field returns the item to the contract's price", () => {
    const start = deepFreeze(contractWith([item("a", 1_000_000, 2), item("b", 500_000)]));
    const typed = setQuotePrice("q1", "b", 600_000)(setQuotePrice("q1", "a", 0)(start));
    expect(quoteOf(typed).itemUnitPrices).toEqual({ a: 0, b: 600_000 });
    expect(quoteTotalLine(typed, quoteOf(typed)).text).toBe("600.000 đ (-1.900.000 đ)");

    const cleared = setQuotePrice("q1", "a", null)(typed);
    expect(quoteOf(cleared).itemUnitPrices).toEqual({ b: 600_000 });
    const [a, b] = pricedItems(cleared);
    expect([shownQuotePrice(quoteOf(cleared), a), shownQuotePrice(quoteOf(cleared), b)]).toEqual([1_000_000, 600_000]);
    expect(quoteTotalLine(cleared, quoteOf(cleared)).text).toBe("2.600.000 đ (+100.000 đ)");
  });

  it.each([
    ["no prices of its own", {}, "2.000.000 đ (+0 đ)", "notAbove"],
    ["dearer", { a: 1_200_000 }, "2.400.000 đ (+400.000 đ)", "above"],
    ["cheaper", { a: 900_000 }, "1.800.000 đ (-200.000 đ)", "notAbove"],
  ] as const)("total line of a quotation with %s", (_, prices, text, tone) => {
    const contract = contractWith([item("a", 1_000_000, 2)]);
    const quote = { ...quoteOf(contract), itemUnitPrices: { ...prices } };
    expect(quoteTotalLine(contract, quote)).toEqual({ text, tone });
  });

  it("the total line counts VAT on top the way the contract does", () => {
    const contract = contractWith([item("a", 1_000_000)], { vatMode: "excluded_added", vatRate: 10 });
    const quote = { ...quoteOf(contract), itemUnitPrices: { a: 2_000_000 } };
    expect(quoteTotalLine(contract, quote).text).toBe("2.200.000 đ (+1.100.000 đ)");
  });

  it("price lines number the items without groups and name an untitled one", () => {
    const items = pricedItems(contractWith([group("g"), item("a", 1), item("b", 2, 1, "")]));
    expect(items.map((it, i) => priceLineLabel(i + 1, it))).toEqual(["1. Hạng mục a", "2. (Hạng mục)"]);
  });
});

describe("advance request", () => {
  it.each([
    [12_000_000, "Đề nghị thanh toán: 12.000.000 đ", { label: "Thừa nộp trả: ", amount: "3.000.000 đ", tone: "surplus" }],
    [20_000_000, "Đề nghị thanh toán: 20.000.000 đ", { label: "Thiếu bổ sung: ", amount: "5.000.000 đ", tone: "shortfall" }],
    [15_000_000, "Đề nghị thanh toán: 15.000.000 đ", { label: "Thiếu bổ sung: ", amount: "0 đ", tone: "shortfall" }],
  ])("advances of 10M + 5M against %i", (total, requested, balance) => {
    const contract = contractWith([item("a", total)]);
    const advanced = { ...contract, paymentAdvance: { ...contract.paymentAdvance, previousAdvanceRemaining: 10_000_000, currentAdvanceAmount: 5_000_000 } };
    expect(settlementLine(advanced)).toEqual({ requested, balance });
  });

  it.each([
    ["requesterName", "requesterName", "requesterName"],
    ["department", "department", "departmentName"],
    ["departmentHeadName", "departmentHeadName", "departmentHeadName"],
  ] as const)("%s is written into both papers", (field, advanceKey, proposalKey) => {
    const start = deepFreeze(contractWith([]));
    const next = setSharedPaperField(field, "Ngô Văn Bình")(start);
    expect([next.paymentAdvance[advanceKey], next.paymentProposal[proposalKey]]).toEqual(["Ngô Văn Bình", "Ngô Văn Bình"]);
    // Nothing else of either paper moves.
    expect({ ...next.paymentAdvance, [advanceKey]: start.paymentAdvance[advanceKey] }).toEqual(start.paymentAdvance);
    expect({ ...next.paymentProposal, [proposalKey]: start.paymentProposal[proposalKey] }).toEqual(start.paymentProposal);
  });
});

describe("payment proposal", () => {
  /** A contract whose proposal lacks these keys, as older stored data may. */
  function without(...keys: string[]): Contract {
    const contract = contractWith([]);
    const proposal: Record<string, unknown> = { ...contract.paymentProposal };
    for (const key of keys) delete proposal[key];
    return { ...contract, paymentProposal: proposal as unknown as Contract["paymentProposal"] };
  }

  it.each([
    ["timeLabel", "Thời gian thực hiện"],
    ["departmentHeadTitle", "Trưởng phòng"],
    ["costLeadIn", "Chi phí cụ thể:"],
    ["closingText", "Kính trình Lãnh đạo xem xét, cho ý kiến chỉ đạo./."],
    ["introText", ""],
    ["timeValueOverride", ""],
    ["contentDetailsHtml", ""],
  ] as const)("%s shows %j while absent; a stored empty text stays empty", (key, shown) => {
    expect(shownProposalText(without(key), key)).toBe(shown);
    const emptied = without();
    expect(shownProposalText({ ...emptied, paymentProposal: { ...emptied.paymentProposal, [key]: "" } }, key)).toBe("");
  });

  it.each([
    ["the proposal's own", "SỞ A", "SỞ B", "SỞ A"],
    ["a stored empty one", "", "SỞ B", ""],
    ["Party A's while absent", undefined, "SỞ B", "SỞ B"],
    ["the built-in body when Party A has none", undefined, "  ", builtInGoverningAgency],
  ])("the governing body field shows %s", (_, own, partyA, shown) => {
    const base = own === undefined ? without("governingAgency") : without();
    const contract: Contract = {
      ...base,
      partyA: { ...base.partyA, governingAgency: partyA },
      paymentProposal: own === undefined ? base.paymentProposal : { ...base.paymentProposal, governingAgency: own },
    };
    expect(shownGoverningAgency(contract)).toBe(shown);
  });

  it("opinion headings: the defaults while absent; each edit stores the whole list", () => {
    const absent = deepFreeze(without("opinionSections"));
    const defaults = defaultOpinionSections();
    expect(shownOpinionSections(absent)).toEqual(defaults);
    expect(removeOpinionSection(1)(absent).paymentProposal.opinionSections).toEqual([defaults[0], defaults[2]]);
    expect(addOpinionSection()(absent).paymentProposal.opinionSections).toEqual([...defaults, "Ý KIẾN CỦA ..."]);
    expect(editOpinionSection(2, "Ý KIẾN GIÁM ĐỐC")(absent).paymentProposal.opinionSections).toEqual([
      defaults[0],
      defaults[1],
      "Ý KIẾN GIÁM ĐỐC",
    ]);
  });

  it("deleting every heading stores an empty list, which the screen then shows as empty", () => {
    let contract: Contract = without("opinionSections");
    for (let i = 0; i < defaultOpinionSections().length; i++) contract = removeOpinionSection(0)(contract);
    expect(contract.paymentProposal.opinionSections).toEqual([]);
    expect(shownOpinionSections(contract)).toEqual([]);
  });
});
