#!/usr/bin/python3
"""Typing a date in the desktop program under Xvfb, with the system language set to C (run by CTest through
xvfb-run).

  dates_e2e.py --host build/e2e_host [--shot OUT.png]

In a new contract a click into "Ngày ký Hợp đồng" and the keys 1 5 / 0 3 / 2 0 2 7, all through XTEST as a
person's, reach the field at once and it shows 15/03/2027 (a calendar opened by the click would take the keys). The
button beside the field opens the web view's calendar at that date, and a day clicked in it is taken into the field
and stored. --shot writes a picture of the open calendar.
"""
import argparse
import json
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import driver  # noqa: E402
from driver import check, finish  # noqa: E402
from editor_e2e import key, wait_finding  # noqa: E402
from store_e2e import click, data_folder, read  # noqa: E402

SCRIPT = driver.PAGE_HELPERS + r"""
const box = (el) => {
  const r = el.getBoundingClientRect();
  return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2), left: Math.round(r.left),
           top: Math.round(r.top), width: Math.round(r.width), height: Math.round(r.height) };
};
const saved = () => document.querySelector('[data-testid="save-state"]')?.textContent.includes("Đã lưu tự động");
const dateField = () => {
  const label = [...document.querySelectorAll("label")].find((l) => l.textContent === "Ngày ký Hợp đồng");
  return label ? document.getElementById(label.htmlFor) : null;
};
when(() => saved() && document.querySelector('[data-testid="new-contract"]'), (button) => {
  report("new-contract", box(button));
  when(dateField, (input) => {
    input.scrollIntoView({ block: "center" });
    // Where the field is drawn once it has been scrolled there.
    still(input, () => {
      const calendar = input.parentElement.querySelector('button[title="Chọn ngày trên lịch"]');
      report("field", { input: box(input), calendar: box(calendar), value: input.value });
    });
    input.addEventListener("input", () => report("typed", input.value));
    input.addEventListener("focus", () => report("focused", true));
    // What the field shows, also when the calendar sets it (that is no typing into the field).
    let last = input.value;
    setInterval(() => {
      if (input.value !== last) report("shown", (last = input.value));
    }, 100);
  });
});
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--shot")
    args = parser.parse_args()
    with driver.private_folder() as tmp:
        script = os.path.join(tmp, "dates.js")
        with open(script, "w", encoding="utf-8") as f:
            f.write(SCRIPT)
        env = dict(driver.private_env(tmp), LANG="C", LC_ALL="C", LANGUAGE="")
        program = driver.Program([args.host, script], env)
        button = wait_finding(program, "new-contract")
        check("the frame is drawn and saved", button is not None, program.output[-5:])
        d, w = driver.main_window(button)
        time.sleep(0.5)
        click(d, w, button["x"], button["y"])
        found = wait_finding(program, "field")
        check("the new contract opens with its signing date field", found is not None, program.output[-5:])
        if found is None:
            finish()
        field, calendar = found["input"], found["calendar"]
        before = found["value"]

        # A click into the field and the date typed at once.
        click(d, w, field["x"], field["y"])
        check("the click gives the field the focus", wait_finding(program, "focused", timeout=20) is True)
        typed = "15/03/2027"
        for ch in typed:
            key(d, "slash" if ch == "/" else ch)
        shown = None
        end = time.time() + 20
        while time.time() < end and shown != typed:
            found = program.next_finding(timeout=1.0)
            if found and found[0] == "typed":
                shown = found[1]
        check("every key reaches the field: it shows the date as typed", shown == typed, (shown, before))

        # The button beside the field opens the calendar at the typed date, just under the button; a click on a
        # day a few rows down (about the 20th) takes that day into the field.
        key(d, "Tab")
        click(d, w, calendar["x"], calendar["y"])
        time.sleep(1.5)
        if args.shot:
            os.system(f"import -window {w.id} {args.shot}")
        click(d, w, calendar["x"] + 82, calendar["y"] + 122)
        picked = None
        end = time.time() + 20
        while time.time() < end and picked is None:
            found = program.next_finding(timeout=1.0)
            if found and found[0] == "shown" and found[1] != typed:
                picked = found[1]
        check("a day picked in the calendar is taken into the field", picked is not None
              and picked.endswith("/03/2027") and picked != typed, picked)

        driver.close_window(d, w)
        code = program.wait(30)
        check("closing ends with exit code 0", code == 0, (code, program.output[-5:]))
        stored = json.loads(read(os.path.join(data_folder(tmp), "workspace.json")))
        dates = [c.get("contractDate") for c in stored["contracts"]]
        day = picked.split("/")[0] if picked else "?"
        check("the picked date is stored as year-month-day", dates == [f"2027-03-{day}"], dates)
    finish()


if __name__ == "__main__":
    main()
