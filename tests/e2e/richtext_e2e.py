#!/usr/bin/python3
"""The rich-text editor in the real web view (WebKitGTK) under Xvfb (run by CTest through xvfb-run).

  richtext_e2e.py --host build/e2e_host

The page script (built by richtext_page.mjs) shows the clauses step of a new contract over the program's page, with
a store of its own on the desktop host. A click into the Article 7 body, Ctrl+End, Enter, Ctrl+B, a word, Ctrl+B and
more text go through XTEST as a person's keys would; after the window is closed, the saved workspace holds the word
between <b> and </b> as a paragraph of its own.
"""
import argparse
import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import driver  # noqa: E402  (window helpers, private environment, checks)
from driver import check, finish  # noqa: E402
from store_e2e import click, data_folder, read  # noqa: E402


def key(d, name, modifier=None):
    from Xlib import X, XK
    from Xlib.ext import xtest

    mod = d.keysym_to_keycode(XK.string_to_keysym(modifier)) if modifier else None
    code = d.keysym_to_keycode(XK.string_to_keysym(name))
    if mod:
        xtest.fake_input(d, X.KeyPress, mod)
    xtest.fake_input(d, X.KeyPress, code)
    xtest.fake_input(d, X.KeyRelease, code)
    if mod:
        xtest.fake_input(d, X.KeyRelease, mod)
    d.sync()
    time.sleep(0.05)


KEYSYMS = {" ": "space"}


def type_text(d, text):
    for ch in text:
        if ch.isupper():
            key(d, ch.lower(), "Shift_L")
        else:
            key(d, KEYSYMS.get(ch, ch))


def wait_finding(program, name, timeout=60.0):
    end = time.time() + timeout
    while time.time() < end:
        found = program.next_finding(timeout=max(0.1, end - time.time()))
        if found is None:
            return None
        if found[0] == "error":
            print(f"page error: {found[1]}")
        if found[0] == name:
            return found[1]
    return None


def click_to_caret(program, d, w, x, y, wanted):
    """Clicks at (x, y) until the page reports its caret where `wanted` says. The web view passes clicks and keys on
    in queues of their own, so on a busy machine a key pressed after a click can reach the page before it; keys
    go only after the page has the caret."""
    for attempt in range(1, 4):
        click(d, w, x, y)
        end = time.time() + 10 * attempt
        while time.time() < end:
            found = program.next_finding(timeout=max(0.1, end - time.time()))
            if found and found[0] == "caret" and wanted(found[1]):
                return
        print(f"info attempt {attempt}: the click did not put the caret where it was meant to go")
    check("the click puts the caret in place", False)
    finish()


def start_page(host, tmp, first, *mode):
    """The test host with the rich-text page (in `mode`) once it reports `first`; gives the program, that finding,
    the display and the main window, and ends the test when either is missing."""
    script = os.path.join(tmp, "page.js")
    subprocess.run(["node", os.path.join(HERE, "richtext_page.mjs"), script, *mode], check=True)
    program = driver.Program([host, script], driver.private_env(tmp))
    where = wait_finding(program, first)
    check("the clauses step is drawn in the real page", where is not None, program.output[-5:])
    d, w = driver.main_window(where)
    return program, where, d, w


def tidied(host):
    """Paragraph 5 of Article 4 erased with Backspace: the emptied line goes and "Dong moi" is typed where it was;
    then Enter twice in the first paragraph and "Q", "RS" typed: they start the line after the break."""
    with driver.private_folder() as tmp:
        program, where, d, w = start_page(host, tmp, "fifth", "tidy")

        body = where["body"]
        expected = body[:4] + ["Dong moi" + body[5]] + body[6:]
        click_to_caret(program, d, w, where["x"], where["y"], lambda c: c["article"] == "4" and c["line"] == 4)
        key(d, "End")
        for _ in body[4]:
            key(d, "BackSpace")
        type_text(d, "Dong moi")
        seen = None
        end = time.time() + 30
        while time.time() < end and seen != expected:
            found = program.next_finding(timeout=1.0)
            if found and found[0] == "article4":
                seen = found[1]
        check("the emptied paragraph goes and the typing goes on at its place, not at the article's start",
              seen == expected, (seen or [])[:6])

        # Enter twice after the first paragraph's eleventh letter: the empty line goes, the typing starts the new line.
        body = expected
        expected = [body[0][:11], "QRS" + body[0][11:]] + body[1:]
        click_to_caret(program, d, w, where["firstX"], where["firstY"],
                       lambda c: (c["article"], c["line"], c["column"]) == ("4", 0, 11))
        key(d, "Return")
        key(d, "Return")
        type_text(d, "Q")
        type_text(d, "RS")
        end = time.time() + 30
        while time.time() < end and seen != expected:
            found = program.next_finding(timeout=1.0)
            if found and found[0] == "article4":
                seen = found[1]
        check("after Enter twice the typing goes on the new line", seen == expected, (seen or [])[:3])
        driver.close_window(d, w)
        code = program.wait(30)
        check("closing ends with exit code 0", code == 0, (code, program.output[-5:]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--tidied", action="store_true", help="the emptied-paragraph case in place of the bold word")
    args = parser.parse_args()
    if args.tidied:
        tidied(args.host)
        finish()
    with driver.private_folder() as tmp:
        program, where, d, w = start_page(args.host, tmp, "area")

        click_to_caret(program, d, w, where["x"], where["y"], lambda c: c["article"] == "7")
        key(d, "End", "Control_L")
        key(d, "Return")
        key(d, "b", "Control_L")
        type_text(d, "dam")
        key(d, "b", "Control_L")
        type_text(d, " thuong")
        body = None
        end = time.time() + 20
        while time.time() < end:
            found = program.next_finding(timeout=1.0)
            if found and found[0] == "article7":
                body = found[1]
                if body and body[-1] == "<b>dam</b> thuong":
                    break
        check("every key reaches the store", body is not None and body[-1] == "<b>dam</b> thuong", body)

        driver.close_window(d, w)
        code = program.wait(30)
        check("closing ends with exit code 0", code == 0, (code, program.output[-5:]))
        stored = json.loads(read(os.path.join(data_folder(tmp), "workspace.json")))
        contract = next((c for c in stored["contracts"] if c["id"] == where["id"]), None)
        check("the contract is saved", contract is not None, [c["id"] for c in stored["contracts"]])
        if contract is not None:
            saved = contract["clauses"]["article7Body"]
            check("the bold word is saved as a paragraph of its own after the body",
                  len(saved) == where["paragraphs"] + 1 and saved[-1] == "<b>dam</b> thuong", saved)
    finish()


if __name__ == "__main__":
    main()
