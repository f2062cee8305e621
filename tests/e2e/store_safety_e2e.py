#!/usr/bin/python3
"""The workspace file's safety in the real program under Xvfb (run by CTest through xvfb-run).

  store_safety_e2e.py not-a-workspace --host build/e2e_host
      a workspace.json that holds "{}" beside a backup with two contracts, and a temporary file that a save cut
      off in an earlier run left behind: the file is set aside, the dashboard shows the backup's contracts, the
      page tells the clerk, the temporary file is gone (and nothing else), and after an edit the backup still
      holds the contracts

  store_safety_e2e.py fifo-main --host build/e2e_host
      a workspace.json that is a pipe nobody writes to, beside a backup with two contracts: the window appears, the
      pipe is set aside, the dashboard shows the backup's contracts and the first save writes them

  store_safety_e2e.py linked-unwritable --host build/e2e_host
      a workspace.json that links to a damaged file in a folder the user cannot write, beside a good backup, started
      twice: each start shows the backup's contracts; the damaged bytes are copied aside once and the clerk is told
      once; the save that cannot go through the link says why in Vietnamese; the backup stays as it was

The page runs the program's own handlers; a small page script only reports what the page shows. The edit is a
click through XTEST, as a person's would be. A folder's mode binds only for a user without privilege: as root,
the program runs as the user "nobody", who owns the test's folder.
"""
import argparse
import glob
import json
import os
import shutil
import stat
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import driver  # noqa: E402  (window helpers, private environment, checks)
from driver import check, finish  # noqa: E402
from store_e2e import click, contract, data_folder, ids_in, read, stored, wait_until  # noqa: E402

# Collects every notice the page shows (each stays a few seconds) and, once the first save is done, reports them
# with the dashboard's text.
PAGE = r"""
const report = (name, value) => console.log("E2E " + JSON.stringify({ name, value }));
const notices = new Set();
const saveState = () => document.querySelector('[data-testid="save-state"]')?.textContent ?? "";
const settled = () => saveState().includes("Đã lưu tự động") || saveState().includes("Lỗi lưu tự động");
(function watch() {
  for (const toast of document.querySelectorAll('[data-testid="toast"]')) notices.add(toast.textContent);
  if (settled() && document.body.innerText.includes("Gói thầu")) {
    setTimeout(() => {
      for (const toast of document.querySelectorAll('[data-testid="toast"]')) notices.add(toast.textContent);
      const saveError = document.querySelector('[data-testid="save-error"]')?.textContent ?? null;
      report("shown", { text: document.body.innerText, notices: [...notices], saveError });
    }, 300);
    return;
  }
  setTimeout(watch, 50);
})();
"""

BACKUP = stored([contract("hd_a", "1/HĐ"), contract("hd_b", "2/HĐ")])
LEFTOVER = ".workspace.json.ab12cd34.tmp"
FOREIGN = ["workspace.json.tmp", ".workspace.json.notes.tmp"]


def plain_user_base():
    """Where the folder of a scenario run by as_plain_user is made: as root, the system's shared scratch folder,
    which any user can enter (the build folder, and with it the tests' own scratch folder, may lie in a home that
    others cannot enter); otherwise the usual one."""
    return "/tmp" if os.geteuid() == 0 else None


def as_plain_user(argv, env, tmp):
    """The command and environment that run the program as a user whose folder modes bind: as root, the user
    "nobody", who is given the test's folder (made in plain_user_base()), a copy of the program with its page
    extension, a home and a copy of the display's key; otherwise unchanged."""
    if os.geteuid() != 0:
        return argv, env
    program = os.path.join(tmp, "program")
    os.makedirs(program)
    shutil.copy2(argv[0], program)
    extension = os.path.join(os.path.dirname(argv[0]), "page-extension")
    if os.path.isdir(extension):
        shutil.copytree(extension, os.path.join(program, "page-extension"))
    argv = [os.path.join(program, os.path.basename(argv[0]))] + argv[1:]
    home, run = os.path.join(tmp, "home"), os.path.join(tmp, "run")
    os.makedirs(home, exist_ok=True)
    os.makedirs(run, mode=0o700)
    env = dict(env, HOME=home, XDG_RUNTIME_DIR=run)
    if os.environ.get("XAUTHORITY"):
        env["XAUTHORITY"] = os.path.join(tmp, "xauthority")
        shutil.copyfile(os.environ["XAUTHORITY"], env["XAUTHORITY"])
    for root, dirs, files in os.walk(tmp):
        for name in [root] + [os.path.join(root, n) for n in dirs + files]:
            os.lchown(name, 65534, 65534)
    return ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + argv, env


def start_and_report(argv, env, tmp):
    """Starts the program with the reporting page script (written into `tmp`); gives the program and what the page
    reported."""
    script = os.path.join(tmp, "page.js")
    with open(script, "w") as f:
        f.write(PAGE)
    os.chmod(script, 0o644)
    program = driver.Program(argv + [script], env)
    found = program.next_finding(timeout=240)
    check("the page reports what it shows", found is not None and found[0] == "shown", program.output[-5:])
    if found is None or found[0] != "shown":
        program.proc.kill()
        program.wait(30)
        finish()
    return program, found[1]


def check_backup_shown(shown, told, start=""):
    """The dashboard shows the two contracts of the backup, the page says that the backup was read, and it tells of
    `told` files set aside."""
    check(f"{start}the dashboard shows the backup's contracts",
          "Gói thầu hd_a" in shown["text"] and "Gói thầu hd_b" in shown["text"], shown["text"][:400])
    check(f"{start}the page says that the backup was read", any("bản sao lưu" in n for n in shown["notices"]),
          shown["notices"])
    check(f"{start}the page tells of {told} file(s) set aside",
          len([n for n in shown["notices"] if "workspace.unreadable-" in n]) == told, shown["notices"])


def close_and_wait(program):
    d, w = driver.main_window()
    driver.close_window(d, w)
    code = program.wait(30)
    check("closing ends with exit code 0", code == 0, (code, program.output[-5:]))


def scenario_not_a_workspace(args):
    with driver.private_folder() as tmp:
        folder = data_folder(tmp)
        os.makedirs(folder)
        main = os.path.join(folder, "workspace.json")
        backup = os.path.join(folder, "workspace.backup.json")
        for name, text in [("workspace.json", "{}"), ("workspace.backup.json", BACKUP), (LEFTOVER, '{"cut')] + \
                [(n, "{}") for n in FOREIGN]:
            with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                f.write(text)
        program, shown = start_and_report([args.host], driver.private_env(tmp), tmp)
        check_backup_shown(shown, told=1)

        aside = glob.glob(os.path.join(folder, "workspace.unreadable-*.json"))
        check("the main file is set aside unchanged", len(aside) == 1 and read(aside[0]) == "{}", os.listdir(folder))
        check("the first save holds the backup's contracts", ids_in(main) == {"hd_a", "hd_b"}, ids_in(main))
        check("the backup is as it was", read(backup) == BACKUP)
        names = set(os.listdir(folder))
        check("the temporary file of a cut-off save is gone, and only that", LEFTOVER not in names
              and all(n in names for n in FOREIGN), sorted(names))

        d, w = driver.main_window()
        g = w.get_geometry()
        click(d, w, g.width - 16 - 17, 28)  # the theme switch: an edit that the automatic save writes
        check("the edit is saved", wait_until(lambda: json.loads(read(main))["theme"] == "dark"))
        driver.close_window(d, w)
        code = program.wait(30)
        check("closing ends with exit code 0", code == 0, (code, program.output[-5:]))
        check("after the edit the backup still holds the contracts", ids_in(backup) == {"hd_a", "hd_b"}, ids_in(backup))
        check("and so does the main file", ids_in(main) == {"hd_a", "hd_b"}, ids_in(main))
    finish()


def scenario_fifo_main(args):
    with driver.private_folder() as tmp:
        folder = data_folder(tmp)
        os.makedirs(folder)
        main = os.path.join(folder, "workspace.json")
        os.mkfifo(main)
        with open(os.path.join(folder, "workspace.backup.json"), "w", encoding="utf-8") as f:
            f.write(BACKUP)
        program, shown = start_and_report([args.host], driver.private_env(tmp), tmp)
        driver.main_window()  # ends the scenario when the window never appeared
        check_backup_shown(shown, told=1)
        aside = glob.glob(os.path.join(folder, "workspace.unreadable-*.json"))
        check("the pipe is set aside as it was", len(aside) == 1 and stat.S_ISFIFO(os.lstat(aside[0]).st_mode),
              os.listdir(folder))
        check("the first save writes the backup's contracts to a regular file",
              os.path.isfile(main) and ids_in(main) == {"hd_a", "hd_b"}, ids_in(main))
        close_and_wait(program)
    finish()


def scenario_linked_unwritable(args):
    damaged = '{"schemaVersion": 2, "contracts": [{"id": "hd_c"'
    with driver.private_folder(plain_user_base()) as tmp:
        folder = data_folder(tmp)
        os.makedirs(folder)
        synced_dir = os.path.join(tmp, "synced")
        os.makedirs(synced_dir)
        synced = os.path.join(synced_dir, "workspace.json")
        with open(synced, "w", encoding="utf-8") as f:
            f.write(damaged)
        os.symlink(synced, os.path.join(folder, "workspace.json"))
        backup = os.path.join(folder, "workspace.backup.json")
        with open(backup, "w", encoding="utf-8") as f:
            f.write(BACKUP)
        argv, env = as_plain_user([args.host], driver.private_env(tmp), tmp)
        os.chmod(synced_dir, 0o555)
        try:
            for start in ("first", "second"):
                program, shown = start_and_report(argv, env, tmp)
                check_backup_shown(shown, told=1 if start == "first" else 0, start=f"{start} start: ")
                check(f"{start} start: the save says why it cannot go through, in Vietnamese",
                      shown["saveError"] == ": Lỗi ghi tệp tạm: không có quyền ghi vào thư mục này (Permission denied)",
                      shown["saveError"])
                aside = glob.glob(os.path.join(folder, "workspace.unreadable-*.json"))
                check(f"{start} start: one copy of the damaged bytes", len(aside) == 1 and read(aside[0]) == damaged,
                      os.listdir(folder))
                close_and_wait(program)
                check(f"{start} start: the linked file and the backup are as they were",
                      read(synced) == damaged and read(backup) == BACKUP)
        finally:
            # Writable again, so that the folder can be removed by whoever runs the test.
            os.chmod(synced_dir, 0o755)
    finish()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=["not-a-workspace", "fifo-main", "linked-unwritable"])
    parser.add_argument("--host", required=True)
    args = parser.parse_args()
    {"not-a-workspace": scenario_not_a_workspace, "fifo-main": scenario_fifo_main,
     "linked-unwritable": scenario_linked_unwritable}[args.scenario](args)


if __name__ == "__main__":
    main()
