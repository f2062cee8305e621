// The editor page's own decisions, as pure functions: the template prompt and the signature display switch.
import { countAssignedSignatures, type Contract, type SignatureImage } from "../../model";
import type { DialogOptions } from "../../store/state";
import type { ContractUpdater } from "./stepScreen";

/** "Mẫu " and the subject's first 42 characters, or the contract type's id when the subject is empty. */
export function defaultTemplateName(contract: Pick<Contract, "subjectName" | "contractType">): string {
  const subject = contract.subjectName ?? "";
  return "Mẫu " + (subject !== "" ? Array.from(subject).slice(0, 42).join("") : contract.contractType);
}

export function templatePrompt(contract: Pick<Contract, "subjectName" | "contractType">): DialogOptions {
  return {
    title: "Lưu làm mẫu hợp đồng mới",
    message:
      "Lưu lại cấu trúc hạng mục, căn cứ và điều khoản của hợp đồng này vào Thư viện mẫu để tái sử dụng nhanh cho các lần sau.",
    label: "Tên mẫu hợp đồng",
    defaultValue: defaultTemplateName(contract),
    placeholder: "VD: Mẫu hợp đồng quay chụp họp báo",
    confirmLabel: "Lưu vào thư viện",
  };
}

/**
 * Flipping the signature display: the change to make, and whether the assignment dialog opens as well (turned on
 * while none of the contract's slots names an existing image).
 */
export function signatureDisplaySwitch(
  contract: Contract,
  signatures: readonly SignatureImage[],
): { updater: ContractUpdater; openAssign: boolean } {
  const showSignatures = contract.showSignatures !== true;
  return {
    updater: (c) => ({ ...c, showSignatures }),
    openAssign: showSignatures && countAssignedSignatures(contract, signatures) === 0,
  };
}
