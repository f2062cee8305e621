// What the builders compute again and again from the same inputs, kept: the parsed lines of a rich text, the
// figures of an item table, the rows of the sheet's item tables, the parts of a sheet's document and the decoded
// signature images. The preview rebuilds a document on each keystroke; with these, a build only pays for what
// changed, and the sheet sees at once which blocks are the same.
// Later builds share every kept value: parsed text and figures are frozen, kept table rows are never written to.
import { computeItemTable, parseRichLines, type ItemTableRow, type ItemTotals, type RichSegment } from "../calc";
import type { AppSettings, CompetitiveQuote, Contract, SignatureImage } from "../model";
import type { DocContext } from "./context";
import { makeImageRun } from "./images";
import { sameMembersRead, trackReads } from "./readTracking";
import type { DocTarget, ImageRun } from "./tree";

/** A map that forgets its oldest entry once it holds `limit` of them. */
export class BoundedCache<K, V> {
  private readonly entries = new Map<K, V>();
  constructor(private readonly limit: number) {}

  get(key: K): V | undefined {
    return this.entries.get(key);
  }

  /** Stores the value as the newest entry. */
  set(key: K, value: V): V {
    if (!this.entries.delete(key) && this.entries.size >= this.limit) {
      this.entries.delete(this.entries.keys().next().value as K);
    }
    this.entries.set(key, value);
    return value;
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

/** Whose figures a kept result is: the contract's own or one quotation's, so that tables of both keep their rows apart. */
const origins = new WeakMap<ItemTotals, string>();

/** "contract", "quote|<id>", or "" for figures computed elsewhere. */
export function totalsOrigin(totals: ItemTotals): string {
  return origins.get(totals) ?? "";
}

function totalsOf(contract: Contract, prices: CompetitiveQuote["itemUnitPrices"] | null, origin: string): ItemTotals {
  const items = contract.items;
  const compute = () => {
    const totals = freezeTotals(computeItemTable(items, contract.vatMode, contract.vatRate, prices ?? undefined));
    origins.set(totals, origin);
    return totals;
  };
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
  return totalsOf(contract, null, "contract");
}

/** The figures of one competitive quotation: the contract's items with the vendor's prices. */
export function quoteTotalsOf(contract: Contract, quote: CompetitiveQuote): ItemTotals {
  return totalsOf(contract, quote.itemUnitPrices ?? noPrices, `quote|${String(quote.id)}`);
}

/** A row of the item figures and a table row made from it (with the text outside the row that went in). */
interface KeptRow {
  readonly source: ItemTableRow;
  readonly extra: string;
  readonly made: unknown;
}

/** Per layout of an item table: the rows of its last build, by the item they show. */
const keptLayouts = new BoundedCache<string, Map<string, KeptRow>>(48);

function sameMembers(a: object, b: object): boolean {
  const x = a as Record<string, unknown>;
  const y = b as Record<string, unknown>;
  const keys = Object.keys(x);
  if (keys.length !== Object.keys(y).length) return false;
  for (const key of keys) if (!Object.is(x[key], y[key]) || !(key in y)) return false;
  return true;
}

function sameFigureRow(a: ItemTableRow, b: ItemTableRow): boolean {
  return (
    a === b ||
    (a.isGroup === b.isGroup &&
      a.displayStt === b.displayStt &&
      Object.is(a.amount, b.amount) &&
      (a.item === b.item || sameMembers(a.item, b.item)))
  );
}

/**
 * The table rows of the item figures for one layout of a table. `layoutKey` must name everything the rows are made
 * from beyond the figure row (the kit's measures, the columns and their widths); `extraOf` gives any further text a
 * row is made from; the key also names whose figures they are (`totalsOrigin`), so that the tables of the contract
 * and of each quotation keep their rows apart. A row whose item, number and amount are what they were at the last build of the layout is the
 * same row object as then: a keystroke elsewhere, or in one item, leaves the other rows of a large table alone, and
 * the sheet sees at once that they did not change. Kept rows are shared by later builds and never written to.
 * Only the sheet's rows are kept: a Word file is built once, and keeping its rows would only cost memory.
 */
export function keptItemRows<T>(
  target: DocTarget,
  layoutKey: string,
  rows: readonly ItemTableRow[],
  make: (row: ItemTableRow) => T,
  extraOf: (row: ItemTableRow) => string = () => "",
): T[] {
  if (target !== "preview") return rows.map(make);
  const before = keptLayouts.get(layoutKey);
  const now = new Map<string, KeptRow>();
  const out: T[] = [];
  for (const row of rows) {
    const extra = extraOf(row);
    const id = `${row.isGroup ? "group" : "item"}|${String(row.item.id)}`;
    const old = before?.get(id);
    const kept = old && old.extra === extra && sameFigureRow(old.source, row) ? old : { source: row, extra, made: make(row) };
    if (!now.has(id)) now.set(id, kept);
    out.push(kept.made as T);
  }
  keptLayouts.set(layoutKey, now);
  return out;
}

const imageCache = new BoundedCache<string, Map<string, ImageRun | null>>(32);

/** The image run of a data URL at a size for a target, decoded once per data URL, size and target. */
export function imageRunOf(
  dataUrl: string | null | undefined,
  widthPx: number,
  maxHeightPx: number,
  target: DocTarget,
): ImageRun | null {
  if (!dataUrl) return null;
  let sizes = imageCache.get(dataUrl);
  if (!sizes) sizes = imageCache.set(dataUrl, new Map());
  const key = `${widthPx}|${maxHeightPx}|${target}`;
  if (sizes.has(key)) return sizes.get(key) ?? null;
  const image = makeImageRun(dataUrl, widthPx, maxHeightPx, target);
  sizes.set(key, image ? Object.freeze(image) : null);
  return image;
}

/** A part of a document as last built for the sheet, and what it was built from. */
interface KeptPart {
  readonly settings: AppSettings;
  readonly signatures: readonly SignatureImage[];
  readonly includeSignatures: boolean;
  readonly contract: Contract;
  readonly reads: ReadonlySet<string> | null;
  readonly value: unknown;
}

const keptParts = new BoundedCache<string, KeptPart>(256);

/**
 * A part of a document for the sheet, built again only when a member of the contract that it read has changed (or
 * the settings, the signature images or the export option): typing in the subject leaves the item table, the
 * clauses and the signatures of the contract the very same blocks as before, so neither the build nor the sheet's
 * comparison pays for them. `name` names the part within all documents; `build` reads the contract only through
 * the contract it is given. The Word file builds every part anew.
 */
export function keptPart<T>(ctx: DocContext, name: string, build: (contract: Contract) => T): T {
  if (ctx.target !== "preview") return build(ctx.contract);
  const { settings, signatures, contract } = ctx;
  const includeSignatures = ctx.options.includeSignatures;
  const old = keptParts.get(name);
  if (
    old &&
    old.settings === settings &&
    old.signatures === signatures &&
    old.includeSignatures === includeSignatures &&
    sameMembersRead(old.reads, old.contract, contract)
  ) {
    return old.value as T;
  }
  const tracked = trackReads(contract);
  const value = build(tracked.view);
  keptParts.set(name, { settings, signatures, includeSignatures, contract, reads: tracked.reads(), value });
  return value;
}
