#!/usr/bin/python3
"""The page's store against the real program under Xvfb (run by CTest through xvfb-run).

  store_e2e.py first-start --app build/quenlar-studio   the first start writes workspace.json in the current format
  store_e2e.py edit-close  --app build/quenlar-studio   an edit followed at once by closing the window is on disk
"""
import argparse
import json
import os
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import driver  # noqa: E402  (window helpers, private environment, checks)
from driver import check, finish  # noqa: E402


def data_folder(tmp):
    return os.path.join(tmp, "data", "QuenlarStudio")


def wait_for_file(path, timeout=40.0):
    end = time.time() + timeout
    while time.time() < end:
        if os.path.exists(path):
            return True
        time.sleep(0.02)
    return False


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def click(d, w, x, y):
    """One left click at (x, y) inside the window, through XTEST, as a person would."""
    from Xlib import X
    from Xlib.ext import xtest

    origin = w.translate_coords(d.screen().root, 0, 0)
    xtest.fake_input(d, X.MotionNotify, x=-origin.x + x, y=-origin.y + y)
    d.sync()
    time.sleep(0.05)
    xtest.fake_input(d, X.ButtonPress, 1)
    xtest.fake_input(d, X.ButtonRelease, 1)
    d.sync()


def start(args, tmp):
    """Starts the program with a private data folder and waits for the page's first save after loading (the
    frame is drawn by then). Gives the program, the workspace file's path, the display and the main window."""
    program = driver.Program([args.app], driver.private_env(tmp))
    main = os.path.join(data_folder(tmp), "workspace.json")
    check("the first start writes workspace.json", wait_for_file(main), program.output[-5:])
    d = driver.x()
    w = driver.find_window(d, driver.TITLE)
    check("main window found", w is not None)
    return program, main, d, w


def scenario_first_start(args):
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as tmp:
        program, main, d, w = start(args, tmp)
        if w is not None:
            driver.close_window(d, w)
        code = program.wait(30)
        check("closing ends with exit code 0", code == 0, (code, program.output[-5:]))
        if os.path.exists(main):
            text = read(main)
            check("stored in the current format, indented by two spaces",
                  text.startswith('{\n  "schemaVersion": 2,\n  "theme": "light",\n'), text[:80])
            ws = json.loads(text)
            check("the default workspace",
                  len(ws["partyAProfiles"]) == 1 and len(ws["partyBDirectory"]) == 9 and len(ws["legalBasisLibrary"]) == 5
                  and ws["customTemplates"] == [] and ws["signatures"] == [] and ws["contracts"] == [],
                  {k: len(v) for k, v in ws.items() if isinstance(v, list)})
        folder = data_folder(tmp)
        check("no backup and no scratch file after a first start",
              sorted(os.listdir(folder)) == ["workspace.json"], os.listdir(folder))
    finish()


def scenario_edit_close(args):
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as tmp:
        program, main, d, w = start(args, tmp)
        if w is None:
            finish()
        time.sleep(0.5)
        before = read(main)
        # The theme switch is the rightmost button of the top bar: 16 px from the right edge, 56 px high bar.
        g = w.get_geometry()
        click(d, w, g.width - 16 - 17, 28)
        clicked = time.monotonic()
        # A person closes the window at once; well within the autosave delay of 350 ms, so only the flush
        # through the close hook can have written the change. (The pause lets the click reach the page first.)
        time.sleep(0.1)
        driver.close_window(d, w)
        print(f"info window closed {1000 * (time.monotonic() - clicked):.0f} ms after the click")
        code = program.wait(30)
        check("closing ends with exit code 0", code == 0, (code, program.output[-5:]))
        check("the workspace before the edit was light", json.loads(before)["theme"] == "light")
        after = json.loads(read(main))
        check("the edit made just before closing is on disk", after["theme"] == "dark", after["theme"])
        check("the previous text became the backup",
              read(os.path.join(data_folder(tmp), "workspace.backup.json")) == before)
    finish()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=["first-start", "edit-close"])
    parser.add_argument("--app", required=True)
    args = parser.parse_args()
    {"first-start": scenario_first_start, "edit-close": scenario_edit_close}[args.scenario](args)


if __name__ == "__main__":
    main()
