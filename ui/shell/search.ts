// The sidebar's quick search: which navigation items and recent contracts match the typed text.
import type { Contract } from "../model";
import type { NavGroup } from "./sections";

export const recentContractCount = 6;

const needle = (query: string) => query.trim().toLowerCase();

/** The groups with the items whose label contains the text; a group without a match is left out. */
export function filterNavGroups(groups: NavGroup[], query: string): NavGroup[] {
  const q = needle(query);
  return groups
    .map((g) => ({ ...g, items: g.items.filter((item) => item.label.toLowerCase().includes(q)) }))
    .filter((g) => g.items.length > 0);
}

/** The newest six contracts whose number, subject or Party B name contains the text. */
export function recentContracts(contracts: Contract[], query: string): Contract[] {
  const q = needle(query);
  return contracts
    .slice(0, recentContractCount)
    .filter((c) =>
      [c.contractNumber, c.subjectName, c.partyB?.name].some((field) => (field ?? "").toLowerCase().includes(q)),
    );
}
