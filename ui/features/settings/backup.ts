// Backup and restore of the whole workspace: host dialogs and commands on the desktop, a download and the
// browser's file chooser in a plain browser. Failures become error notices; a refused file replaces nothing.
import { backupFileName, readBackupText } from "../../calc/settings";
import { errorText, exportBackupFile, importBackupFile, savePartChars, type Host } from "../../host";
import type { Workspace } from "../../model";
import type { AppActions } from "../../store/appStore";
import { makeWorkspaceText } from "../../store/workspaceText";

export const backupTexts = {
  saveTitle: "Lưu tệp sao lưu toàn bộ dữ liệu",
  saveFilter: "Tệp sao lưu dữ liệu",
  saved: "Đã sao lưu toàn bộ hồ sơ & danh bạ thành công.",
  openTitle: "Chọn tệp sao lưu Quenlar Studio (.json)",
  openFilter: "Tệp sao lưu",
};

/** Writes the whole workspace as a backup: the native save dialog on the desktop, a download in a browser. */
export async function exportBackup(host: Host, workspace: Workspace, actions: Pick<AppActions, "notify">): Promise<void> {
  try {
    // The text the autosave writes, made without holding the page, in the parts the host takes one at a time.
    const json = await makeWorkspaceText(workspace, undefined, undefined, savePartChars);
    const name = backupFileName();
    if (!host.isDesktopHost()) {
      await exportBackupFile(host, name, json);
      return;
    }
    const path = await host.pickSavePath(backupTexts.saveTitle, name, [{ name: backupTexts.saveFilter, extensions: ["json"] }]);
    if (path === null) return;
    await exportBackupFile(host, path, json);
    actions.notify(backupTexts.saved, "success");
  } catch (error) {
    actions.notify(errorText(error), "error");
  }
}

/** Restores a backup text; a text that is not a workspace is refused and nothing is replaced. */
export function restoreBackupText(text: string, where: "desktop" | "browser", actions: Pick<AppActions, "notify" | "replaceWorkspace">): void {
  const read = readBackupText(text, where);
  if (!read.ok) {
    actions.notify(read.message, "error");
    return;
  }
  actions.replaceWorkspace(read.workspace as unknown as Workspace);
}

/** Restores from the file chosen in the native open dialog (desktop). */
export async function restoreBackupFromHost(host: Host, actions: Pick<AppActions, "notify" | "replaceWorkspace">): Promise<void> {
  try {
    const path = await host.pickFile(backupTexts.openTitle, [{ name: backupTexts.openFilter, extensions: ["json"] }]);
    if (path === null) return;
    restoreBackupText(await importBackupFile(host, path), "desktop", actions);
  } catch (error) {
    actions.notify(errorText(error), "error");
  }
}

