// The changes the handover and payment step makes to the contract, and what its lines show. Pure: every updater
// gives a new contract and leaves the old one as it was.
import { advanceSettlement, contractTotals, formatMoney, quoteTotals, suggestCompetitivePrices } from "../../../calc";
import {
  builtInGoverningAgency,
  defaultOpinionSections,
  newId,
  type CompetitiveQuote,
  type Contract,
  type HandoverLink,
  type ItemRow,
  type PartyBProfile,
  type PaymentAdvance,
  type PaymentProposal,
} from "../../../model";
import { patchRow, removeRow, removeRowAt, updateRowAt } from "../../../components/rowOps";
import type { ContractUpdater } from "../stepScreen";

// ---------------------------------------------------------------------------
// Handover record

export const handoverIntroVerbOptions = [
  { value: "đã hoàn thành việc", label: "đã hoàn thành việc (Dịch vụ / Thiết kế / TVC)" },
  { value: "đã vận chuyển và bàn giao", label: "đã vận chuyển và bàn giao (Hàng hóa / Áo)" },
] as const;

export const newHandoverLinkId = (): string => newId("lnk");

export function addHandoverLink(makeId = newHandoverLinkId): ContractUpdater {
  return (contract) => ({
    ...contract,
    handoverLinks: [...(contract.handoverLinks ?? []), { id: makeId(), label: "Link sản phẩm", url: "" }],
  });
}

export function patchHandoverLink(id: string, patch: Partial<Omit<HandoverLink, "id">>): ContractUpdater {
  return (contract) => ({ ...contract, handoverLinks: patchRow<HandoverLink>(contract.handoverLinks ?? [], id, patch) });
}

export function removeHandoverLink(id: string): ContractUpdater {
  return (contract) => ({ ...contract, handoverLinks: removeRow(contract.handoverLinks ?? [], id) });
}

// ---------------------------------------------------------------------------
// Competitive quotations

export const newQuoteId = (): string => newId("cq");

/** A blank quotation at the end, numbered after the quotations there are now and dated as the main quotation. */
export function addCompetitiveQuote(makeId = newQuoteId): ContractUpdater {
  return (contract) => {
    const quotes = contract.competitiveQuotes ?? [];
    const quote: CompetitiveQuote = {
      id: makeId(),
      label: `Báo giá cạnh tranh ${quotes.length + 1}`,
      vendorName: "",
      vendorAddress: "",
      vendorTaxCode: "",
      vendorSalutation: "Ông",
      vendorRepName: "",
      vendorRepTitle: "Giám đốc",
      vendorAccount: "",
      quoteDate: contract.mainQuoteDate,
      validityDays: 30,
      itemUnitPrices: {},
    };
    return { ...contract, competitiveQuotes: [...quotes, quote] };
  };
}

export function patchQuote(id: string, patch: Partial<Omit<CompetitiveQuote, "id">>): ContractUpdater {
  return (contract) => ({ ...contract, competitiveQuotes: patchRow<CompetitiveQuote>(contract.competitiveQuotes ?? [], id, patch) });
}

export function removeQuote(id: string): ContractUpdater {
  return (contract) => ({ ...contract, competitiveQuotes: removeRow(contract.competitiveQuotes ?? [], id) });
}

/** The account line of a directory entry: its number and its bank, whichever are there, joined by one blank. */
export function vendorAccountLine(entry: Pick<PartyBProfile, "bankAccount" | "bankName">): string {
  return [entry.bankAccount, entry.bankName].filter((part) => typeof part === "string" && part !== "").join(" ");
}

/**
 * The quotation's vendor taken from the directory entry `partyBId`; null (nothing to do) for the empty choice or an
 * entry that no longer exists. Prices and date stay; the entry's images replace the quotation's.
 */
export function chooseQuoteVendor(
  quoteId: string,
  directory: readonly PartyBProfile[],
  partyBId: string,
): ContractUpdater | null {
  const entry = partyBId === "" ? undefined : directory.find((p) => p.id === partyBId);
  if (!entry) return null;
  return (contract) => ({
    ...contract,
    competitiveQuotes: (contract.competitiveQuotes ?? []).map((quote) => {
      if (quote.id !== quoteId) return quote;
      const { signatureId: _signature, stampId: _stamp, ...rest } = quote;
      return {
        ...rest,
        partyBId: entry.id,
        vendorName: entry.name,
        vendorAddress: entry.address,
        vendorTaxCode: entry.taxCode,
        vendorSalutation: entry.salutation,
        vendorRepName: entry.representativeName,
        vendorRepTitle: entry.representativeTitle,
        vendorAccount: vendorAccountLine(entry),
        ...(entry.signatureId ? { signatureId: entry.signatureId } : {}),
        ...(entry.stampId ? { stampId: entry.stampId } : {}),
      };
    }),
  });
}

/** The percentage of the suggestion button of the card at `index`: 5 on the first card, 10 on the others. */
export function suggestionPercent(index: number): number {
  return index === 0 ? 5 : 10;
}

/** Every price of the quotation replaced by the suggestion for `percent` above the contract's prices. */
export function suggestQuotePrices(quoteId: string, percent: number): ContractUpdater {
  return (contract) => patchQuote(quoteId, { itemUnitPrices: suggestCompetitivePrices(contract.items, percent) })(contract);
}

export function suggestionNotice(percent: number): string {
  return `Đã tự động gợi ý đơn giá cao hơn +${percent}% và làm tròn đẹp.`;
}

/**
 * The quotation's price of one item: a number stores it (0 included); null, from an emptied field, takes the item
 * out of the map so the quotation uses the contract's price again.
 */
export function setQuotePrice(quoteId: string, itemId: string, price: number | null): ContractUpdater {
  return (contract) => {
    const quote = (contract.competitiveQuotes ?? []).find((q) => q.id === quoteId);
    if (!quote) return contract;
    const { [itemId]: _old, ...others } = quote.itemUnitPrices ?? {};
    return patchQuote(quoteId, { itemUnitPrices: price === null ? others : { ...others, [itemId]: price } })(contract);
  };
}

/** The items that take a price: every row that is not a group row, in item order. */
export function pricedItems(contract: Pick<Contract, "items">): ItemRow[] {
  return (contract.items ?? []).filter((item): item is ItemRow => item.isGroupHeader !== true);
}

/** What an item's price line is called: its position among the priced items from 1 and its title. */
export function priceLineLabel(position: number, item: ItemRow): string {
  return `${position}. ${item.title || "(Hạng mục)"}`;
}

/** The price a quotation's field shows: its own when it has one for the item, else the item's. */
export function shownQuotePrice(quote: CompetitiveQuote, item: ItemRow): number {
  const prices = quote.itemUnitPrices ?? {};
  return Object.prototype.hasOwnProperty.call(prices, item.id) ? prices[item.id] : item.unitPrice;
}

export interface QuoteTotalLine {
  text: string;
  /** "above" when the quotation is dearer than the contract, "notAbove" otherwise. */
  tone: "above" | "notAbove";
}

/** The quotation's grand total and its difference to the contract's, as the card's total line shows them. */
export function quoteTotalLine(contract: Contract, quote: CompetitiveQuote): QuoteTotalLine {
  const total = quoteTotals(contract, quote).grandTotal;
  const difference = total - contractTotals(contract).grandTotal;
  const signed = difference >= 0 ? "+" + formatMoney(difference) : formatMoney(difference);
  return { text: `${formatMoney(total)} đ (${signed} đ)`, tone: difference > 0 ? "above" : "notAbove" };
}

// ---------------------------------------------------------------------------
// Advance request and payment proposal

export interface SettlementLine {
  requested: string;
  balance: { label: string; amount: string; tone: "surplus" | "shortfall" };
}

export function settlementLine(contract: Contract): SettlementLine {
  const f = advanceSettlement(contract);
  return {
    requested: `Đề nghị thanh toán: ${formatMoney(f.requestedPayment)} đ`,
    balance:
      f.surplusReturn > 0
        ? { label: "Thừa nộp trả: ", amount: `${formatMoney(f.surplusReturn)} đ`, tone: "surplus" }
        : { label: "Thiếu bổ sung: ", amount: `${formatMoney(f.deficitSupplement)} đ`, tone: "shortfall" },
  };
}

export function setAdvanceField<K extends keyof PaymentAdvance>(key: K, value: PaymentAdvance[K]): ContractUpdater {
  return (contract) => ({ ...contract, paymentAdvance: { ...contract.paymentAdvance, [key]: value } });
}

export function setProposalField<K extends keyof PaymentProposal>(key: K, value: PaymentProposal[K]): ContractUpdater {
  return (contract) => ({ ...contract, paymentProposal: { ...contract.paymentProposal, [key]: value } });
}

/** The fields that are one on the screen and kept in both papers: the advance request's key and the proposal's. */
export const sharedPaperFields = {
  requesterName: ["requesterName", "requesterName"],
  department: ["department", "departmentName"],
  departmentHeadName: ["departmentHeadName", "departmentHeadName"],
} as const satisfies Record<string, readonly [keyof PaymentAdvance, keyof PaymentProposal]>;

export function setSharedPaperField(field: keyof typeof sharedPaperFields, value: string): ContractUpdater {
  const [advanceKey, proposalKey] = sharedPaperFields[field];
  return (contract) => setProposalField(proposalKey, value)(setAdvanceField(advanceKey, value)(contract));
}

/** The proposal's texts that show a default while their key is absent. */
export const proposalTextDefaults = {
  timeLabel: "Thời gian thực hiện",
  departmentHeadTitle: "Trưởng phòng",
  costLeadIn: "Chi phí cụ thể:",
  closingText: "Kính trình Lãnh đạo xem xét, cho ý kiến chỉ đạo./.",
} as const;

const hasKey = (record: object | undefined, key: string): boolean =>
  record != null && Object.prototype.hasOwnProperty.call(record, key);

/**
 * What a text field of the proposal shows: the stored text, also when empty; while the key is absent, the default
 * of `proposalTextDefaults` or an empty field.
 */
export function shownProposalText(contract: Contract, key: keyof PaymentProposal): string {
  const proposal = contract.paymentProposal;
  if (hasKey(proposal, key)) {
    const value = proposal[key];
    return typeof value === "string" ? value : "";
  }
  return (proposalTextDefaults as Record<string, string>)[key] ?? "";
}

/** The governing body field: the proposal's; while absent, Party A's when it has one, else the built-in body. */
export function shownGoverningAgency(contract: Contract): string {
  if (hasKey(contract.paymentProposal, "governingAgency")) return shownProposalText(contract, "governingAgency");
  const fromPartyA = contract.partyA?.governingAgency;
  return typeof fromPartyA === "string" && fromPartyA.trim() !== "" ? fromPartyA : builtInGoverningAgency;
}

/** The opinion headings the screen edits: the stored list, even an empty one; while absent, the defaults. */
export function shownOpinionSections(contract: Contract): string[] {
  const stored = contract.paymentProposal?.opinionSections;
  return Array.isArray(stored) ? stored : defaultOpinionSections();
}

const withOpinionSections = (change: (sections: string[]) => string[]): ContractUpdater => (contract) =>
  setProposalField("opinionSections", change([...shownOpinionSections(contract)]))(contract);

export function addOpinionSection(): ContractUpdater {
  return withOpinionSections((sections) => [...sections, "Ý KIẾN CỦA ..."]);
}

export function editOpinionSection(index: number, text: string): ContractUpdater {
  return withOpinionSections((sections) => updateRowAt(sections, index, () => text));
}

export function removeOpinionSection(index: number): ContractUpdater {
  return withOpinionSections((sections) => removeRowAt(sections, index));
}
