// The eight image slots of a contract: fields of partyA / partyB that hold a SignatureImage id.

import type { Contract, ContractPartyA, ContractPartyB, SignatureImage, SignatureRoleHint, SignatureSlot, SignatureSlotKey } from "./types";

type PartyASlotField =
  | "signatureId"
  | "stampId"
  | "handoverReceiverSignatureId"
  | "departmentHeadSignatureId"
  | "paymentAccountantSignatureId"
  | "chiefAccountantSignatureId";
type PartyBSlotField = "signatureId" | "stampId";

type SlotTarget = { side: "partyA"; field: PartyASlotField } | { side: "partyB"; field: PartyBSlotField };

function readField(contract: Contract, target: SlotTarget): string | undefined {
  const value = target.side === "partyA" ? contract.partyA?.[target.field] : contract.partyB?.[target.field];
  return typeof value === "string" && value !== "" ? value : undefined;
}

function slot(key: SignatureSlotKey, label: string, hint: string, roleHint: SignatureRoleHint, target: SlotTarget): SignatureSlot {
  return Object.freeze({
    key,
    label,
    hint,
    roleHint,
    getValue: (contract: Contract) => readField(contract, target),
    apply: (contract: Contract, imageId?: string | null): Contract => {
      const party: Record<string, unknown> = { ...contract[target.side] };
      if (imageId) party[target.field] = imageId;
      else delete party[target.field];
      return target.side === "partyA"
        ? { ...contract, partyA: party as unknown as ContractPartyA }
        : { ...contract, partyB: party as unknown as ContractPartyB };
    },
  });
}

export const signatureSlots: readonly SignatureSlot[] = Object.freeze([
  slot("partyASig", "Chữ ký Đại diện Bên A (Thủ trưởng đơn vị)", "Hợp đồng, Nghiệm thu, Thanh lý, Giấy ĐNTT tạm ứng", "partyA", {
    side: "partyA",
    field: "signatureId",
  }),
  slot("partyAStamp", "Con dấu đơn vị Bên A", "Đóng trùm 1/3 chữ ký Bên A trên Hợp đồng, Nghiệm thu, Thanh lý", "stamp", {
    side: "partyA",
    field: "stampId",
  }),
  slot("partyBSig", "Chữ ký Đại diện Bên B (Nhà thầu)", "Hợp đồng, Nghiệm thu, Thanh lý, Bàn giao, Báo giá chính", "partyB", {
    side: "partyB",
    field: "signatureId",
  }),
  slot("partyBStamp", "Con dấu công ty Bên B", "Đóng trùm 1/3 chữ ký Bên B trên bộ hồ sơ & Báo giá", "stamp", {
    side: "partyB",
    field: "stampId",
  }),
  slot(
    "staffSig",
    "Chữ ký Chuyên viên (Người nhận BG / Người đề nghị / Người trình)",
    "Biên bản bàn giao, Giấy ĐNTT tạm ứng, Phiếu trình",
    "staff",
    { side: "partyA", field: "handoverReceiverSignatureId" },
  ),
  slot("deptHeadSig", "Chữ ký Lãnh đạo phòng (Trưởng phòng)", "Giấy ĐNTT tạm ứng & Phiếu trình", "leader", {
    side: "partyA",
    field: "departmentHeadSignatureId",
  }),
  slot("payAccSig", "Chữ ký Kế toán thanh toán", "Giấy ĐNTT tạm ứng", "accountant", {
    side: "partyA",
    field: "paymentAccountantSignatureId",
  }),
  slot("chiefAccSig", "Chữ ký Kế toán trưởng", "Giấy ĐNTT tạm ứng", "accountant", {
    side: "partyA",
    field: "chiefAccountantSignatureId",
  }),
]);

/**
 * The picture of an image record: its data URL when that is the data URL of an image, else undefined (a record without
 * a usable picture shows as an empty picture and prints nothing).
 */
export function pictureOf(image: Pick<SignatureImage, "dataUrl"> | null | undefined): string | undefined {
  const url: unknown = image?.dataUrl;
  return typeof url === "string" && url.startsWith("data:image/") ? url : undefined;
}

/** The images that have a picture: the ones a slot can be given, as nothing else prints. */
export function imagesWithPicture(images: readonly SignatureImage[]): SignatureImage[] {
  return images.filter((image) => pictureOf(image) !== undefined);
}

/** The image a slot field names, when it has a picture: a field naming an image without one is an empty slot. */
export function slotImage(images: readonly SignatureImage[], id: string | null | undefined): SignatureImage | undefined {
  if (!id) return undefined;
  const image = images.find((s) => s?.id === id);
  return pictureOf(image) === undefined ? undefined : image;
}

/** How many of the eight slots name an image of the list that has a picture (an image used twice counts twice). */
export function countAssignedSignatures(contract: Contract, images: readonly SignatureImage[]): number {
  const ids = new Set(imagesWithPicture(images).map((image) => image.id));
  return signatureSlots.filter((s) => {
    const id = s.getValue(contract);
    return id !== undefined && ids.has(id);
  }).length;
}
