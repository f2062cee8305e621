// "Remember" of the assignment dialog: the contract's signature and stamp images written back to the client
// profile and the contractor's directory entry, so that new contracts start with them.
import { effectiveDefaultPartyA, type Contract, type PartyAProfile, type PartyBProfile, type Workspace } from "../../../model";

const sameName = (a: string | undefined, b: string | undefined) => (a ?? "").trim().toLowerCase() === (b ?? "").trim().toLowerCase();

/** A copy with `key` set to the id, or without `key` when there is no id (no empty id is stored). */
function withId<T extends object, K extends keyof T>(record: T, key: K, id: string | undefined): T {
  const copy = { ...record };
  if (id) (copy as Record<K, unknown>)[key] = id;
  else delete copy[key];
  return copy;
}

/**
 * The client profile of the contract (the one it names, else the default) with the contract's images: the
 * representatives and handover staff whose names match the contract's take its ids (a missing id clears theirs);
 * the stamp is taken only when the contract has one. Undefined when there is no profile.
 */
export function rememberedPartyA(contract: Contract, workspace: Pick<Workspace, "partyAProfiles" | "defaultPartyAId">): PartyAProfile | undefined {
  const a = contract.partyA;
  const profile = workspace.partyAProfiles.find((p) => p.id === a.profileId) ?? effectiveDefaultPartyA(workspace);
  if (!profile) return undefined;
  const next: PartyAProfile = {
    ...profile,
    representatives: profile.representatives.map((r) =>
      sameName(r.fullName, a.representativeName) ? withId(r, "signatureId", a.signatureId) : r,
    ),
    handoverStaff: profile.handoverStaff.map((s) =>
      sameName(s.fullName, a.handoverReceiverName) ? withId(s, "signatureId", a.handoverReceiverSignatureId) : s,
    ),
  };
  return a.stampId ? { ...next, stampId: a.stampId } : next;
}

/** The contractor's directory entry with the contract's Party B images where set; undefined without an entry. */
export function rememberedPartyB(contract: Contract, directory: readonly PartyBProfile[]): PartyBProfile | undefined {
  const b = contract.partyB;
  if (!b.profileId) return undefined;
  const entry = directory.find((p) => p.id === b.profileId);
  if (!entry) return undefined;
  return {
    ...entry,
    ...(b.signatureId ? { signatureId: b.signatureId } : {}),
    ...(b.stampId ? { stampId: b.stampId } : {}),
  };
}
