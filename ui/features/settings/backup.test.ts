import { defaultWorkspace, type Workspace } from "../../model";
import { fails, fakeHost, type Answers } from "../../test/fakeHost";
import { backupTexts, exportBackup, restoreBackupFromHost, restoreBackupText } from "./backup";
import { clockHeldAt } from "../../test/clock";

/** Records what the page would show and replace. */
function recorder() {
  const notices: [string, string | undefined][] = [];
  const replaced: unknown[] = [];
  return {
    notices,
    replaced,
    actions: {
      notify: (message: string, tone?: string) => void notices.push([message, tone]),
      replaceWorkspace: (ws: Workspace) => (replaced.push(ws), true),
    },
  };
}

// Half past midnight in Hanoi: the name carries the UTC date, the day before.
clockHeldAt(new Date("2025-03-01T17:30:00Z"));

describe("exportBackup", () => {
  const workspace = { ...defaultWorkspace(), defaultPartyAId: "a_1" };

  it("desktop: the save dialog with the dated name, then the whole workspace as the autosave writes it", async () => {
    const fake = fakeHost({ dialogAnswer: "/home/an/backup.json" });
    const r = recorder();
    await exportBackup(fake.host, workspace, r.actions);
    expect(fake.dialogs().map((d) => d.args)).toEqual([
      {
        title: "Lưu tệp sao lưu toàn bộ dữ liệu",
        defaultPath: "QuenlarStudio_Backup_2025-03-01.json",
        filters: [{ name: "Tệp sao lưu dữ liệu", extensions: ["json"] }],
      },
    ]);
    expect(fake.argsOf("export_backup_file")).toEqual([{ path: "/home/an/backup.json", json: JSON.stringify(workspace, null, 2) }]);
    expect(r.notices).toEqual([[backupTexts.saved, "success"]]);
  });

  it.each<[string, Answers, unknown, [string, string][]]>([
    ["a cancelled dialog writes nothing and says nothing", {}, null, []],
    ["a failed write shows the host's text", { export_backup_file: fails("Không thể ghi tệp sao lưu: Permission denied") }, "/x.json", [
      ["Không thể ghi tệp sao lưu: Permission denied", "error"],
    ]],
  ])("desktop: %s", async (_case, answers, dialogAnswer, notices) => {
    const fake = fakeHost({ answers, dialogAnswer });
    const r = recorder();
    await exportBackup(fake.host, workspace, r.actions);
    expect(r.notices).toEqual(notices);
    expect(fake.argsOf("export_backup_file")).toHaveLength(dialogAnswer === null ? 0 : 1);
  });

  it("browser: a download of the dated name, no dialog and no notice", async () => {
    const fake = fakeHost({ desktop: false });
    const r = recorder();
    await exportBackup(fake.host, workspace, r.actions);
    expect(fake.downloads.map((d) => d.name)).toEqual(["QuenlarStudio_Backup_2025-03-01.json"]);
    expect(JSON.parse(await fake.downloads[0].blob.text())).toEqual(workspace);
    expect(r.notices).toEqual([]);
  });
});

describe("restoring a backup", () => {
  it("desktop: the open dialog, the file's text read by the host, and the parsed workspace handed on", async () => {
    const fake = fakeHost({ dialogAnswer: "/home/an/b.json", answers: { import_backup_file: '{"contracts":[],"theme":"dark"}' } });
    const r = recorder();
    await restoreBackupFromHost(fake.host, r.actions);
    expect(fake.dialogs().map((d) => d.args)).toEqual([
      { title: "Chọn tệp sao lưu Quenlar Studio (.json)", directory: false, multiple: false, filters: [{ name: "Tệp sao lưu", extensions: ["json"] }] },
    ]);
    expect(fake.argsOf("begin_backup_import")).toEqual([{ path: "/home/an/b.json" }]);
    expect(r.replaced).toEqual([{ contracts: [], theme: "dark" }]);
  });

  it.each<[string, Answers, unknown, string | null]>([
    ["cancelled", {}, null, null],
    ["a read failure", { import_backup_file: fails("Không thể đọc tệp sao lưu: No such file") }, "/b.json", "Không thể đọc tệp sao lưu: No such file"],
    ["not a workspace", { import_backup_file: '{"partyBDirectory":[]}' }, "/b.json", "Tệp sao lưu không đúng định dạng."],
    ["a list", { import_backup_file: "[]" }, "/b.json", "Tệp sao lưu không đúng định dạng."],
  ])("desktop, %s: nothing is replaced", async (_case, answers, dialogAnswer, message) => {
    const fake = fakeHost({ answers, dialogAnswer });
    const r = recorder();
    await restoreBackupFromHost(fake.host, r.actions);
    expect(r.replaced).toEqual([]);
    expect(r.notices).toEqual(message === null ? [] : [[message, "error"]]);
  });

  it.each<[string, "desktop" | "browser", string]>([
    ["desktop text that does not parse gives the reader's message", "desktop", "{ oops"],
    ["browser text that does not parse", "browser", "{ oops"],
    ["browser value that is not a workspace", "browser", '{"theme":"dark"}'],
  ])("%s", (_case, where, text) => {
    const r = recorder();
    restoreBackupText(text, where, r.actions);
    expect(r.replaced).toEqual([]);
    expect(r.notices).toHaveLength(1);
    expect(r.notices[0][1]).toBe("error");
    const expected = where === "desktop" ? /JSON/ : text.startsWith("{ oops") ? /^Tệp sao lưu không hợp lệ\.$/ : /^Tệp sao lưu không đúng định dạng\.$/;
    expect(r.notices[0][0]).toMatch(expected);
  });
});
