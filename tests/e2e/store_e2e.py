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
        # The lock of the data folder and the socket through which a second start reaches the program are its own.
        check("no backup and no scratch file after a first start",
              sorted(n for n in os.listdir(folder) if not n.startswith("instance.")) == ["workspace.json"],
              os.listdir(folder))
    finish()


def edit_then_close(args, tmp):
    """One attempt: a click on the theme switch, the window closed 100 ms later. Gives what is on disk after."""
    program, main, d, w = start(args, tmp)
    if w is None:
        finish()
    time.sleep(0.5)
    before = read(main)
    # The theme switch is the rightmost button of the top bar: 16 px from the right edge, 56 px high bar.
    g = w.get_geometry()
    click(d, w, g.width - 16 - 17, 28)
    # A person closes the window at once; well within the autosave delay of 350 ms, so only the flush through
    # the close hook can have written the change.
    time.sleep(0.1)
    driver.close_window(d, w)
    code = program.wait(30)
    backup = os.path.join(data_folder(tmp), "workspace.backup.json")
    return {
        "code": code,
        "output": program.output[-5:],
        "before": json.loads(before)["theme"],
        "after": json.loads(read(main))["theme"],
        "backup is the text before": os.path.exists(backup) and read(backup) == before,
    }


def scenario_edit_close(args):
    # The web view passes input to the page asynchronously, so on a busy machine the close request can overtake a
    # click made 100 ms earlier: the page then never saw an edit. One more attempt tells that apart from a lost
    # flush, which loses the edit every time.
    for attempt in (1, 2):
        with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as tmp:
            seen = edit_then_close(args, tmp)
        if seen["after"] == "dark":
            break
        print(f"info attempt {attempt}: the edit did not reach the page before the close ({seen})")
    check("closing ends with exit code 0", seen["code"] == 0, (seen["code"], seen["output"]))
    check("the workspace before the edit was light", seen["before"] == "light")
    check("the edit made just before closing is on disk", seen["after"] == "dark", seen["after"])
    check("the previous text became the backup", seen["backup is the text before"])
    finish()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=["first-start", "edit-close"])
    parser.add_argument("--app", required=True)
    args = parser.parse_args()
    {"first-start": scenario_first_start, "edit-close": scenario_edit_close}[args.scenario](args)


if __name__ == "__main__":
    main()
