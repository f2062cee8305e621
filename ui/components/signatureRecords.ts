// What the signature library page and the assignment dialog share: role labels, new image records and setting an
// image into a slot of a contract.
import type { SelectOption } from "./fields";
import { imagesWithPicture, newId, signatureSlots, type Contract, type SignatureImage, type SignatureRoleHint, type SignatureSlotKey } from "../model";

/** The role labels, in the order of the role selector. */
export const signatureRoleLabels: Readonly<Record<SignatureRoleHint, string>> = Object.freeze({
  partyA: "Đại diện Bên A",
  partyB: "Đại diện Bên B",
  staff: "Chuyên viên / Người đề nghị",
  leader: "Lãnh đạo phòng / Thủ trưởng",
  accountant: "Kế toán",
  stamp: "Con dấu tròn / Vuông",
});

/** The label of a stored role; a value that is no role shows as it is. */
export function roleLabel(roleHint: unknown): string {
  return typeof roleHint === "string" && Object.hasOwn(signatureRoleLabels, roleHint)
    ? signatureRoleLabels[roleHint as SignatureRoleHint]
    : typeof roleHint === "string"
      ? roleHint
      : "";
}

/** An image choice: the clearing entry, then every saved image that has a picture, by name. */
export function imageChoices(signatures: readonly SignatureImage[], none: string): SelectOption[] {
  return [{ value: "", label: none }, ...imagesWithPicture(signatures).map((s) => ({ value: s.id, label: s.name }))];
}

export const newSignatureName = "Chữ ký mới";

/** A new image record, created now. */
export function newSignatureImage(fields: Pick<SignatureImage, "name" | "roleHint" | "dataUrl" | "widthMm">): SignatureImage {
  return { id: newId("sig"), ...fields, createdAt: new Date().toISOString() };
}

/**
 * The updater that sets one slot of a contract: an image id fills the slot and turns the signatures on; no id
 * removes the slot's field and leaves the signatures as they were.
 */
export function assignSlot(key: SignatureSlotKey, imageId: string | null | undefined): (contract: Contract) => Contract {
  const slot = signatureSlots.find((s) => s.key === key);
  if (!slot) throw new Error(`unknown slot ${key}`);
  return (contract) => {
    const next = slot.apply(contract, imageId || undefined);
    return imageId ? { ...next, showSignatures: true } : next;
  };
}

/** Quoted name of an image in messages. */
export const quoted = (name: string) => `"${name}"`;
