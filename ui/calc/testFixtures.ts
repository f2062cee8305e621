// Small records for the calculation tests.

import type { CompetitiveQuote, Contract, GroupRow, ItemRow } from "../model";

export const item = (id: string, quantity: unknown, unitPrice: unknown, extra: Partial<ItemRow> = {}): ItemRow =>
  ({ id, title: id, specs: "", unit: "Gói", quantity, unitPrice, manualAmount: null, ...extra }) as ItemRow;

export const group = (id: string, groupRoman = ""): GroupRow => ({
  id,
  isGroupHeader: true,
  groupRoman,
  title: id.toUpperCase(),
  specs: "",
  unit: "",
  quantity: 0,
  unitPrice: 0,
});

export const quote = (id: string, vendorName: string, itemUnitPrices: Record<string, number> = {}): CompetitiveQuote =>
  ({ id, label: "Báo giá cạnh tranh", vendorName, itemUnitPrices }) as CompetitiveQuote;

/** A filled-in contract worth 25,000,000 đồng; the overrides replace whole members. */
export function contractWith(overrides: Partial<Contract> = {}): Contract {
  return {
    contractNumber: "01/2025/HĐKT",
    subjectName: "Thiết kế logo",
    contractDate: "2025-03-10",
    acceptanceDate: "2025-03-20",
    liquidationDate: "2025-03-24",
    mainQuoteDate: "2025-03-07",
    acceptanceNumber: "",
    article2LeadIn: "",
    partyA: { name: "Trung tâm Văn hóa Quenlar", shortName: "TTVH" },
    partyB: { name: "Công ty TNHH Ánh Dương" },
    items: [item("a", 1, 25_000_000)],
    vatMode: "included",
    vatRate: 0,
    useSplitAccounts: false,
    accountSplits: [],
    competitiveQuotes: [],
    legalBases: [],
    useNegotiationBasis: false,
    negotiationMinutesDate: "2025-03-09",
    useAwardDecisionBasis: false,
    awardDecisionNumber: "",
    awardDecisionDate: "2025-03-09",
    awardDecisionPackageName: "",
    paymentAdvance: { previousAdvanceRemaining: 0, currentAdvanceAmount: 0 },
    useScriptAnnex: false,
    ...overrides,
  } as Contract;
}
