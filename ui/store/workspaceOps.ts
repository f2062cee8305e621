// Pure changes of workspace records: each takes the old workspace (or record) and gives a new one; nothing is
// changed in place.
import {
  newId,
  nowTimestamp,
  templateSnapshotKeys,
  type AppSettings,
  type Contract,
  type CustomTemplate,
  type PartyAProfile,
  type TemplateSnapshot,
  type Workspace,
} from "../model";

/** Puts the record in place of the one with the same id, or adds it first or last. */
export function replaceById<T extends { id: string }>(list: T[], record: T, otherwise: "first" | "last"): T[] {
  const index = list.findIndex((r) => r.id === record.id);
  if (index >= 0) return list.map((r, i) => (i === index ? record : r));
  return otherwise === "first" ? [record, ...list] : [...list, record];
}

export function toggleTheme(ws: Workspace): Workspace {
  return { ...ws, theme: ws.theme === "dark" ? "light" : "dark" };
}

export function updateSettings(ws: Workspace, partial: Partial<AppSettings>): Workspace {
  return { ...ws, settings: { ...ws.settings, ...partial } };
}

export function deletePartyA(ws: Workspace, id: string): Workspace {
  if (ws.partyAProfiles.length <= 1) return ws;
  const profiles = ws.partyAProfiles.filter((p) => p.id !== id);
  if (profiles.length === ws.partyAProfiles.length) return ws;
  const defaultPartyAId = ws.defaultPartyAId === id ? profiles[0].id : ws.defaultPartyAId;
  return { ...ws, partyAProfiles: profiles, defaultPartyAId };
}

export function upsertPartyA(ws: Workspace, profile: PartyAProfile): Workspace {
  return { ...ws, partyAProfiles: replaceById(ws.partyAProfiles, profile, "last") };
}

/** The members a template keeps, as deep copies. */
export function templateSnapshot(contract: Contract): TemplateSnapshot {
  const snapshot = {} as Record<string, unknown>;
  for (const key of templateSnapshotKeys) snapshot[key] = structuredClone(contract[key]);
  return snapshot as TemplateSnapshot;
}

export function makeTemplate(contract: Contract, name: string, description: string): CustomTemplate {
  return {
    id: newId("tpl"),
    name: name.trim() || "Mẫu hợp đồng tùy chỉnh",
    description: description.trim(),
    baseType: contract.contractType,
    createdAt: nowTimestamp(),
    snapshot: templateSnapshot(contract),
  };
}

/**
 * Lays a template over a new contract. The contract's identity and its own dates and number stay; the item
 * table's content heading follows the template's item column title; nothing is shared with the template.
 */
export function applyTemplate(contract: Contract, template: CustomTemplate): Contract {
  const snapshot = structuredClone(template.snapshot) as Partial<Contract>;
  const kept = {
    id: contract.id,
    createdAt: contract.createdAt,
    updatedAt: contract.updatedAt,
    contractDate: contract.contractDate,
    contractNumber: contract.contractNumber,
  };
  const result: Contract = { ...contract, ...snapshot, ...kept };
  if (result.itemColumns && typeof result.itemColumnTitle === "string") {
    result.itemColumns = { ...result.itemColumns, contentLabel: result.itemColumnTitle };
  }
  return result;
}

/** A deep copy under a new id, dated now, as a draft, numbered after the original. */
export function duplicateOf(contract: Contract): Contract {
  const now = nowTimestamp();
  return {
    ...structuredClone(contract),
    id: newId("hd"),
    createdAt: now,
    updatedAt: now,
    status: "draft",
    contractNumber: (contract.contractNumber ?? "") === "" ? ".../HĐKT" : contract.contractNumber + "-COPY",
  };
}
