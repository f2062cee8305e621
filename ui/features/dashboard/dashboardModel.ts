// What the dashboard computes from the workspace: the filtered list of sets, the client-profile hint, the
// deletion question and the texts of its Word-folder import.
import type { Contract, PartyAProfile, Workspace } from "../../model";
import type { FolderImportOptions } from "../../store/folderImport";

/** "all", or the `contractType` a set must have. */
export type TypeFilter = string;

/**
 * The sets that pass the type filter and, when the search text (trimmed, lower-cased) is not empty, contain it in
 * the lower-cased contract number, subject or contractor name; in workspace order.
 */
export function filterContracts(contracts: readonly Contract[], search: string, typeFilter: TypeFilter): Contract[] {
  const needle = search.trim().toLowerCase();
  return contracts.filter((c) => {
    if (typeFilter !== "all" && c.contractType !== typeFilter) return false;
    if (needle === "") return true;
    return [c.contractNumber, c.subjectName, c.partyB?.name].some((field) => (field ?? "").toLowerCase().includes(needle));
  });
}

/** True when the default client profile is missing or has no name: the dashboard then suggests setting it up. */
export function needsPartyAHint(workspace: Workspace): boolean {
  const profile = workspace.partyAProfiles.find((p) => p.id === workspace.defaultPartyAId);
  return !profile || (profile.name ?? "").trim() === "";
}

/** The contract number as the list shows it. */
export const contractNumberLabel = (contract: Contract) => contract.contractNumber || "Chưa đặt số";

/**
 * What names a contract's row for the buttons on it: its number, else its subject. A stored contract may lack either
 * (a file written by hand or by an older program), and its row must still be drawn.
 */
export function rowName(c: Contract): string {
  return (c.contractNumber ?? "").trim() || (c.subjectName ?? "").trim() || "Chưa có số HĐ";
}

export function deleteQuestion(contract: Contract) {
  return {
    title: "Xóa bộ hồ sơ hợp đồng",
    message: `Bạn có chắc muốn xóa bộ hợp đồng "${contractNumberLabel(contract)}" không? Thao tác này không thể hoàn tác.`,
    confirmLabel: "Xóa hồ sơ",
    danger: true,
  };
}

/** The profile a scanned client is laid over: the default one, else the first. */
export function importTarget(workspace: Workspace): PartyAProfile | undefined {
  return workspace.partyAProfiles.find((p) => p.id === workspace.defaultPartyAId) ?? workspace.partyAProfiles[0];
}

export const dashboardImport: FolderImportOptions = {
  desktopOnly: "Tính năng quét thư mục Word khả dụng khi chạy bản ứng dụng cài trên máy tính.",
  dialogTitle: "Chọn thư mục chứa các file hợp đồng Word (.docx) cũ",
  noFiles: "Không tìm thấy tệp .docx nào trong thư mục đã chọn.",
  done: (files, added) => `Đã quét ${files} tệp Word: cập nhật hồ sơ Bên A & nạp thêm ${added} đối tác Bên B.`,
  target: importTarget,
};
