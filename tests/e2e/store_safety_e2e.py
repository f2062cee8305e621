#!/usr/bin/python3
"""The workspace file's safety in the real program under Xvfb (run by CTest through xvfb-run).

  store_safety_e2e.py not-a-workspace --host build/e2e_host
      a workspace.json that holds "{}" beside a backup with two contracts, and a temporary file that a save cut
      off in an earlier run left behind: the file is set aside, the dashboard shows the backup's contracts, the
      page tells the clerk, the temporary file is gone (and nothing else), and after an edit the backup still
      holds the contracts

The page runs the program's own handlers; a small page script only reports what the page shows. The edit is a
click through XTEST, as a person's would be.
"""
import argparse
import glob
import json
import os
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
const saved = () => document.querySelector('[data-testid="save-state"]')?.textContent.includes("Đã lưu tự động");
(function watch() {
  for (const toast of document.querySelectorAll('[data-testid="toast"]')) notices.add(toast.textContent);
  if (saved() && document.body.innerText.includes("Gói thầu")) {
    setTimeout(() => {
      for (const toast of document.querySelectorAll('[data-testid="toast"]')) notices.add(toast.textContent);
      report("shown", { text: document.body.innerText, notices: [...notices] });
    }, 300);
    return;
  }
  setTimeout(watch, 50);
})();
"""

LEFTOVER = ".workspace.json.ab12cd34.tmp"
FOREIGN = ["workspace.json.tmp", ".workspace.json.notes.tmp"]


def scenario_not_a_workspace(args):
    backup_text = stored([contract("hd_a", "1/HĐ"), contract("hd_b", "2/HĐ")])
    with driver.private_folder() as tmp:
        folder = data_folder(tmp)
        os.makedirs(folder)
        main = os.path.join(folder, "workspace.json")
        backup = os.path.join(folder, "workspace.backup.json")
        for name, text in [("workspace.json", "{}"), ("workspace.backup.json", backup_text), (LEFTOVER, '{"cut')] + \
                [(n, "{}") for n in FOREIGN]:
            with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                f.write(text)
        script = os.path.join(tmp, "page.js")
        with open(script, "w") as f:
            f.write(PAGE)
        program = driver.Program([args.host, script], driver.private_env(tmp))
        found = program.next_finding(timeout=240)
        check("the page reports what it shows", found is not None and found[0] == "shown", program.output[-5:])
        if found is None or found[0] != "shown":
            finish()
        shown = found[1]
        check("the dashboard shows the backup's contracts",
              "Gói thầu hd_a" in shown["text"] and "Gói thầu hd_b" in shown["text"], shown["text"][:400])
        check("the page says the file was set aside and the backup read",
              any("workspace.unreadable-" in n for n in shown["notices"])
              and any("bản sao lưu" in n for n in shown["notices"]), shown["notices"])

        aside = glob.glob(os.path.join(folder, "workspace.unreadable-*.json"))
        check("the main file is set aside unchanged", len(aside) == 1 and read(aside[0]) == "{}", os.listdir(folder))
        check("the first save holds the backup's contracts", ids_in(main) == {"hd_a", "hd_b"}, ids_in(main))
        check("the backup is as it was", read(backup) == backup_text)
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=["not-a-workspace"])
    parser.add_argument("--host", required=True)
    args = parser.parse_args()
    {"not-a-workspace": scenario_not_a_workspace}[args.scenario](args)


if __name__ == "__main__":
    main()
