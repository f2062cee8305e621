// Default wording of Articles 3 to 10 for the two clause sets.

import {
  defaultAdvancePaymentText,
  defaultContractFormLabel,
  defaultCopiesCount,
  defaultPaymentMethodText,
  defaultPartyAClauseLines,
  defaultPartyBClauseLines,
  nineClauseArticles,
  tenClauseArticles,
} from "./texts";
import type { ClauseSet, Clauses } from "./types";

export { defaultPartyAClauseLines, defaultPartyBClauseLines } from "./texts";

/** A new Clauses record: "10_clauses" when asked for it, "9_clauses" for any other value. */
export function defaultClauses(set: ClauseSet | string): Clauses {
  const clauseSet: ClauseSet = set === "10_clauses" ? "10_clauses" : "9_clauses";
  const [a7, a8, a9, a10] = clauseSet === "10_clauses" ? tenClauseArticles : nineClauseArticles;
  return {
    clauseSet,
    article3PartyA: [...defaultPartyAClauseLines],
    article4PartyB: [...defaultPartyBClauseLines],
    advancePaymentText: defaultAdvancePaymentText,
    paymentMethodText: defaultPaymentMethodText,
    contractFormLabel: defaultContractFormLabel,
    copiesCount: defaultCopiesCount,
    article7Title: a7.title,
    article7Body: [...a7.body],
    article8Title: a8.title,
    article8Body: [...a8.body],
    article9Title: a9.title,
    article9Body: [...a9.body],
    article10Title: a10 ? a10.title : "",
    article10Body: a10 ? [...a10.body] : [],
  };
}
