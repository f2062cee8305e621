// The sidebar's quick search: which navigation items and recent contracts match the typed text.
import { createSelector, shallowListEqual } from "../store/selectors";
import type { NavGroup } from "./sections";

export const recentContractCount = 6;

/** What the sidebar shows and searches of one recent contract. */
export interface RecentContract {
  id: string;
  contractNumber: string;
  subjectName: string;
  partyBName: string;
}

/** The six newest contracts (new contracts are put first); unchanged as long as what the sidebar shows of them is. */
export const selectRecentContracts = createSelector(
  [(s) => s.workspace.contracts],
  (contracts): RecentContract[] =>
    contracts.slice(0, recentContractCount).map((c) => ({
      id: c.id,
      contractNumber: c.contractNumber ?? "",
      subjectName: c.subjectName ?? "",
      partyBName: c.partyB?.name ?? "",
    })),
  shallowListEqual,
);

const needle = (query: string) => query.trim().toLowerCase();

/** The groups with the items whose label contains the text; a group without a match is left out. */
export function filterNavGroups(groups: NavGroup[], query: string): NavGroup[] {
  const q = needle(query);
  return groups
    .map((g) => ({ ...g, items: g.items.filter((item) => item.label.toLowerCase().includes(q)) }))
    .filter((g) => g.items.length > 0);
}

/** The recent contracts whose number, subject or Party B name contains the text. */
export function filterRecentContracts(recent: RecentContract[], query: string): RecentContract[] {
  const q = needle(query);
  return recent.filter((c) => [c.contractNumber, c.subjectName, c.partyBName].some((field) => field.toLowerCase().includes(q)));
}
