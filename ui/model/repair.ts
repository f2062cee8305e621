// Repair by field: every stored record is read against the type of each member it should hold, so that a
// value of the wrong type (a number where a text belongs, an object where a list belongs, null in a list of
// records) never reaches a screen. What is repaired is reported, so that the caller can keep the original
// text aside before it is overwritten.
//
//   text       a text stays; a number or a boolean becomes the text it is written as; anything else ""
//   number     a number stays; a text that reads as a number becomes that number; anything else 0
//   bool       a boolean stays; "true"/"false" and numbers read as such; anything else false
//   lists      a value that is not a list becomes an empty list; a record in it that is not an object is
//              dropped; a missing list reads as an empty list (`fill`), except the optional ones whose
//              absence means their defaults
//   missing    in a contract (`fill` "all"), a text, number, boolean or map it lacks reads as "", 0, false or {}
//   records    a nested record that is not an object becomes an empty one (and its lists are filled)
//
// Members that a record does not define are kept as they are; the order of the members is kept.
//
// A list or record that needs no repair and lacks nothing is returned as it is, not copied: loading a workspace of
// a thousand sound contracts then only reads them. Everything that is repaired is new, so a stored value is never
// changed in place.

type Json = Record<string, unknown>;

type Kind =
  | "text"
  | "number"
  | "numberOrNull"
  | "bool"
  | "textList"
  | "optionalTextList"
  | "textMap"
  | "numberMap"
  | { list: Schema; optional?: boolean }
  | { record: Schema; optional?: boolean; noFill?: boolean };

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

const bankAccount = texts("id label accountNumber bankName");
const link = texts("id label url");

export const partyAProfileSchema: Schema = {
  ...texts(
    "id governingAgency name shortName unitCode address taxCode phone email defaultLocation defaultFundingSource",
  ),
  bankAccounts: listOf(bankAccount),
  representatives: listOf(texts("id salutation fullName title authorizationText signatureId")),
  handoverStaff: listOf(texts("id salutation fullName title department signatureId")),
  ...texts("departmentHeadName paymentAccountantName chiefAccountantName unitHeadName unitHeadTitle stampId"),
};

export const partyBProfileSchema: Schema = texts(
  "id name shortName address taxCode phone salutation representativeName representativeTitle authorizationText " +
    "beneficiaryName bankAccount bankName notes signatureId stampId",
);

export const legalBasisEntrySchema: Schema = { ...texts("id label text"), enabledByDefault: "bool", category: "text" };

export const signatureImageSchema: Schema = { ...texts("id name roleHint dataUrl"), widthMm: "number", createdAt: "text" };

export const settingsSchema: Schema = {
  preset: "text",
  ...numbers("marginTopMm marginBottomMm marginLeftMm marginRightMm fontSizePt lineSpacing"),
  showPageNumbers: "bool",
  defaultCity: "text",
  ...texts("defaultExportMode defaultExportFormat"),
  ...bools("includeSignaturesByDefault autoCheckUpdates"),
  updateManifestUrl: "text",
};

const contractPartyA: Schema = lacking({
  ...texts("profileId governingAgency name shortName unitCode address taxCode phone email"),
  selectedAccounts: listOf(bankAccount),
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
  id: "text",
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
  copiesCount: "number",
  article7Title: "text",
  article7Body: "textList",
  article8Title: "text",
  article8Body: "textList",
  article9Title: "text",
  article9Body: "textList",
  article10Title: "text",
  article10Body: "textList",
  extraArticles: { list: texts("id title bodyHtml"), optional: true },
}, "article3Title article4Title");

const competitiveQuote: Schema = lacking({
  ...texts("id label vendorName vendorAddress vendorTaxCode vendorSalutation vendorRepName vendorRepTitle vendorAccount quoteDate"),
  validityDays: "number",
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
  ...texts("id phaseTitle dateRange summary deliverables handoverDate handoverEmail"),
  handoverLinks: listOf(link),
};

export const contractSchema: Schema = lacking({
  ...texts(
    "id createdAt updatedAt status contractType city contractNumber contractDate acceptanceNumber acceptanceDate " +
      "liquidationNumber liquidationDate handoverDate mainQuoteDate",
  ),
  mainQuoteValidityDays: "number",
  ...texts(
    "executionStartDate executionEndDate subjectName objectLinePrefix article2LeadIn deliveryLocation signLocationShort " +
      "itemColumnTitle",
  ),
  legalBases: listOf({ ...texts("id text"), enabled: "bool" }),
  negotiationMinutesDate: "text",
  useNegotiationBasis: "bool",
  ...texts("awardDecisionNumber awardDecisionDate awardDecisionPackageName"),
  useAwardDecisionBasis: "bool",
  partyA: { record: contractPartyA },
  partyB: { record: contractPartyB },
  useRomanGroups: "bool",
  itemColumns: { record: itemColumns, optional: true },
  items: listOf(lineItem),
  vatMode: "text",
  vatRate: "number",
  vatNoteText: "text",
  useSplitAccounts: "bool",
  accountSplits: listOf({ ...texts("id accountNumber bankName"), amount: "number" }),
  ...texts("designImageDataUrl designImageCaption"),
  useEventSchedule: "bool",
  eventScheduleTitleDate: "text",
  eventScheduleColumns: { list: { ...texts("id label"), widthPercent: "number" }, optional: true },
  eventScheduleRows: listOf(lacking({ ...texts("id content timeText location"), extraCells: "textMap" }, "extraCells")),
  useMultiPhase: "bool",
  phases: listOf(phase),
  ...texts("multiPhaseNote handoverIntroVerb handoverEmail"),
  handoverLinks: listOf(link),
  handoverFooterNote: "text",
  useScriptAnnex: "bool",
  scriptAnnexTitle: "text",
  scriptRows: listOf(texts("id voice displayText")),
  clauses: { record: clauses },
  competitiveQuotes: listOf(competitiveQuote),
  paymentAdvance: { record: paymentAdvance },
  paymentProposal: { record: paymentProposal },
  showSignatures: "bool",
}, "designImageDataUrl");

export const customTemplateSchema: Schema = {
  ...texts("id name description baseType createdAt"),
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

/** A value of `kind`: the value itself when it already is one, else its repaired form (written to the log). */
function repairValue(value: unknown, kind: Kind, path: string, log: RepairLog, fill: Fill): unknown {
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
  if ("list" in kind) return repairList(value, kind.list, path, log, fill);
  const fillRecord = kind.noFill ? false : fill;
  if (!isObject(value)) {
    note(`${describe(value)} where a record belongs`);
    return repairRecord({}, kind.record, path, log, fillRecord);
  }
  return repairRecord(value, kind.record, path, log, fillRecord);
}

/** A list of records: not a list becomes empty; an entry that is not an object is dropped. */
export function repairList(value: unknown, schema: Schema, path: string, log: RepairLog, fill: Fill = true): Json[] {
  if (!Array.isArray(value)) {
    log.push(`${path}: ${describe(value)} where a list belongs`);
    return [];
  }
  if (value.every((entry) => isObject(entry) && soundRecord(entry, schema, fill))) return value as Json[];
  const out: Json[] = [];
  value.forEach((entry, i) => {
    if (isObject(entry)) out.push(repairRecord(entry, schema, `${path}[${i}]`, log, fill));
    else log.push(`${path}[${i}]: ${describe(entry)} where a record belongs, left out`);
  });
  return out;
}

/** The kind of `member` in `schema`; undefined for a member the schema does not define (also "__proto__"). */
const kindOf = (schema: Schema, member: string): Kind | undefined => (Object.hasOwn(schema, member) ? schema[member] : undefined);

/** What `fill` gives a member that a record lacks: the empty value of its kind (undefined: the member stays out). */
function emptyOf(kind: Kind, path: string, log: RepairLog, fill: Fill): unknown {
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
  return "record" in kind ? repairRecord({}, kind.record, path, log, fill) : [];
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
    found = Object.entries(schema).filter(([name, kind]) =>
      typeof kind === "object"
        ? !kind.optional && ("list" in kind || "record" in kind)
        : kind === "textList" || (fill === "all" && kind !== "optionalTextList" && !left?.has(name)),
    );
    cache.set(schema, found);
  }
  return found;
}

const lacks = (record: Json, key: string): boolean => !Object.hasOwn(record, key) || record[key] === undefined;

/** One record: each member it holds read by its kind; with `fill`, the members it lacks are added empty. */
export function repairRecord(record: Json, schema: Schema, path: string, log: RepairLog, fill: Fill = true): Json {
  if (soundRecord(record, schema, fill)) return record;
  const out: Json = {};
  for (const [key, value] of Object.entries(record)) {
    const kind = kindOf(schema, key);
    // A member named "__proto__" stays a member of the record (a plain assignment would change its prototype).
    const repaired = kind === undefined || value === undefined ? value : repairValue(value, kind, `${path}.${key}`, log, fill);
    if (key === "__proto__") Object.defineProperty(out, key, { value: repaired, enumerable: true, writable: true, configurable: true });
    else out[key] = repaired;
  }
  if (fill) {
    for (const [key, kind] of membersToFill(schema, fill)) {
      if (lacks(out, key)) out[key] = emptyOf(kind, `${path}.${key}`, log, fill);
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
  if ("list" in kind) return Array.isArray(value) && value.every((entry) => isObject(entry) && soundRecord(entry, kind.list, fill));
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
