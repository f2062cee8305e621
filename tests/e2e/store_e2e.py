#!/usr/bin/python3
"""The page's store against the real program under Xvfb (run by CTest through xvfb-run).

  store_e2e.py first-start --app build/quenlar-studio   the first start writes workspace.json in the current format
  store_e2e.py edit-close  --app build/quenlar-studio   an edit the page shows, the window closed at once: on disk
  store_e2e.py damaged     --app build/quenlar-studio   a truncated main file and a file of wrong-typed values
                                                        cost nothing that was readable (SHOT_DIR: screenshots)
  store_e2e.py large-close --app build/quenlar-studio  a workspace of megabytes is saved in parts, and an edit
                                                        just before closing is on disk
"""
import glob
import subprocess
import argparse
import json
import os
import sys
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
    with driver.private_folder() as tmp:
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
    """A click on the theme switch, the window closed as soon as the page shows the change. Gives what is on disk
    after."""
    program, main, d, w = start(args, tmp)
    if w is None:
        finish()
    time.sleep(0.5)
    before = read(main)
    # The theme switch is the rightmost button of the top bar: 16 px from the right edge, 56 px high bar.
    g = w.get_geometry()
    light = top_bar_brightness(w)
    click(d, w, g.width - 16 - 17, 28)
    # The web view hands a click to the page in its own time, and a close request sent before the page has it
    # overtakes it: the page never saw an edit then. So the window closes the moment the page shows the dark
    # theme, within the autosave delay of 350 ms on a machine that is not overloaded: the flush through the close
    # hook writes the change.
    shown = wait_until(lambda: top_bar_brightness(w) < light - 40, 60)
    driver.close_window(d, w)
    code = program.wait(30)
    backup = os.path.join(data_folder(tmp), "workspace.backup.json")
    return {
        "shown": shown,
        "code": code,
        "output": program.output[-5:],
        "before": json.loads(before)["theme"],
        "after": json.loads(read(main))["theme"],
        "backup is the text before": os.path.exists(backup) and read(backup) == before,
    }


def scenario_edit_close(args):
    with driver.private_folder() as tmp:
        seen = edit_then_close(args, tmp)
    check("the page shows the edit", seen["shown"])
    check("closing ends with exit code 0", seen["code"] == 0, (seen["code"], seen["output"]))
    check("the workspace before the edit was light", seen["before"] == "light")
    check("the edit made just before closing is on disk", seen["after"] == "dark", seen["after"])
    check("the previous text became the backup", seen["backup is the text before"])
    finish()


def top_bar_brightness(w):
    """The mean brightness (0–255) of one row of the window's top bar: lower in the dark theme."""
    from Xlib import X

    g = w.get_geometry()
    data = w.get_image(0, 6, g.width, 1, X.ZPixmap, 0xFFFFFFFF).data
    pixels = [data[i:i + 3] for i in range(0, len(data) - 3, 4)]
    return sum(sum(p) / 3 for p in pixels) / max(1, len(pixels))


def contract(cid, number, **extra):
    return {"id": cid, "contractNumber": number, "subjectName": f"Gói thầu {cid}", **extra}


def stored(contracts, theme="light"):
    return json.dumps({"schemaVersion": 2, "theme": theme, "contracts": contracts}, ensure_ascii=False, indent=2)


def ids_in(path):
    """The contract ids a stored file holds, or an empty set when it does not parse."""
    try:
        return {c["id"] for c in json.loads(read(path))["contracts"] if isinstance(c, dict)}
    except (ValueError, KeyError, TypeError):
        return set()


def wait_until(condition, timeout=120.0):
    end = time.time() + timeout
    while time.time() < end:
        try:
            if condition():
                return True
        except (OSError, ValueError):
            pass
        time.sleep(0.05)
    return False


def shot(d, name):
    folder = os.environ.get("SHOT_DIR")
    if folder:
        subprocess.run(["import", "-window", "root", os.path.join(folder, name)], check=False)


def run_damaged(args, name, main_text, backup_text, expect):
    """Starts the program on a data folder holding `main_text` and `backup_text`, waits for the first save,
    switches the theme (an edit) and closes the window; `expect(folder, stage)` checks the folder after the first
    save ("loaded") and after the edit ("edited")."""
    with driver.private_folder() as tmp:
        folder = data_folder(tmp)
        os.makedirs(folder)
        main = os.path.join(folder, "workspace.json")
        with open(main, "w", encoding="utf-8") as f:
            f.write(main_text)
        if backup_text is not None:
            with open(os.path.join(folder, "workspace.backup.json"), "w", encoding="utf-8") as f:
                f.write(backup_text)
        program = driver.Program([args.app], driver.private_env(tmp))
        check(f"{name}: the first save after loading", wait_until(lambda: read(main) != main_text and json.loads(read(main))),
              program.output[-5:])
        d = driver.x()
        w = driver.find_window(d, driver.TITLE)
        check(f"{name}: main window found", w is not None)
        if w is None:
            finish()
        if os.environ.get("SHOT_DIR"):
            time.sleep(8.0)  # a picture for a person to look at: the web view paints a while after the save
            shot(d, f"{name}.png")
        expect(folder, "loaded")
        g = w.get_geometry()
        click(d, w, g.width - 16 - 17, 28)  # the theme switch: an edit that the automatic save writes
        check(f"{name}: the edit is saved", wait_until(lambda: json.loads(read(main))["theme"] == "dark"))
        driver.close_window(d, w)
        code = program.wait(30)
        check(f"{name}: closing ends with exit code 0", code == 0, (code, program.output[-5:]))
        expect(folder, "edited")


def scenario_damaged(args):
    good = stored([contract("hd_a", "1/HĐ"), contract("hd_b", "2/HĐ")])
    truncated = stored([contract("hd_a", "1/HĐ"), contract("hd_b", "2/HĐ"), contract("hd_c", "3/HĐ")])[:-40]

    def truncated_main(folder, stage):
        aside = glob.glob(os.path.join(folder, "workspace.unreadable-*.json"))
        check(f"truncated ({stage}): the main file is set aside unchanged", len(aside) == 1 and read(aside[0]) == truncated,
              os.listdir(folder))
        main = os.path.join(folder, "workspace.json")
        backup = os.path.join(folder, "workspace.backup.json")
        check(f"truncated ({stage}): the backup's contracts are loaded and saved", ids_in(main) == {"hd_a", "hd_b"},
              ids_in(main))
        check(f"truncated ({stage}): the backup still holds every contract", ids_in(backup) == {"hd_a", "hd_b"})
        # hd_c was only ever in the cut text: it is kept byte for byte in the file set aside.
        check(f"truncated ({stage}): hd_c is kept in the file set aside", '"hd_c"' in read(aside[0]))

    run_damaged(args, "truncated-main", truncated, good, truncated_main)

    wrong = stored([None, contract("hd_x", 123, subjectName={"a": 1}, items={"i": 1},
                                   accountSplits=[{"id": "s", "amount": "12"}]), 7])

    def wrong_typed(folder, stage):
        main = os.path.join(folder, "workspace.json")
        ws = json.loads(read(main))
        c = ws["contracts"]
        check(f"wrong types ({stage}): the readable contract is kept, repaired", len(c) == 1 and c[0]["id"] == "hd_x"
              and c[0]["contractNumber"] == "123" and c[0]["subjectName"] == "" and c[0]["items"] == []
              and c[0]["accountSplits"][0]["amount"] == 12 and c[0]["phases"] == [], c)
        kept = glob.glob(os.path.join(folder, "workspace.before-repair-*.json"))
        check(f"wrong types ({stage}): the original text is kept aside once", len(kept) == 1 and read(kept[0]) == wrong,
              os.listdir(folder))

    run_damaged(args, "wrong-types", wrong, None, wrong_typed)
    finish()


def scenario_large_close(args):
    """A workspace of several megabytes goes to the disk in parts: the first save after loading, then an edit made
    just before the window closes, written by the close."""
    notes = "Hợp đồng thiết kế và thi công – hạng mục số "
    contracts = [contract(f"hd_{i}", f"{i}/HĐ", subjectName=f"Gói thầu {i}: " + notes * 120) for i in range(400)]
    text = stored(contracts)
    check("the stored text is larger than one part", len(text) > 2 * (1 << 20), len(text))
    for attempt in (1, 2):
        with driver.private_folder() as tmp:
            folder = data_folder(tmp)
            os.makedirs(folder)
            main = os.path.join(folder, "workspace.json")
            backup = os.path.join(folder, "workspace.backup.json")
            with open(main, "w", encoding="utf-8") as f:
                f.write(text)
            program = driver.Program([args.app], driver.private_env(tmp))
            # The first save after loading makes the stored text the backup.
            check("the first save after loading is put in place", wait_until(lambda: os.path.exists(backup), 240),
                  program.output[-5:])
            first = read(main)
            ws = json.loads(first)
            check("the first save holds every contract, in order",
                  [c["id"] for c in ws["contracts"]] == [c["id"] for c in contracts])
            check("the first save is the page's text to the byte", first == json.dumps(ws, ensure_ascii=False, indent=2))
            check("the stored text became the backup", read(backup) == text)
            d = driver.x()
            w = driver.find_window(d, driver.TITLE)
            check("main window found", w is not None)
            if w is None:
                finish()
            time.sleep(0.5)
            g = w.get_geometry()
            light = top_bar_brightness(w)
            click(d, w, g.width - 16 - 17, 28)  # the theme switch
            # The window closes as soon as the page shows the dark theme: the save of the edit has at most begun
            # (it waits 350 ms, and a text of megabytes takes longer than that to send), so the close writes it.
            shown = wait_until(lambda: top_bar_brightness(w) < light - 40, 30)
            print(f"info the page shows the dark theme: {shown} (top bar brightness {light:.0f} → "
                  f"{top_bar_brightness(w):.0f})")
            driver.close_window(d, w)
            code = program.wait(120)
            after = read(main)
            leftovers = sorted(n for n in os.listdir(folder) if not n.startswith("instance."))
        if json.loads(after)["theme"] == "dark":
            break
        print(f"info attempt {attempt}: the edit did not reach the page before the close")
    check("closing ends with exit code 0", code == 0, (code, program.output[-5:]))
    saved = json.loads(after)
    check("the edit made just before closing is on disk", saved["theme"] == "dark", saved["theme"])
    check("every contract is still there", [c["id"] for c in saved["contracts"]] == [c["id"] for c in contracts])
    check("the text on disk is whole and the page's to the byte", after == json.dumps(saved, ensure_ascii=False, indent=2))
    check("no temporary file is left", leftovers == ["workspace.backup.json", "workspace.json"], leftovers)
    finish()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=["first-start", "edit-close", "damaged", "large-close"])
    parser.add_argument("--app", required=True)
    args = parser.parse_args()
    {"first-start": scenario_first_start, "edit-close": scenario_edit_close, "damaged": scenario_damaged,
     "large-close": scenario_large_close}[args.scenario](args)


if __name__ == "__main__":
    main()
