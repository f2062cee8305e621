// The editor page's own decisions, as pure functions: the template prompt, the signature display switch and the
// refusal of a figure too large to compute exactly.
import { formatMoney, maxExactAmount, moneyFiguresExact } from "../../calc";
import { contractTotalsOf } from "../../documents";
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

const beyondExact = `Số quá lớn: tổng tiền sẽ vượt quá ${formatMoney(maxExactAmount)} đồng, không tính chính xác được. `;
/** The refusal of a typed figure. */
export const amountBeyondExactText = beyondExact + "Số vừa nhập không được nhận.";
/** The refusal of a button or a choice. */
export const actionBeyondExactText = beyondExact + "Thao tác không được thực hiện, các số đã có được giữ nguyên.";

/** Whether a change can touch a money figure: the members the figures are computed from. */
function figuresTouched(before: Contract, after: Contract): boolean {
  return (
    before.items !== after.items ||
    before.competitiveQuotes !== after.competitiveQuotes ||
    before.paymentAdvance !== after.paymentAdvance ||
    before.accountSplits !== after.accountSplits ||
    before.vatRate !== after.vatRate ||
    before.vatMode !== after.vatMode
  );
}

/**
 * The change with the figures kept exact: a change that would carry a money figure beyond what is computed
 * exactly leaves the contract as it was, and `refused` is called. A contract already beyond it (stored so) takes
 * every change, so that it can be mended.
 */
export function keepFiguresExact(updater: ContractUpdater, refused: () => void): ContractUpdater {
  return (contract) => {
    const next = updater(contract);
    // The figures of the new item list are the ones the step and the preview show next: computed here, they are kept.
    if (!figuresTouched(contract, next) || moneyFiguresExact(next, contractTotalsOf) || !moneyFiguresExact(contract)) return next;
    refused();
    return contract;
  };
}
