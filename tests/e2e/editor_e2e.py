#!/usr/bin/python3
"""The contract editor in the desktop program under Xvfb (run by CTest through xvfb-run).

  editor_e2e.py --host build/e2e_host   a contract made with the top bar's button, its number typed through the
                                        keyboard into "Số hợp đồng *" of the real web view; after the window is
                                        closed and the program started again, the editor shows the typed number
  editor_e2e.py --host build/e2e_host --quantity
                                        a quantity typed with a decimal comma ("2,5") into the first item's
                                        "Số lượng" is stored as 2.5, and the item's amount is 2.5 times its price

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


# Opens a new contract's items step and tells where the first item's quantity field is, then what it holds and what
# the item's amount shows once it has lost the focus.
QUANTITY = COMMON + r"""
const quantityField = () => {
  const card = document.querySelector('[data-testid="item-card"]');
  const label = card && [...card.querySelectorAll("label")].find((l) => l.textContent === "Số lượng");
  return label ? document.getElementById(label.htmlFor) : null;
};
const stepButton = () => [...document.querySelectorAll('[data-testid="step-button"]')].find((b) => b.textContent.includes("4."));
when(() => saved() && document.querySelector('[data-testid="new-contract"]'), (button) => {
  button.click();
  when(stepButton, (step) => {
    step.click();
    when(quantityField, (input) => {
      input.scrollIntoView({ block: "center" });
      // Told where it stands once the scroll has ended, not on its way there.
      still(input, () => report("quantity-field", centre(input)));
      input.addEventListener("blur", () => {
        const card = input.closest('[data-testid="item-card"]');
        const amount = () => card.querySelector('[data-testid="item-amount"]')?.textContent;
        when(amount, () => report("left", { value: input.value, amount: amount() }));
      });
    });
  });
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


def type_into(d, w, field, keys):
    """Clicks the field at its centre, selects what it holds and types the keys (keysym names) over it."""
    click(d, w, field["x"], field["y"])
    time.sleep(0.3)
    key(d, "a", "Control_L")
    for name in keys:
        key(d, name)


def start_until(args, tmp, script, finding, what):
    """Starts the program with the page script and waits for its first finding of that name; the scenario ends
    when the finding or the main window is missing."""
    program = run_host(args, tmp, script, finding)
    found = wait_finding(program, finding)
    check(what, found is not None, program.output[-5:])
    d, w = driver.main_window(found)
    time.sleep(0.5)
    return program, found, d, w


def close_and_read(program, d, w, workspace):
    """Closes the window at once (the close hook writes the waiting change) and reads the stored workspace."""
    driver.close_window(d, w)
    code = program.wait(30)
    check("closing ends with exit code 0", code == 0, (code, program.output[-5:]))
    return json.loads(read(workspace))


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


def quantity(args):
    with driver.private_folder() as tmp:
        workspace = os.path.join(data_folder(tmp), "workspace.json")
        program, field, d, w = start_until(args, tmp, QUANTITY, "quantity-field",
                                           "the new contract's items step shows the first item's quantity field")
        type_into(d, w, field, ["2", "comma", "5", "Tab"])
        left = wait_finding(program, "left")
        check("the field holds 2.5 when it loses the focus", left is not None and left["value"] == "2.5", left)
        item = close_and_read(program, d, w, workspace)["contracts"][0]["items"][0]
        check("the quantity typed with a decimal comma is stored as 2.5", item.get("quantity") == 2.5, item)
        price = item.get("unitPrice")
        amount = f"{round(2.5 * price):,}".replace(",", ".") if isinstance(price, (int, float)) else None
        check("the item's amount is 2.5 times its price", left is not None and left["amount"] == amount, (left, amount))
    finish()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--quantity", action="store_true")
    args = parser.parse_args()
    if args.quantity:
        quantity(args)
    with driver.private_folder() as tmp:
        workspace = os.path.join(data_folder(tmp), "workspace.json")

        program, button, d, w = start_until(args, tmp, FIRST, "new-contract", "the frame is drawn and saved")
        click(d, w, button["x"], button["y"])
        field = wait_finding(program, "number-field")
        check("the new contract opens in the editor with its number field", field is not None, program.output[-5:])
        if field is None:
            finish()
        type_into(d, w, field, [KEYSYMS.get(ch, ch) for ch in TYPED])
        shown = None
        end = time.time() + 20
        while time.time() < end and shown != TYPED:
            found = program.next_finding(timeout=1.0)
            if found and found[0] == "typed":
                shown = found[1]
        check("the keys reach the field", shown == TYPED, shown)
        stored = close_and_read(program, d, w, workspace)
        check("the typed number is stored", [c["contractNumber"] for c in stored["contracts"]] == [TYPED],
              [c.get("contractNumber") for c in stored["contracts"]])

        program = run_host(args, tmp, SECOND, "second")
        shown = wait_finding(program, "shown")
        check("after a new start the editor shows the typed number", shown == TYPED, (shown, program.output[-5:]))
        driver.close_main_window_and_wait(program.proc)
    finish()


if __name__ == "__main__":
    main()
