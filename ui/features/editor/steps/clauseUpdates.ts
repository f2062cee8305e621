// The clause step's changes, as updaters from the old contract to the new one.
import { copiesCountOf } from "../../../calc";
import { defaultClauses, defaultCopiesCount, newId, type ClauseSet, type Clauses, type ExtraArticle } from "../../../model";
import { removeRowAt, updateRowAt } from "../../../components/rowOps";
import type { ContractUpdater } from "../stepScreen";

export type { ContractUpdater };

/** The keys a clause-set switch keeps from the contract; everything else comes from the chosen set's defaults. */
export const keptOnSetSwitch = [
  "article3Title",
  "article3PartyA",
  "article4Title",
  "article4PartyB",
  "advancePaymentText",
  "paymentMethodText",
  "contractFormLabel",
  "copiesCount",
  "extraArticles",
] as const satisfies readonly (keyof Clauses)[];

export type ArticleBodyKey = "article3PartyA" | "article4PartyB" | "article7Body" | "article8Body" | "article9Body" | "article10Body";
export type ClauseTextKey =
  | "advancePaymentText"
  | "contractFormLabel"
  | "paymentMethodText"
  | "article3Title"
  | "article4Title"
  | "article7Title"
  | "article8Title"
  | "article9Title"
  | "article10Title";

function withClauses(change: (clauses: Clauses) => Clauses): ContractUpdater {
  return (contract) => ({ ...contract, clauses: change(contract.clauses) });
}

/** The chosen set's default clauses with the contract's own values of the kept keys (absent ones stay absent). */
export function switchClauseSet(set: ClauseSet): ContractUpdater {
  return withClauses((clauses) => {
    const next: Clauses = defaultClauses(set);
    const own = next as unknown as Record<string, unknown>;
    for (const key of keptOnSetSwitch) {
      if (key in clauses) own[key] = clauses[key];
      else delete own[key];
    }
    return next;
  });
}

export function setClauseText(key: ClauseTextKey, text: string): ContractUpdater {
  return withClauses((clauses) => ({ ...clauses, [key]: text }));
}

/** What the number of copies stores when its field is emptied, or holds 0 or no number. */
export const copiesFallback = defaultCopiesCount;

/** The number of copies as the contract prints it: whole, from 2 to 99. */
export function setCopiesCount(copies: number): ContractUpdater {
  const copiesCount = copiesCountOf(copies);
  return withClauses((clauses) => ({ ...clauses, copiesCount }));
}

/** An article body as its editor shows it: one line per paragraph. */
export function articleBodyText(paragraphs: readonly string[]): string {
  return paragraphs.join("\n");
}

/** The editor's text → paragraphs; a line that holds no text once its tags are taken away is dropped. */
export function articleBodyParagraphs(markup: string): string[] {
  return markup.split("\n").filter((line) => line.replace(/<[^>]*>/g, "").trim() !== "");
}

export function setArticleBody(key: ArticleBodyKey, markup: string): ContractUpdater {
  return withClauses((clauses) => ({ ...clauses, [key]: articleBodyParagraphs(markup) }));
}

/** The shown number of the extra article at `index`: after Article 10 in the ten-article set, else after 9. */
export function extraArticleNumber(set: ClauseSet, index: number): number {
  return (set === "10_clauses" ? 11 : 10) + index;
}

/** A change of the extra articles; one that changes nothing gives the contract back as it was. */
function withExtras(change: (extras: ExtraArticle[]) => ExtraArticle[]): ContractUpdater {
  return (contract) => {
    const extras = contract.clauses.extraArticles ?? [];
    const next = change(extras);
    return next === extras ? contract : { ...contract, clauses: { ...contract.clauses, extraArticles: next } };
  };
}

/** Appends an article titled with the number it gets now; the title does not follow later moves. */
export function addExtraArticle(id: string = newId("art")): ContractUpdater {
  return withClauses((clauses) => {
    const extras = clauses.extraArticles ?? [];
    const title = `Điều khoản bổ sung ${extraArticleNumber(clauses.clauseSet, extras.length)}`;
    return { ...clauses, extraArticles: [...extras, { id, title, bodyHtml: "" }] };
  });
}

/** Exchanges the article with its neighbour (-1 up, +1 down); past either end nothing changes. */
export function moveExtraArticle(index: number, step: -1 | 1): ContractUpdater {
  return withExtras((extras) => {
    const other = index + step;
    if (index < 0 || index >= extras.length || other < 0 || other >= extras.length) return extras;
    const next = [...extras];
    [next[index], next[other]] = [next[other], next[index]];
    return next;
  });
}

export function removeExtraArticle(index: number): ContractUpdater {
  return withExtras((extras) => removeRowAt(extras, index));
}

export function updateExtraArticle(index: number, patch: Partial<Pick<ExtraArticle, "title" | "bodyHtml">>): ContractUpdater {
  return withExtras((extras) => updateRowAt(extras, index, (article) => ({ ...article, ...patch })));
}
