// What the builders compute again and again from the same inputs, kept: the parsed lines of a rich text, the
// figures of an item table and the decoded signature images. The preview rebuilds every document on each
// keystroke; with these, a build only pays for what changed. Every kept value is frozen, since all later builds
// share it.
import { computeItemTable, parseRichLines, type ItemTotals, type RichSegment } from "../calc";
import type { CompetitiveQuote, Contract } from "../model";
import { makeImageRun } from "./images";
import type { ImageRun } from "./tree";

/** A map that forgets its oldest entry once it holds `limit` of them. */
export class BoundedCache<K, V> {
  private readonly entries = new Map<K, V>();
  constructor(private readonly limit: number) {}

  get(key: K): V | undefined {
    return this.entries.get(key);
  }

  set(key: K, value: V): V {
    if (!this.entries.has(key) && this.entries.size >= this.limit) {
      this.entries.delete(this.entries.keys().next().value as K);
    }
    this.entries.set(key, value);
    return value;
  }

  get size(): number {
    return this.entries.size;
  }
}

/** Freezes a value and everything in it that is a plain object or array (typed arrays stay as they are). */
export function deepFreeze<T>(value: T): T {
  if (typeof value !== "object" || value === null || Object.isFrozen(value) || ArrayBuffer.isView(value)) return value;
  for (const member of Object.values(value)) deepFreeze(member);
  return Object.freeze(value);
}

export type RichLines = readonly (readonly RichSegment[])[];

const richLineCache = new BoundedCache<string, RichLines>(4096);

/** The lines of a rich text, parsed once per distinct text. */
export function richLinesOf(markup: string | null | undefined): RichLines {
  const text = markup ?? "";
  return richLineCache.get(text) ?? richLineCache.set(text, deepFreeze(parseRichLines(text)));
}

interface TotalsEntry {
  readonly vatMode: Contract["vatMode"];
  readonly vatRate: number;
  readonly prices: CompetitiveQuote["itemUnitPrices"] | null;
  readonly totals: ItemTotals;
}

/** The figures and their rows frozen; the items in the rows are left alone (a group row holds the stored item). */
function freezeTotals(totals: ItemTotals): ItemTotals {
  for (const row of totals.rows) Object.freeze(row);
  Object.freeze(totals.rows);
  return Object.freeze(totals);
}

/** Per item list (the store replaces the list on every change of it, never edits it in place). */
const totalsCache = new WeakMap<object, TotalsEntry[]>();
/** Enough for the contract's own figures and those of a handful of competitive quotations. */
const totalsPerList = 12;

function totalsOf(contract: Contract, prices: CompetitiveQuote["itemUnitPrices"] | null): ItemTotals {
  const items = contract.items;
  const compute = () => freezeTotals(computeItemTable(items, contract.vatMode, contract.vatRate, prices ?? undefined));
  if (typeof items !== "object" || items === null) return compute();
  let entries = totalsCache.get(items);
  if (!entries) totalsCache.set(items, (entries = []));
  const found = entries.find((e) => e.vatMode === contract.vatMode && Object.is(e.vatRate, contract.vatRate) && e.prices === prices);
  if (found) return found.totals;
  const totals = compute();
  if (entries.length >= totalsPerList) entries.shift();
  entries.push({ vatMode: contract.vatMode, vatRate: contract.vatRate, prices, totals });
  return totals;
}

const noPrices: NonNullable<CompetitiveQuote["itemUnitPrices"]> = Object.freeze({});

/** The contract's own item figures, computed once per item list, VAT mode and rate. */
export function contractTotalsOf(contract: Contract): ItemTotals {
  return totalsOf(contract, null);
}

/** The figures of one competitive quotation: the contract's items with the vendor's prices. */
export function quoteTotalsOf(contract: Contract, quote: CompetitiveQuote): ItemTotals {
  return totalsOf(contract, quote.itemUnitPrices ?? noPrices);
}

/** Per figure row of a kept item table: the table rows made from it, by what else they were made from. */
const rowCache = new WeakMap<object, BoundedCache<string, unknown>>();

/**
 * A value made from one row of the item figures, kept as long as that row is: `key` must name everything else the
 * value was made from (the kit's measures, the column widths, any text outside the row). A large item table is
 * made once and shared by every later build and every document that prints it.
 */
export function keptFromRow<T>(source: object, key: string, make: () => T): T {
  let kept = rowCache.get(source);
  if (!kept) rowCache.set(source, (kept = new BoundedCache<string, unknown>(16)));
  const found = kept.get(key);
  if (found !== undefined) return found as T;
  return kept.set(key, deepFreeze(make())) as T;
}

const imageCache = new BoundedCache<string, Map<string, ImageRun | null>>(32);

/** The image run of a data URL at a size, decoded once per data URL and size. */
export function imageRunOf(dataUrl: string | null | undefined, widthPx: number, maxHeightPx: number): ImageRun | null {
  if (!dataUrl) return null;
  let sizes = imageCache.get(dataUrl);
  if (!sizes) sizes = imageCache.set(dataUrl, new Map());
  const key = `${widthPx}|${maxHeightPx}`;
  if (sizes.has(key)) return sizes.get(key) ?? null;
  const image = makeImageRun(dataUrl, widthPx, maxHeightPx);
  sizes.set(key, image ? Object.freeze(image) : null);
  return image;
}
