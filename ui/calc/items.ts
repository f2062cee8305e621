// The item table of a contract or of a competitive quotation, the competitive price
// suggestion and the advance settlement. Pure: nothing here is stored.

import type { CompetitiveQuote, Contract, LineItem, VatMode } from "../model";
import { readNumber, roundHalfUp, snapDecimal } from "./number";

export interface ItemTableRow {
  /** The group row itself, or the item with the unit price actually used (a copy where that price is another). */
  item: LineItem;
  /** The group's numeral or the item's number within its group. */
  displayStt: string;
  /** An item's amount; a group row's sum of its items. */
  amount: number;
  isGroup: boolean;
}

export interface ItemTotals {
  rows: ItemTableRow[];
  subtotalBeforeVat: number;
  vatAmount: number;
  grandTotal: number;
  /** Sum of the item quantities, not rounded. */
  totalQuantity: number;
}

export interface AdvanceFigures {
  totalAdvance: number;
  requestedPayment: number;
  surplusReturn: number;
  deficitSupplement: number;
}

/** Unit price per item id. */
export type PriceOverrides = Readonly<Record<string, unknown>>;

const ROMAN_NUMERALS = ["I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"];

function groupNumeral(own: unknown, counter: number): string {
  const trimmed = typeof own === "string" ? own.trim() : "";
  if (trimmed) return trimmed;
  return ROMAN_NUMERALS[counter] ?? String(counter + 1);
}

function hasOwn(map: PriceOverrides | null | undefined, key: string): boolean {
  return map != null && Object.prototype.hasOwnProperty.call(map, key);
}

/**
 * Numbers the rows (groups by numeral, items 1, 2, 3 … afresh under every group and on
 * their own before the first group), prices every item (an override beats the item's
 * price and its manual amount), sums the groups and adds VAT on top in "excluded_added".
 */
export function computeItemTable(
  items: readonly LineItem[] | null | undefined,
  vatMode: VatMode | string,
  vatRate: number,
  overrides?: PriceOverrides | null,
): ItemTotals {
  const rows: ItemTableRow[] = [];
  let subtotal = 0;
  let totalQuantity = 0;
  let groupCounter = 0;
  let currentGroup: ItemTableRow | null = null;
  let itemCounter = 0;
  let looseCounter = 0;

  for (const item of items ?? []) {
    if (item.isGroupHeader === true) {
      currentGroup = { item, displayStt: groupNumeral(item.groupRoman, groupCounter), amount: 0, isGroup: true };
      groupCounter += 1;
      itemCounter = 0;
      rows.push(currentGroup);
      continue;
    }
    const overridden = hasOwn(overrides, item.id);
    const price = overridden ? readNumber(overrides![item.id]) : readNumber(item.unitPrice);
    const quantity = readNumber(item.quantity);
    const manual = item.manualAmount;
    const amount =
      !overridden && typeof manual === "number" && Number.isFinite(manual)
        ? roundHalfUp(manual)
        : roundHalfUp(quantity * price);
    subtotal += amount;
    totalQuantity += quantity;
    let number: number;
    if (currentGroup) {
      number = ++itemCounter;
      currentGroup.amount += amount;
    } else {
      number = ++looseCounter;
    }
    // The stored item itself where it already holds the price used: a row of an unchanged item then shows the very
    // same item at every computation, which a kept row of the sheet recognises at once.
    const shown = Object.is(item.unitPrice, price) ? item : { ...item, unitPrice: price };
    rows.push({ item: shown, displayStt: String(number), amount, isGroup: false });
  }

  const rate = readNumber(vatRate);
  const vatAmount = vatMode === "excluded_added" && rate > 0 ? roundHalfUp((subtotal * rate) / 100) : 0;
  return { rows, subtotalBeforeVat: subtotal, vatAmount, grandTotal: subtotal + vatAmount, totalQuantity };
}

/** The contract's own figures. */
export function contractTotals(contract: Contract): ItemTotals {
  return computeItemTable(contract.items, contract.vatMode, contract.vatRate);
}

/** The figures of one competitive quotation: the contract's items, quantities and VAT with the vendor's prices. */
export function quoteTotals(contract: Contract, quote: CompetitiveQuote): ItemTotals {
  return computeItemTable(contract.items, contract.vatMode, contract.vatRate, quote.itemUnitPrices ?? {});
}

function priceStep(base: number): number {
  if (base >= 10_000_000) return 500_000;
  if (base >= 1_000_000) return 100_000;
  return 1_000;
}

/**
 * A unit price per item (group rows excluded): the item's price raised by `percent`,
 * rounded up to the step of its size (1,000 / 100,000 / 500,000), and always above the price.
 */
export function suggestCompetitivePrices(
  items: readonly LineItem[] | null | undefined,
  percent: number,
): Record<string, number> {
  // Collected as entries: an item id such as "__proto__" stays a key of the map.
  const suggestions: [string, number][] = [];
  const pct = readNumber(percent);
  for (const item of items ?? []) {
    if (item.isGroupHeader === true) continue;
    const base = readNumber(item.unitPrice);
    if (base <= 0) {
      suggestions.push([item.id, 0]);
      continue;
    }
    // One product, one division: 3,000,000 × 110 / 100 is exactly 3,300,000.
    const raised = (base * (100 + pct)) / 100;
    const step = priceStep(base);
    let suggestion = Math.ceil(snapDecimal(raised / step)) * step;
    if (suggestion <= base) suggestion = base + step;
    suggestions.push([item.id, suggestion]);
  }
  return Object.fromEntries(suggestions);
}

/** The advances received (negative entries count as 0) against the contract's grand total. */
export function advanceSettlement(contract: Contract): AdvanceFigures {
  const previous = Math.max(0, readNumber(contract.paymentAdvance?.previousAdvanceRemaining));
  const current = Math.max(0, readNumber(contract.paymentAdvance?.currentAdvanceAmount));
  const totalAdvance = previous + current;
  const requestedPayment = contractTotals(contract).grandTotal;
  const difference = totalAdvance - requestedPayment;
  return {
    totalAdvance,
    requestedPayment,
    surplusReturn: difference > 0 ? difference : 0,
    deficitSupplement: difference < 0 ? -difference : 0,
  };
}

/**
 * The largest amount the calculations hold exactly: beyond it a sum of whole đồng picks up binary noise in its
 * last digits (9.007.199.254.740.991).
 */
export const maxExactAmount = Number.MAX_SAFE_INTEGER;

/** Whether the figures of a table, the products and sums that make them included, all stay within the exact range. */
function tableExact(contract: Contract, overrides?: PriceOverrides | null): boolean {
  const { items, vatMode, vatRate } = contract;
  let sum = 0;
  for (const item of items ?? []) {
    if (item.isGroupHeader === true) continue;
    const overridden = hasOwn(overrides, item.id);
    const manual = item.manualAmount;
    const amount =
      !overridden && typeof manual === "number" && Number.isFinite(manual)
        ? manual
        : readNumber(item.quantity) * (overridden ? readNumber(overrides![item.id]) : readNumber(item.unitPrice));
    sum += Math.abs(amount);
    if (!(sum <= maxExactAmount)) return false;
  }
  // The VAT added is worked out from the subtotal times the rate.
  return vatMode !== "excluded_added" || sum * Math.abs(readNumber(vatRate)) <= maxExactAmount;
}

/**
 * Whether every money figure of the contract is computed exactly: its item table, each competitive quotation's,
 * the advances with the total they are set against, and the account splits. A figure typed beyond this range
 * would print with noise in its last digits. `totalsOf` gives the contract's own figures (a caller that keeps them
 * computed hands in its own).
 */
export function moneyFiguresExact(contract: Contract, totalsOf: (contract: Contract) => ItemTotals = contractTotals): boolean {
  if (!tableExact(contract)) return false;
  for (const quote of contract.competitiveQuotes ?? []) {
    if (!tableExact(contract, quote.itemUnitPrices ?? {})) return false;
  }
  const advances =
    Math.abs(readNumber(contract.paymentAdvance?.previousAdvanceRemaining)) +
    Math.abs(readNumber(contract.paymentAdvance?.currentAdvanceAmount)) +
    Math.abs(totalsOf(contract).grandTotal);
  if (!(advances <= maxExactAmount)) return false;
  let splits = 0;
  for (const split of contract.accountSplits ?? []) splits += Math.abs(readNumber(split.amount));
  return splits <= maxExactAmount;
}
