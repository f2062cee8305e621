// Readers for members that older stored contracts may lack. Every screen, the preview and
// the documents read these members through here, so they all agree on the defaults.

import { defaultItemColumns, defaultOpinionSections, defaultScheduleColumns } from "./catalogues";
import type {
  ClauseSet,
  Clauses,
  Contract,
  ExtraArticle,
  ItemColumns,
  PartyAProfile,
  PaymentProposal,
  ScheduleColumn,
  ScheduleRow,
  Workspace,
} from "./types";

export const defaultArticle3Title = "Quyền lợi và nghĩa vụ của Bên A";
export const defaultArticle4Title = "Quyền lợi và nghĩa vụ của Bên B";

const isBlank = (value: unknown): boolean => typeof value !== "string" || value.trim() === "";

/** The contract's item columns; without them, the defaults of its content title, note column off. */
export function effectiveItemColumns(contract: Pick<Contract, "itemColumns" | "itemColumnTitle">): ItemColumns {
  const defaults = defaultItemColumns(contract.itemColumnTitle, false);
  const stored = contract.itemColumns;
  return stored && typeof stored === "object" ? { ...defaults, ...stored } : defaults;
}

/**
 * The value a stored map holds under `key` as its own member; never one that every object inherits (a key such as
 * "constructor" or "toString" names no inherited function here).
 */
export function ownValue<T>(map: Readonly<Record<string, T>> | null | undefined, key: string): T | undefined {
  return map != null && typeof map === "object" && Object.hasOwn(map, key) ? map[key] : undefined;
}

/** The text of a schedule row in an added column; a missing key, or one that holds no text, prints empty. */
export function scheduleCell(row: Pick<ScheduleRow, "extraCells">, columnId: string): string {
  const text = ownValue(row.extraCells, columnId);
  return typeof text === "string" ? text : "";
}

/** The schedule columns; absent or empty means the three default columns. */
export function effectiveScheduleColumns(contract: Pick<Contract, "eventScheduleColumns">): ScheduleColumn[] {
  const stored = contract.eventScheduleColumns;
  return Array.isArray(stored) && stored.length > 0 ? stored : defaultScheduleColumns();
}

/**
 * What a schedule column weighs beside the others in the Word file's grid: its stored share, 25 when it holds 0 or
 * no number, and never less than 10 nor more than 100 (a whole table). A share a file holds out of these bounds
 * (1e9, a negative number) is bounded here, where it is drawn; the stored value stays as it is.
 */
export function scheduleColumnWeight(column: Pick<ScheduleColumn, "widthPercent">): number {
  const stored: unknown = column.widthPercent;
  const share = typeof stored === "number" && Number.isFinite(stored) && stored !== 0 ? stored : 25;
  return Math.min(100, Math.max(10, share));
}

export function effectiveArticle3Title(clauses: Pick<Clauses, "article3Title">): string {
  return isBlank(clauses.article3Title) ? defaultArticle3Title : (clauses.article3Title as string);
}

export function effectiveArticle4Title(clauses: Pick<Clauses, "article4Title">): string {
  return isBlank(clauses.article4Title) ? defaultArticle4Title : (clauses.article4Title as string);
}

export function effectiveExtraArticles(clauses: Pick<Clauses, "extraArticles">): ExtraArticle[] {
  return Array.isArray(clauses.extraArticles) ? clauses.extraArticles : [];
}

/** Number of the first extra article: after Article 10 in "10_clauses", after Article 9 otherwise. */
export function firstExtraArticleNumber(clauseSet: ClauseSet): number {
  return clauseSet === "10_clauses" ? 11 : 10;
}

/** The opinion headings of the payment proposal; absent or empty means the defaults. */
export function effectiveOpinionSections(proposal: Pick<PaymentProposal, "opinionSections">): string[] {
  const stored = proposal.opinionSections;
  return Array.isArray(stored) && stored.length > 0 ? stored : defaultOpinionSections();
}

/** The default client profile: the one `defaultPartyAId` names, else the first, else none. */
export function effectiveDefaultPartyA(workspace: Pick<Workspace, "partyAProfiles" | "defaultPartyAId">): PartyAProfile | undefined {
  const profiles = Array.isArray(workspace.partyAProfiles) ? workspace.partyAProfiles : [];
  return profiles.find((p) => p.id === workspace.defaultPartyAId) ?? profiles[0];
}

/** The members of a contract that hold lists. */
const contractListKeys = [
  "legalBases",
  "items",
  "accountSplits",
  "eventScheduleRows",
  "phases",
  "handoverLinks",
  "scriptRows",
  "competitiveQuotes",
] as const;

/**
 * The contract with every list member that is missing, or holds something other than a list, read as an empty
 * list; the same record when every list is there, so screens that compare records see no change.
 */
export function withContractLists(contract: Contract): Contract {
  const missing = contractListKeys.filter((key) => !Array.isArray(contract[key]));
  if (missing.length === 0) return contract;
  const filled: Contract = { ...contract };
  for (const key of missing) (filled as Record<(typeof contractListKeys)[number], unknown[]>)[key] = [];
  return filled;
}
