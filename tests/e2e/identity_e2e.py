#!/usr/bin/python3
"""Contracts stored under one id, in the real program under Xvfb (run by CTest through xvfb-run).

  identity_e2e.py --host build/e2e_host   a workspace whose contracts share an id (and one has none) shows every
                                          contract on the dashboard; deleting one of them through its row's button
                                          and the confirmation leaves the others on disk, the first under its id

The page runs the program's own handlers; a small page script only reports what the dashboard shows and where the
buttons are. Every click goes through XTEST, as a person's would.
"""
import argparse
import glob
import json
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import driver  # noqa: E402  (window helpers, private environment, checks)
from driver import check, finish  # noqa: E402
from editor_e2e import wait_finding  # noqa: E402
from store_e2e import click, data_folder, read, stored, wait_until  # noqa: E402

SCRIPT = driver.PAGE_HELPERS + r"""
const centre = (el) => {
  const r = el.getBoundingClientRect();
  return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
};
const saved = () => document.querySelector('[data-testid="save-state"]')?.textContent.includes("Đã lưu tự động");
const rows = () => [...document.querySelectorAll('[data-testid="contract-row"]')];
// The notice of the repair lies over the rows' buttons for a few seconds; a person waits until it has gone.
const noNotice = () => !document.querySelector('[data-testid="toast"]');
when(() => saved() && noNotice() && rows().length >= 3 && rows(), () => {
  report("rows", rows().map((row) => row.textContent));
  const row = rows().find((r) => r.textContent.includes("Gói Hai"));
  const button = row.querySelector('button[title="Xóa bộ hồ sơ"]');
  // The list may reach below the window: the row is brought into view as a person would scroll to it. Each button
  // is told where it is drawn once it stands still.
  button.scrollIntoView({ block: "center" });
  still(button, () => report("delete", centre(button)));
  when(() => [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent.includes("Xóa hồ sơ")),
       (button) => still(button, () => report("confirm", centre(button))));
});
"""


def contract(cid, subject):
    record = {"contractNumber": f"HĐ {subject}", "subjectName": subject}
    return record if cid is None else {"id": cid, **record}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    args = parser.parse_args()
    text = stored([contract("hd_a", "Gói Một"), contract("hd_a", "Gói Hai"), contract(None, "Gói Ba")])
    with driver.private_folder() as tmp:
        folder = data_folder(tmp)
        os.makedirs(folder)
        main_file = os.path.join(folder, "workspace.json")
        with open(main_file, "w", encoding="utf-8") as f:
            f.write(text)
        script = os.path.join(tmp, "identity.js")
        with open(script, "w", encoding="utf-8") as f:
            f.write(SCRIPT)
        program = driver.Program([args.host, script], driver.private_env(tmp))
        shown = wait_finding(program, "rows", 120)
        check("the dashboard shows the three contracts", shown is not None and len(shown) == 3
              and all(any(s in row for row in shown) for s in ("Gói Một", "Gói Hai", "Gói Ba")), (shown, program.output[-5:]))
        first = json.loads(read(main_file))["contracts"]
        ids = [c.get("id") for c in first]
        check("the first save keeps the three contracts, each under an id of its own",
              len(ids) == 3 and ids[0] == "hd_a" and len(set(ids)) == 3 and all(isinstance(i, str) and i for i in ids), ids)
        kept = glob.glob(os.path.join(folder, "workspace.before-repair-*.json"))
        check("the original text is kept aside once", len(kept) == 1 and read(kept[0]) == text, os.listdir(folder))
        button = wait_finding(program, "delete")
        d, w = driver.main_window(button)
        time.sleep(0.5)
        click(d, w, button["x"], button["y"])
        confirm = wait_finding(program, "confirm")
        check("deleting asks first", confirm is not None, program.output[-5:])
        if confirm is None:
            finish()
        click(d, w, confirm["x"], confirm["y"])
        check("the deletion is saved", wait_until(lambda: len(json.loads(read(main_file))["contracts"]) == 2, 60))
        left = json.loads(read(main_file))["contracts"]
        check("the other two contracts stay on disk, the first under its id",
              [c["subjectName"] for c in left] == ["Gói Một", "Gói Ba"] and left[0]["id"] == "hd_a", left)
        driver.close_main_window_and_wait(program.proc)
    finish()


if __name__ == "__main__":
    main()
