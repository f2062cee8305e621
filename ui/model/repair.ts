// Repair by field: every stored record is read against the type of each member it should hold, so that a
// value of the wrong type (a number where a text belongs, an object where a list belongs, null in a list of
// records) never reaches a screen. What is repaired is reported, so that the caller can keep the original
// text aside before it is overwritten.
//
//   text       a text stays; a number or a boolean becomes the text it is written as; anything else "", or the
//              member's own default where it has one (the VAT mode of the contract's type)
//   number     a number stays; a text that reads as a number becomes that number; anything else 0, or the
//              member's own default where it has one (a font size, a margin, a validity, a VAT rate)
//   bool       a boolean stays; "true"/"false" and numbers read as such; anything else false
//   lists      a value that is not a list becomes an empty list; a record in it that is not an object is
//              dropped; a missing list reads as an empty list (`fill`), except the optional ones whose
//              absence means their defaults
//   missing    in a contract (`fill` "all"), a text, number, boolean or map it lacks reads as "", 0 (or the
//              member's default), false or {}; the clauses it lacks, or the members of them it lacks, are those a
//              new contract of its type (of its clause set) starts with
//   ids        in a list of records that are found by their id, an id is read as a text member is (a number as
//              the text it is written as, as every reference to it is read); then a record whose id is missing,
//              empty, or the id of an earlier record of the same list gets a new id of its kind; the first holder
//              of an id keeps it, so whatever named that id still names the record it named. The account lines
//              of a contract's Party A are found by their place, not by id: their ids are only read as texts
//   records    a nested record that is not an object becomes an empty one (and its lists are filled)
//
// Members that a record does not define are kept as they are; the order of the members is kept.
//
// A list or record that needs no repair and lacks nothing is returned as it is, not copied: loading a workspace of
// a thousand sound contracts then only reads them. Everything that is repaired is new, so a stored value is never
// changed in place.

import { defaultScheduleColumns } from "./catalogues";
import { defaultClauses } from "./clauses";
import { typeDefault } from "./factory";
import { newId } from "./ids";
import { presetMarginDefaults } from "./layout";
import { defaultSettings } from "./seed";
import { addedScheduleColumnWidth, defaultCopiesCount, defaultValidityDays } from "./texts";

type Json = Record<string, unknown>;

/** A default that may depend on the record that holds the member (the preset of the margins, the contract's type). */
type NumberDefault = number | ((record: Json) => number);
/**
 * The members a nested record takes when it lacks them (a missing record is these whole), from the record that
 * holds it and the stored record itself.
 */
type RecordDefaults = (holder: Json, stored: Json) => Json;

type Kind =
  | "text"
  | "number"
  | "numberOrNull"
  | "bool"
  | "textList"
  | "optionalTextList"
  | "textMap"
  | "numberMap"
  | { number: NumberDefault }
  | { text: (record: Json) => string }
  | { id: string | ((record: Json) => string) }
  | { list: Schema; optional?: boolean }
  | { record: Schema; optional?: boolean; noFill?: boolean; defaults?: RecordDefaults };

export type Schema = { [member: string]: Kind };

const isObject = (value: unknown): value is Json => typeof value === "object" && value !== null && !Array.isArray(value);

/** Members of one kind, from a list of names separated by blanks. */
function members(kind: Kind, names: string): Schema {
  return Object.fromEntries(names.split(/\s+/).filter(Boolean).map((name) => [name, kind]));
}

const texts = (names: string): Schema => members("text", names);
const numbers = (names: string): Schema => members("number", names);
const bools = (names: string): Schema => members("bool", names);
const listOf = (schema: Schema): Kind => ({ list: schema });
/** The identity of a record of a list, and the prefix of the new id it gets when it has none of its own. */
const id = (prefix: string | ((record: Json) => string)): Schema => ({ id: { id: prefix } });
const numberOr = (fallback: NumberDefault): Kind => ({ number: fallback });
const textOr = (fallback: (record: Json) => string): Kind => ({ text: fallback });

/**
 * The texts, numbers and flags of a contract's record that the program itself leaves out until they are set (a
 * signature not chosen, an item that is no group header): their absence is their default, so a record that lacks
 * them is not filled.
 */
const mayLack = new WeakMap<Schema, ReadonlySet<string>>();
function lacking(schema: Schema, names: string): Schema {
  mayLack.set(schema, new Set(names.split(/\s+/).filter(Boolean)));
  return schema;
}

const bankAccount = { ...id("acc"), ...texts("label accountNumber bankName") };
/**
 * An account line of a contract: the parties step edits and deletes the lines by their place, and selecting a profile
 * account again after its line was edited adds a second line with that account's id; so the id is a text, kept as
 * it is, and a line may lack it.
 */
const accountLine = lacking({ id: "text", ...texts("label accountNumber bankName") }, "id");
const link = { ...id("lnk"), ...texts("label url") };

export const partyAProfileSchema: Schema = {
  ...id("partyA"),
  ...texts("governingAgency name shortName unitCode address taxCode phone email defaultLocation defaultFundingSource"),
  bankAccounts: listOf(bankAccount),
  representatives: listOf({ ...id("rep"), ...texts("salutation fullName title authorizationText signatureId") }),
  handoverStaff: listOf({ ...id("staff"), ...texts("salutation fullName title department signatureId") }),
  ...texts("departmentHeadName paymentAccountantName chiefAccountantName unitHeadName unitHeadTitle stampId"),
};

export const partyBProfileSchema: Schema = {
  ...id("partyB"),
  ...texts(
    "name shortName address taxCode phone salutation representativeName representativeTitle authorizationText " +
      "beneficiaryName bankAccount bankName notes signatureId stampId",
  ),
};

export const legalBasisEntrySchema: Schema = { ...id("lb"), ...texts("label text"), enabledByDefault: "bool", category: "text" };

/** The printed width of an image uploaded on the library page when nothing else is given. */
const defaultImageWidthMm = 36;

export const signatureImageSchema: Schema = {
  ...id("sig"),
  ...texts("name roleHint dataUrl"),
  widthMm: numberOr(defaultImageWidthMm),
  createdAt: "text",
};

/** A margin that holds no number takes the margin of the settings' preset. */
const presetMargin = (member: keyof ReturnType<typeof presetMarginDefaults>): Kind =>
  numberOr((settings) => presetMarginDefaults(settings.preset)[member]);

export const settingsSchema: Schema = {
  preset: "text",
  marginTopMm: presetMargin("marginTopMm"),
  marginBottomMm: presetMargin("marginBottomMm"),
  marginLeftMm: presetMargin("marginLeftMm"),
  marginRightMm: presetMargin("marginRightMm"),
  fontSizePt: numberOr(defaultSettings.fontSizePt),
  lineSpacing: numberOr(defaultSettings.lineSpacing),
  showPageNumbers: "bool",
  defaultCity: "text",
  ...texts("defaultExportMode defaultExportFormat"),
  ...bools("includeSignaturesByDefault autoCheckUpdates"),
  updateManifestUrl: "text",
};

const contractPartyA: Schema = lacking({
  ...texts("profileId governingAgency name shortName unitCode address taxCode phone email"),
  selectedAccounts: listOf(accountLine),
  ...texts("salutation representativeName representativeTitle"),
  useAuthorization: "bool",
  ...texts(
    "authorizationText signatureId stampId handoverReceiverName handoverReceiverTitle handoverReceiverSalutation " +
      "handoverReceiverSignatureId departmentHeadSignatureId paymentAccountantSignatureId chiefAccountantSignatureId",
  ),
}, "signatureId stampId handoverReceiverSignatureId departmentHeadSignatureId paymentAccountantSignatureId chiefAccountantSignatureId");

const contractPartyB: Schema = lacking({
  ...texts("profileId name shortName address taxCode phone salutation representativeName representativeTitle"),
  useAuthorization: "bool",
  ...texts("authorizationText beneficiaryName bankAccount bankName signatureId stampId"),
}, "profileId signatureId stampId");

const itemColumns: Schema = {
  ...texts("sttLabel contentLabel unitLabel quantityLabel unitPriceLabel amountLabel noteLabel"),
  ...bools("showUnit showQuantity showUnitPrice showAmount showNote"),
};

const lineItem: Schema = lacking({
  ...id((item) => (item.isGroupHeader === true ? "grp" : "item")),
  isGroupHeader: "bool",
  ...texts("groupRoman title specs unit"),
  ...numbers("quantity unitPrice"),
  note: "text",
  manualAmount: "numberOrNull",
  hideQuantityPrice: "bool",
}, "isGroupHeader groupRoman note manualAmount hideQuantityPrice");

const clauses: Schema = lacking({
  ...texts("clauseSet article3Title"),
  article3PartyA: "textList",
  article4Title: "text",
  article4PartyB: "textList",
  ...texts("advancePaymentText paymentMethodText contractFormLabel"),
  copiesCount: numberOr(defaultCopiesCount),
  article7Title: "text",
  article7Body: "textList",
  article8Title: "text",
  article8Body: "textList",
  article9Title: "text",
  article9Body: "textList",
  article10Title: "text",
  article10Body: "textList",
  extraArticles: { list: { ...id("art"), ...texts("title bodyHtml") }, optional: true },
}, "article3Title article4Title");

const competitiveQuote: Schema = lacking({
  ...id("cq"),
  ...texts("label vendorName vendorAddress vendorTaxCode vendorSalutation vendorRepName vendorRepTitle vendorAccount quoteDate"),
  validityDays: numberOr(defaultValidityDays),
  itemUnitPrices: "numberMap",
  ...texts("partyBId signatureId stampId"),
}, "partyBId signatureId stampId");

const paymentAdvance: Schema = {
  ...texts("documentNumber documentDate requesterName department"),
  ...numbers("previousAdvanceRemaining currentAdvanceAmount"),
  ...texts("fundingSource descriptionOverride departmentHeadName paymentAccountantName chiefAccountantName unitHeadName"),
};

const paymentProposal: Schema = {
  ...texts(
    "proposalNumber proposalDate governingAgency recipientTitle subjectOverride introText timeLabel timeValueOverride " +
      "contentDetailsHtml costLeadIn closingText invoiceNumber invoiceDate requesterName requesterTitle departmentName " +
      "departmentHeadTitle departmentHeadName",
  ),
  opinionSections: "optionalTextList",
  notes: "text",
};

const phase: Schema = {
  ...id("ph"),
  ...texts("phaseTitle dateRange summary deliverables handoverDate handoverEmail"),
  handoverLinks: listOf(link),
};

/** The clauses of a new contract of the type, in the clause set the stored clauses name, else in the type's. */
function clausesOfType(contract: Json, stored: Json): Json {
  const set = stored.clauseSet === "9_clauses" || stored.clauseSet === "10_clauses" ? stored.clauseSet : typeDefault(contract.contractType, "clauseSet");
  return defaultClauses(set) as unknown as Json;
}

/** The width of a schedule column that holds no number: a default column's own, 18 for an added one. */
const scheduleColumnWidth = (column: Json): number =>
  defaultScheduleColumns().find((c) => c.id === column.id)?.widthPercent ?? addedScheduleColumnWidth;

export const contractSchema: Schema = lacking({
  ...id("hd"),
  ...texts(
    "createdAt updatedAt status contractType city contractNumber contractDate acceptanceNumber acceptanceDate " +
      "liquidationNumber liquidationDate handoverDate mainQuoteDate",
  ),
  mainQuoteValidityDays: numberOr(defaultValidityDays),
  ...texts(
    "executionStartDate executionEndDate subjectName objectLinePrefix article2LeadIn deliveryLocation signLocationShort " +
      "itemColumnTitle",
  ),
  legalBases: listOf({ ...id("clb"), text: "text", enabled: "bool" }),
  negotiationMinutesDate: "text",
  useNegotiationBasis: "bool",
  ...texts("awardDecisionNumber awardDecisionDate awardDecisionPackageName"),
  useAwardDecisionBasis: "bool",
  partyA: { record: contractPartyA },
  partyB: { record: contractPartyB },
  useRomanGroups: "bool",
  itemColumns: { record: itemColumns, optional: true },
  items: listOf(lineItem),
  vatMode: textOr((contract) => typeDefault(contract.contractType, "vatMode")),
  vatRate: numberOr((contract) => typeDefault(contract.contractType, "vatRate")),
  vatNoteText: "text",
  useSplitAccounts: "bool",
  accountSplits: listOf({ ...id("split"), ...texts("accountNumber bankName"), amount: "number" }),
  ...texts("designImageDataUrl designImageCaption"),
  useEventSchedule: "bool",
  eventScheduleTitleDate: "text",
  eventScheduleColumns: { list: { ...id("scol"), label: "text", widthPercent: numberOr(scheduleColumnWidth) }, optional: true },
  eventScheduleRows: listOf(lacking({ ...id("sched"), ...texts("content timeText location"), extraCells: "textMap" }, "extraCells")),
  useMultiPhase: "bool",
  phases: listOf(phase),
  ...texts("multiPhaseNote handoverIntroVerb handoverEmail"),
  handoverLinks: listOf(link),
  handoverFooterNote: "text",
  useScriptAnnex: "bool",
  scriptAnnexTitle: "text",
  scriptRows: listOf({ ...id("scr"), ...texts("voice displayText") }),
  clauses: { record: clauses, defaults: clausesOfType },
  competitiveQuotes: listOf(competitiveQuote),
  paymentAdvance: { record: paymentAdvance },
  paymentProposal: { record: paymentProposal },
  showSignatures: "bool",
}, "designImageDataUrl");

export const customTemplateSchema: Schema = {
  ...id("tpl"),
  ...texts("name description baseType createdAt"),
  // A snapshot is laid over a new contract: a member it lacks keeps the new contract's value, so nothing is filled.
  snapshot: { record: contractSchema, optional: true, noFill: true },
};

/** Where repairs are written down: one line per repaired value, "contracts[0].items: not a list". */
export type RepairLog = string[];

const describe = (value: unknown): string =>
  value === null ? "null" : Array.isArray(value) ? "a list" : typeof value === "object" ? "an object" : typeof value;

function asText(value: unknown): string | undefined {
  if (typeof value === "string") return value;
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  return undefined;
}

function asNumber(value: unknown): number | undefined {
  if (typeof value === "number" && Number.isFinite(value)) return value;
  if (typeof value === "string" && value.trim() !== "") {
    const read = Number(value.trim());
    if (Number.isFinite(read)) return read;
  }
  return undefined;
}

function asBool(value: unknown): boolean | undefined {
  if (typeof value === "boolean") return value;
  if (value === "true" || value === "false") return value === "true";
  if (typeof value === "number") return value !== 0;
  return undefined;
}

/**
 * What a record that lacks members gets: nothing (`false`), its lists and records empty (`true`), or also its texts,
 * numbers, booleans and maps empty (`"all"`), for the records of a contract, whose screens and documents read each.
 */
export type Fill = boolean | "all";

const defaultOf = (fallback: NumberDefault, record: Json): number => (typeof fallback === "number" ? fallback : fallback(record));

/**
 * A value of `kind`: the value itself when it already is one, else its repaired form (written to the log). `record`
 * is the record that holds it, which some defaults depend on.
 */
function repairValue(value: unknown, kind: Kind, path: string, log: RepairLog, fill: Fill, record: Json = {}): unknown {
  const note = (what: string) => log.push(`${path}: ${what}`);
  switch (kind) {
    case "text": {
      const text = asText(value);
      if (typeof value !== "string") note(`${describe(value)} where a text belongs`);
      return text ?? "";
    }
    case "number":
    case "numberOrNull": {
      if (kind === "numberOrNull" && value === null) return null;
      if (typeof value === "number" && Number.isFinite(value)) return value;
      note(`${describe(value)} where a number belongs`);
      return asNumber(value) ?? 0;
    }
    case "bool": {
      if (typeof value === "boolean") return value;
      note(`${describe(value)} where true or false belongs`);
      return asBool(value) ?? false;
    }
    case "textList":
    case "optionalTextList":
      if (!Array.isArray(value)) {
        note(`${describe(value)} where a list belongs`);
        return [];
      }
      return value.map((entry, i) => repairValue(entry, "text", `${path}[${i}]`, log, fill));
    case "textMap":
    case "numberMap": {
      if (!isObject(value)) {
        note(`${describe(value)} where an object belongs`);
        return {};
      }
      const each = kind === "textMap" ? "text" : "number";
      return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, repairValue(v, each, `${path}.${k}`, log, fill)]));
    }
  }
  // An id is checked with the other ids of its list (see `withOwnIds`).
  if ("id" in kind) return value;
  if ("number" in kind) {
    if (typeof value === "number" && Number.isFinite(value)) return value;
    note(`${describe(value)} where a number belongs`);
    return asNumber(value) ?? defaultOf(kind.number, record);
  }
  if ("text" in kind) {
    if (typeof value === "string") return value;
    note(`${describe(value)} where a text belongs`);
    return asText(value) ?? kind.text(record);
  }
  if ("list" in kind) return repairList(value, kind.list, path, log, fill);
  const fillRecord = kind.noFill ? false : fill;
  const stored = isObject(value) ? value : {};
  if (stored !== value) note(`${describe(value)} where a record belongs`);
  return repairRecord(stored, kind.record, path, log, fillRecord, defaultsFor(kind, record, stored));
}

/** The defaults of a nested record, worked out only when a member is missing. */
function defaultsFor(kind: { defaults?: RecordDefaults }, holder: Json, stored: Json): (() => Json) | undefined {
  const { defaults } = kind;
  return defaults && (() => defaults(holder, stored));
}

/** A list of records: not a list becomes empty; an entry that is not an object is dropped. */
export function repairList(value: unknown, schema: Schema, path: string, log: RepairLog, fill: Fill = true): Json[] {
  if (!Array.isArray(value)) {
    log.push(`${path}: ${describe(value)} where a list belongs`);
    return [];
  }
  if (value.every((entry) => isObject(entry) && soundRecord(entry, schema, fill)) && ownIds(value, schema)) return value as Json[];
  const out: Json[] = [];
  const places: number[] = [];
  value.forEach((entry, i) => {
    if (isObject(entry)) {
      out.push(repairRecord(entry, schema, `${path}[${i}]`, log, fill));
      places.push(i);
    } else log.push(`${path}[${i}]: ${describe(entry)} where a record belongs, left out`);
  });
  return withOwnIds(out, schema, (i) => `${path}[${places[i]}]`, log);
}

/** How the records of a list of `schema` are told apart: the prefix of a new id, or undefined when they have no id. */
function identityOf(schema: Schema): ((record: Json) => string) | undefined {
  const kind = kindOf(schema, "id");
  if (kind === undefined || typeof kind !== "object" || !("id" in kind)) return undefined;
  const prefix = kind.id;
  return typeof prefix === "string" ? () => prefix : prefix;
}

/**
 * The id a record holds, read as a text member is, so that it is the text that every reference to it is read as (a
 * number id 7 is "7", as `signatureId: 7` and the key of `{"7": …}` are); undefined when it holds none or "".
 */
function idText(value: unknown): string | undefined {
  const text = asText(value);
  return text === "" ? undefined : text;
}

/** True when every record of the list has an id of its own: a text, not empty, held by no earlier record. */
function ownIds(list: readonly unknown[], schema: Schema): boolean {
  if (identityOf(schema) === undefined) return true;
  const seen = new Set<string>();
  for (const record of list) {
    const id = (record as Json).id;
    if (typeof id !== "string" || id === "" || seen.has(id)) return false;
    seen.add(id);
  }
  return true;
}

/**
 * The list with every id read as a text, and a new id for every record whose id is missing, empty or held by an
 * earlier record. The first holder of an id keeps it, so a reference to that id goes on naming the record it named;
 * a new id is none that the list already holds.
 */
function withOwnIds(list: Json[], schema: Schema, where: (index: number) => string, log: RepairLog): Json[] {
  const prefixOf = identityOf(schema);
  if (prefixOf === undefined || ownIds(list, schema)) return list;
  const taken = new Set(list.map((record) => idText(record.id)).filter((id) => id !== undefined));
  const seen = new Set<string>();
  return list.map((record, i) => {
    const stored = record.id;
    const read = idText(stored);
    if (read !== undefined && !seen.has(read)) {
      seen.add(read);
      if (read === stored) return record;
      log.push(`${where(i)}.id: ${describe(stored)} where a text belongs, now ${JSON.stringify(read)}`);
      return { ...record, id: read };
    }
    let fresh = newId(prefixOf(record));
    while (taken.has(fresh)) fresh = newId(prefixOf(record));
    taken.add(fresh);
    seen.add(fresh);
    const why =
      read !== undefined
        ? `${JSON.stringify(stored)} is the id of an earlier record`
        : stored === undefined
          ? "no id"
          : stored === ""
            ? "an empty id"
            : `${describe(stored)} is no id`;
    log.push(`${where(i)}.id: ${why}, now ${JSON.stringify(fresh)}`);
    // The id keeps its place among the members; a record without one gets it first.
    return Object.hasOwn(record, "id") ? { ...record, id: fresh } : { id: fresh, ...record };
  });
}

/** The kind of `member` in `schema`; undefined for a member the schema does not define (also "__proto__"). */
const kindOf = (schema: Schema, member: string): Kind | undefined => (Object.hasOwn(schema, member) ? schema[member] : undefined);

/**
 * What `fill` gives a member that `record` lacks: the empty value of its kind or its default (undefined: the member
 * stays out).
 */
function emptyOf(kind: Kind, path: string, log: RepairLog, fill: Fill, record: Json): unknown {
  switch (kind) {
    case "text":
      return "";
    case "number":
      return 0;
    case "numberOrNull":
      return null;
    case "bool":
      return false;
    case "textList":
      return [];
    case "optionalTextList":
      return undefined;
    case "textMap":
    case "numberMap":
      return {};
  }
  if ("number" in kind) return defaultOf(kind.number, record);
  if ("text" in kind) return kind.text(record);
  if ("id" in kind) return undefined;
  return "record" in kind ? repairRecord({}, kind.record, path, log, fill, defaultsFor(kind, record, {})) : [];
}

/** Whether `fill` adds a member of `kind` that a record lacks (`left`: the record may lack it). */
function filled(kind: Kind, fill: Fill, left: boolean): boolean {
  if (typeof kind !== "object") return kind === "textList" || (fill === "all" && kind !== "optionalTextList" && !left);
  if ("number" in kind || "text" in kind) return fill === "all" && !left;
  if ("id" in kind) return false;
  return !kind.optional;
}

/**
 * The members that `fill` adds to a record that lacks them: the lists and records that are not optional, and with
 * `"all"` every member but the optional ones and those the program itself may leave out.
 */
const filledMembers = { lists: new WeakMap<Schema, [string, Kind][]>(), all: new WeakMap<Schema, [string, Kind][]>() };
function membersToFill(schema: Schema, fill: Fill): [string, Kind][] {
  const cache = fill === "all" ? filledMembers.all : filledMembers.lists;
  let found = cache.get(schema);
  if (found === undefined) {
    const left = mayLack.get(schema);
    found = Object.entries(schema).filter(([name, kind]) => filled(kind, fill, left?.has(name) === true));
    cache.set(schema, found);
  }
  return found;
}

const lacks = (record: Json, key: string): boolean => !Object.hasOwn(record, key) || record[key] === undefined;

/**
 * One record: each member it holds read by its kind; with `fill`, the members it lacks are added: those that
 * `defaultsOf` gives as they are there, the others empty.
 */
export function repairRecord(record: Json, schema: Schema, path: string, log: RepairLog, fill: Fill = true, defaultsOf?: () => Json): Json {
  if (soundRecord(record, schema, fill)) return record;
  const out: Json = {};
  for (const [key, value] of Object.entries(record)) {
    const kind = kindOf(schema, key);
    // A member named "__proto__" stays a member of the record (a plain assignment would change its prototype).
    const repaired = kind === undefined || value === undefined ? value : repairValue(value, kind, `${path}.${key}`, log, fill, record);
    if (key === "__proto__") Object.defineProperty(out, key, { value: repaired, enumerable: true, writable: true, configurable: true });
    else out[key] = repaired;
  }
  if (fill) {
    let defaults: Json | undefined;
    for (const [key, kind] of membersToFill(schema, fill)) {
      if (!lacks(out, key)) continue;
      defaults ??= defaultsOf?.() ?? {};
      out[key] = Object.hasOwn(defaults, key) ? defaults[key] : emptyOf(kind, `${path}.${key}`, log, fill, record);
    }
  }
  return out;
}

/** True when `value` is of `kind` as it stands: repairing it would neither change it nor add to it. */
function soundValue(value: unknown, kind: Kind, fill: Fill): boolean {
  switch (kind) {
    case "text":
      return typeof value === "string";
    case "number":
    case "numberOrNull":
      return (kind === "numberOrNull" && value === null) || (typeof value === "number" && Number.isFinite(value));
    case "bool":
      return typeof value === "boolean";
    case "textList":
    case "optionalTextList":
      return Array.isArray(value) && value.every((entry) => typeof entry === "string");
    case "textMap":
    case "numberMap": {
      if (!isObject(value)) return false;
      const each = kind === "textMap" ? "text" : "number";
      for (const key in value) if (!soundValue(value[key], each, fill)) return false;
      return true;
    }
  }
  if ("id" in kind) return true;
  if ("number" in kind) return typeof value === "number" && Number.isFinite(value);
  if ("text" in kind) return typeof value === "string";
  if ("list" in kind) {
    return Array.isArray(value) && value.every((entry) => isObject(entry) && soundRecord(entry, kind.list, fill)) && ownIds(value, kind.list);
  }
  return isObject(value) && soundRecord(value, kind.record, kind.noFill ? false : fill);
}

/** True when `record` needs no repair: every member it holds is of its kind and, with `fill`, it lacks nothing. */
function soundRecord(record: Json, schema: Schema, fill: Fill): boolean {
  for (const key in record) {
    const kind = kindOf(schema, key);
    const value = record[key];
    if (kind !== undefined && value !== undefined && !soundValue(value, kind, fill)) return false;
  }
  if (fill) {
    for (const [key] of membersToFill(schema, fill)) if (lacks(record, key)) return false;
  }
  return true;
}
