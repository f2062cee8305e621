// "Remember" of the assignment dialog: the contract's signature and stamp images written back to the client
// profile and the contractor's directory entry, so that new contracts start with them.
import {
  effectiveDefaultPartyA,
  slotImage,
  type Contract,
  type PartyAProfile,
  type PartyBProfile,
  type SignatureImage,
  type Workspace,
} from "../../../model";

const sameName = (a: string | undefined, b: string | undefined) => (a ?? "").trim().toLowerCase() === (b ?? "").trim().toLowerCase();

/** A copy with `key` set to the id, or without `key` when there is no id (no empty id is stored). */
function withId<T extends object, K extends keyof T>(record: T, key: K, id: string | undefined): T {
  const copy = { ...record };
  if (id) (copy as Record<K, unknown>)[key] = id;
  else delete copy[key];
  return copy;
}

/** A slot's id when it names an image with a picture, as the dialog shows it; an id of anything else is no image. */
const shownId = (images: readonly SignatureImage[], id: string | undefined): string | undefined => slotImage(images, id)?.id;

/**
 * The client profile of the contract (the one it names, else the default) with the contract's images: the
 * representatives and handover staff whose names match the contract's take its ids (a missing id clears theirs);
 * the stamp is taken only when the contract has one. An id naming no image with a picture counts as missing.
 * Undefined when there is no profile.
 */
export function rememberedPartyA(
  contract: Contract,
  workspace: Pick<Workspace, "partyAProfiles" | "defaultPartyAId" | "signatures">,
): PartyAProfile | undefined {
  const a = contract.partyA;
  const profile = workspace.partyAProfiles.find((p) => p.id === a.profileId) ?? effectiveDefaultPartyA(workspace);
  if (!profile) return undefined;
  const shown = (id: string | undefined) => shownId(workspace.signatures, id);
  const next: PartyAProfile = {
    ...profile,
    representatives: profile.representatives.map((r) =>
      sameName(r.fullName, a.representativeName) ? withId(r, "signatureId", shown(a.signatureId)) : r,
    ),
    handoverStaff: profile.handoverStaff.map((s) =>
      sameName(s.fullName, a.handoverReceiverName) ? withId(s, "signatureId", shown(a.handoverReceiverSignatureId)) : s,
    ),
  };
  const stampId = shown(a.stampId);
  return stampId ? { ...next, stampId } : next;
}

/**
 * The contractor's directory entry with the contract's Party B images where set (an id naming no image with a
 * picture counts as unset); undefined without an entry.
 */
export function rememberedPartyB(
  contract: Contract,
  directory: readonly PartyBProfile[],
  images: readonly SignatureImage[],
): PartyBProfile | undefined {
  const b = contract.partyB;
  if (!b.profileId) return undefined;
  const entry = directory.find((p) => p.id === b.profileId);
  if (!entry) return undefined;
  const signatureId = shownId(images, b.signatureId);
  const stampId = shownId(images, b.stampId);
  return { ...entry, ...(signatureId ? { signatureId } : {}), ...(stampId ? { stampId } : {}) };
}
