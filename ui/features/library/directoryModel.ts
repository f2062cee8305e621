// What the party directory page computes: which client profile and which contractor it shows, the search of the
// directory, the new rows and records it adds, the clearing of image choices, and the texts of its bulk loads.
import { blankContractPartyB, builtInPartyAProfile, builtInPartyBDirectory, newId, type BankAccount, type HandoverStaff, type PartyAProfile, type PartyBProfile, type Representative, type Workspace } from "../../model";
import { removeRow } from "../../components/rowOps";
import type { AppActions } from "../../store/appStore";
import type { FolderImportTexts } from "../../store/folderImport";

/** The profile the page starts with: the default one's id, else the first profile's, else empty. */
export function initialProfileId(workspace: Workspace): string {
  return workspace.defaultPartyAId || workspace.partyAProfiles[0]?.id || "";
}

/** The profile with `id`, else the first profile, else none. */
export function shownProfile(profiles: readonly PartyAProfile[], id: string): PartyAProfile | undefined {
  return profiles.find((p) => p.id === id) ?? profiles[0];
}

/**
 * The directory entries that pass the search: all of them for a blank search, else those whose lower-cased name,
 * tax code or representative contains the trimmed, lower-cased search text. Stored order.
 */
export function filterDirectory(entries: readonly PartyBProfile[], search: string): PartyBProfile[] {
  const needle = search.trim().toLowerCase();
  if (needle === "") return [...entries];
  return entries.filter((e) =>
    [e.name, e.taxCode, e.representativeName].some((field) => (field ?? "").toLowerCase().includes(needle)),
  );
}

/**
 * The contractor the page shows: the selected one (also when the search hides it from the list), else the first
 * entry that passes the search, else none.
 */
export function shownEntry(entries: readonly PartyBProfile[], selectedId: string | null, search: string): PartyBProfile | undefined {
  const selected = selectedId === null ? undefined : entries.find((e) => e.id === selectedId);
  return selected ?? filterDirectory(entries, search)[0];
}

type ImageKey = "signatureId" | "stampId";

/**
 * The record with one image reference set; an empty choice removes the member, so that no empty identifier is
 * ever stored.
 */
export function withImage<T extends Partial<Record<ImageKey, string>>>(record: T, key: ImageKey, id: string): T {
  const next = { ...record };
  if (id === "") delete next[key];
  else next[key] = id as T[ImageKey];
  return next;
}

export function newBankAccount(): BankAccount {
  return { id: newId("acc"), label: "Tài khoản mới", accountNumber: "", bankName: "" };
}

export function newRepresentative(): Representative {
  return { id: newId("rep"), salutation: "Bà", fullName: "", title: "Phó Giám đốc", authorizationText: "" };
}

export function newHandoverStaff(): HandoverStaff {
  return { id: newId("staff"), salutation: "Ông", fullName: "", title: "Chuyên viên", department: "" };
}

/** The three row lists of a client profile and the row each one's add button appends. */
const rowFactories = {
  bankAccounts: newBankAccount,
  representatives: newRepresentative,
  handoverStaff: newHandoverStaff,
} as const;
export type ProfileRowList = keyof typeof rowFactories;
export type Row<L extends ProfileRowList> = PartyAProfile[L][number];

/** The profile with a new row at the end of one list. */
export function withRowAdded<L extends ProfileRowList>(profile: PartyAProfile, list: L): PartyAProfile {
  return { ...profile, [list]: [...profile[list], rowFactories[list]()] };
}

/** The profile with the row of the same id replaced in place; the other rows and their order stay. */
export function withRowReplaced<L extends ProfileRowList>(profile: PartyAProfile, list: L, row: Row<L>): PartyAProfile {
  const rows = profile[list] as Row<L>[];
  return { ...profile, [list]: rows.map((r) => (r.id === row.id ? row : r)) };
}

/** The profile without the row with `id`; the other rows keep their order. */
export function withRowRemoved(profile: PartyAProfile, list: ProfileRowList, id: string): PartyAProfile {
  return { ...profile, [list]: removeRow<{ id: string }>(profile[list], id) };
}

/** The contractor the plus button puts first in the directory. */
export function newDirectoryEntry(): PartyBProfile {
  const { useAuthorization: _useAuthorization, ...blank } = blankContractPartyB();
  // Stored in the members' own order: the id first.
  return { id: newId("partyB"), ...blank, name: "CÔNG TY TNHH ..." };
}

/** The question asked before a contractor leaves the directory. */
export function deleteEntryQuestion(entry: PartyBProfile) {
  return {
    title: "Xóa nhà thầu khỏi danh bạ",
    message: `Bạn có chắc muốn xóa "${entry.name}" khỏi danh bạ Bên B không?`,
    confirmLabel: "Xóa đối tác",
    danger: true,
  };
}

/** Which of the two profile buttons the shown profile offers. */
export function profileCommands(workspace: Workspace, shown: PartyAProfile) {
  return {
    setDefault: shown.id !== workspace.defaultPartyAId,
    remove: workspace.partyAProfiles.length > 1,
  };
}

/** The initials of the built-in client body on the seed-load button. */
export const builtInClientInitials = "TTVHTT";
export const seedLoadLabel = `Nạp danh bạ chuẩn (${builtInClientInitials} & 9 công ty)`;

export function seedLoadMessage(clientName: string, added: number): string {
  return `Đã cập nhật hồ sơ ${clientName} & đồng bộ danh bạ đối tác (+${added} công ty mới).`;
}

/** Two stored values alike, whatever the order of their members. */
function sameValue(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const ka = Object.keys(a);
  const kb = Object.keys(b);
  return ka.length === kb.length && ka.every((k) => k in b && sameValue((a as never)[k], (b as never)[k]));
}

/** The question asked before the built-in data replaces a built-in profile that the clerk has changed. */
export function seedReplaceQuestion(existing: PartyAProfile) {
  return {
    title: "Nạp lại hồ sơ chuẩn",
    message:
      `Hồ sơ Bên A "${existing.name}" đã được sửa khác với dữ liệu chuẩn. Nạp danh bạ chuẩn sẽ thay các thông tin ` +
      "đã sửa của hồ sơ này bằng giá trị chuẩn. Bạn có muốn tiếp tục không?",
    confirmLabel: "Thay bằng dữ liệu chuẩn",
    danger: true,
  };
}

/**
 * Loads the built-in data: the built-in client profile replaces the one with its id (or is appended) and becomes
 * the default, the built-in firms are merged into the directory, and the report counts the firms appended.
 * When the profile with the built-in id differs from the built-in values, the shared confirmation asks first;
 * cancelled, nothing changes. Gives the id of the built-in profile, which the page then shows, or null.
 */
export async function loadBuiltInData(
  workspace: Workspace,
  actions: Pick<AppActions, "upsertPartyA" | "setDefaultPartyA" | "bulkMergePartyB" | "notify" | "confirmDialog">,
): Promise<string | null> {
  const profile = builtInPartyAProfile();
  const existing = workspace.partyAProfiles.find((p) => p.id === profile.id);
  if (existing && !sameValue(existing, profile) && !(await actions.confirmDialog(seedReplaceQuestion(existing)))) return null;
  actions.upsertPartyA(profile);
  actions.setDefaultPartyA(profile.id);
  const added = actions.bulkMergePartyB(builtInPartyBDirectory());
  actions.notify(seedLoadMessage(profile.name, added), "success");
  return profile.id;
}

export const directoryImportTexts: FolderImportTexts = {
  desktopOnly: "Tính năng quét thư mục Word chỉ chạy trên bản ứng dụng máy tính.",
  dialogTitle: "Chọn thư mục chứa file hợp đồng / báo giá Word (.docx)",
  done: (files, added) => `Đã quét ${files} file Word — cập nhật Bên A và thêm ${added} công ty Bên B.`,
};
