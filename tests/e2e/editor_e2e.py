#!/usr/bin/python3
"""The contract editor in the desktop program under Xvfb (run by CTest through xvfb-run).

  editor_e2e.py --host build/e2e_host   a contract made with the top bar's button, its number typed through the
                                        keyboard into "Số hợp đồng *" of the real web view; after the window is
                                        closed and the program started again, the editor shows the typed number

The page runs the program's own handlers; a small page script only reports where the fields are and what they
show. Every click and keystroke goes through XTEST, as a person's would.
"""
import argparse
import json
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import driver  # noqa: E402  (window helpers, private environment, checks)
from driver import check, finish  # noqa: E402
from store_e2e import click, data_folder, read  # noqa: E402

TYPED = "e2e-4242"

# Reports the centre of an element; shared by both runs.
COMMON = driver.PAGE_HELPERS + r"""
const centre = (el) => {
  const r = el.getBoundingClientRect();
  return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
};
const numberField = () => {
  const label = [...document.querySelectorAll("label")].find((l) => l.textContent === "Số hợp đồng *");
  return label ? document.getElementById(label.htmlFor) : null;
};
const saved = () => document.querySelector('[data-testid="save-state"]')?.textContent.includes("Đã lưu tự động");
"""

# First run: where the new-contract button is; then where the number field is, and what it holds after each key.
FIRST = COMMON + r"""
when(() => saved() && document.querySelector('[data-testid="new-contract"]'), (button) => {
  report("new-contract", centre(button));
  when(numberField, (input) => {
    // Where the field is drawn once the editor stands still.
    still(input, () => report("number-field", centre(input)));
    input.addEventListener("input", () => report("typed", input.value));
  });
});
"""

# Second run: open the stored contract from the sidebar and tell what its number field shows.
SECOND = COMMON + r"""
when(() => saved() && document.querySelector('[data-testid="recent-contract"]'), (recent) => {
  recent.click();
  when(numberField, (input) => report("shown", input.value));
});
"""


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
    time.sleep(0.03)


KEYSYMS = {"-": "minus"}


def wait_finding(program, name, timeout=60.0):
    end = time.time() + timeout
    while time.time() < end:
        found = program.next_finding(timeout=max(0.1, end - time.time()))
        if found is None:
            return None
        if found[0] == name:
            return found[1]
    return None


def run_host(args, tmp, script_text, name):
    script = os.path.join(tmp, name + ".js")
    with open(script, "w", encoding="utf-8") as f:
        f.write(script_text)
    return driver.Program([args.host, script], env(tmp))


def env(tmp):
    """A private data folder, the same for both runs."""
    return driver.private_env(tmp)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    args = parser.parse_args()
    with driver.private_folder() as tmp:
        workspace = os.path.join(data_folder(tmp), "workspace.json")

        program = run_host(args, tmp, FIRST, "first")
        button = wait_finding(program, "new-contract")
        check("the frame is drawn and saved", button is not None, program.output[-5:])
        d, w = driver.main_window(button)
        time.sleep(0.5)
        click(d, w, button["x"], button["y"])
        field = wait_finding(program, "number-field")
        check("the new contract opens in the editor with its number field", field is not None, program.output[-5:])
        if field is None:
            finish()
        click(d, w, field["x"], field["y"])
        time.sleep(0.3)
        key(d, "a", "Control_L")
        for ch in TYPED:
            key(d, KEYSYMS.get(ch, ch))
        shown = None
        end = time.time() + 20
        while time.time() < end and shown != TYPED:
            found = program.next_finding(timeout=1.0)
            if found and found[0] == "typed":
                shown = found[1]
        check("the keys reach the field", shown == TYPED, shown)
        # Closed at once: the close hook writes the waiting change.
        driver.close_window(d, w)
        code = program.wait(30)
        check("closing ends with exit code 0", code == 0, (code, program.output[-5:]))
        stored = json.loads(read(workspace))
        check("the typed number is stored", [c["contractNumber"] for c in stored["contracts"]] == [TYPED],
              [c.get("contractNumber") for c in stored["contracts"]])

        program = run_host(args, tmp, SECOND, "second")
        shown = wait_finding(program, "shown")
        check("after a new start the editor shows the typed number", shown == TYPED, (shown, program.output[-5:]))
        driver.close_main_window_and_wait(program.proc)
    finish()


if __name__ == "__main__":
    main()
