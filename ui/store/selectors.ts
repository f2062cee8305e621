// Derived values of the state, each computed once per change of what it is made from.
import type { AppState } from "./state";

/**
 * A selector that runs `combine` only when one of its inputs changed (same value), and that keeps its previous
 * result when the new one is equal to it by `resultEqual`, so components comparing by identity see no change.
 */
export function createSelector<I extends readonly unknown[], R>(
  inputs: { [K in keyof I]: (state: AppState) => I[K] },
  combine: (...values: I) => R,
  resultEqual: (a: R, b: R) => boolean = Object.is,
): (state: AppState) => R {
  let last: { values: unknown[]; result: R } | null = null;
  return (state) => {
    const values = inputs.map((input) => input(state));
    if (last && values.every((v, i) => Object.is(v, last!.values[i]))) return last.result;
    const result = combine(...(values as unknown as I));
    last = { values, result: last && resultEqual(last.result, result) ? last.result : result };
    return last.result;
  };
}

/** Same members with the same values. */
export function shallowEqual<T extends object>(a: T, b: T): boolean {
  if (Object.is(a, b)) return true;
  const keys = Object.keys(a) as (keyof T)[];
  return keys.length === Object.keys(b).length && keys.every((k) => Object.prototype.hasOwnProperty.call(b, k) && Object.is(a[k], b[k]));
}

/** Lists of the same length whose entries are shallowly equal in order. */
export function shallowListEqual<T extends object>(a: readonly T[], b: readonly T[]): boolean {
  return a === b || (a.length === b.length && a.every((x, i) => shallowEqual(x, b[i])));
}

/** The version of an announced newer program, or null when no update is available. */
export const selectUpdateVersion = createSelector([(s) => s.availableUpdate], (update) =>
  update?.available && update.version ? update.version : null,
);

export interface SidebarCounts {
  openTabs: number;
  parties: number;
  signatures: number;
  contracts: number;
}

/** The counts the sidebar shows: open tabs, directory entries, signature images and contracts. */
export const selectSidebarCounts = createSelector(
  [(s) => s.openTabs, (s) => s.workspace.partyBDirectory, (s) => s.workspace.signatures, (s) => s.workspace.contracts],
  (tabs, parties, signatures, contracts): SidebarCounts => ({
    openTabs: tabs.length,
    parties: parties.length,
    signatures: signatures.length,
    contracts: contracts.length,
  }),
  shallowEqual,
);

/** The contract number of the active contract, or null when no contract is active. */
export const selectActiveContractNumber = (s: AppState): string | null => s.activeContract?.contractNumber ?? null;
