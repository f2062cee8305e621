#!/usr/bin/python3
"""A clerk's walk through the desktop program under Xvfb, one contract type per run (CTest label "walk").

  walk_e2e.py --host build/e2e_host --type design

The real program (the e2e host: the program's own window, page and commands, plus a page script) starts on a
fresh data folder. The page script (tests/e2e/walk/*.js) reads the screen the way a user does and asks this
driver for every click, key press and typed text, which go through XTEST; native dialogs (folder, save, open) are
answered by keyboard. Letters outside the keyboard map (Vietnamese) are typed by binding a spare key code to the
letter for the moment of the press, as desktop typing tools do.

After the fill phase, the hooks in tests/e2e/walk/*.py check what the program wrote and may start the program
again for a later phase (reopen and compare, re-import). A hook module may define `prepare(ctx)` (files for the
walk, extra environment for the fill run) and `after_fill(ctx)`.

The page asks with findings named "do": click, type, key, native (a dialog answered), keep (the stored workspace
file kept as a finding) and shot (a screen picture, for looking into a failure). Every other finding is printed.
"""
import argparse
import importlib
import json
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WALK = os.path.join(HERE, "walk")
sys.path.insert(0, HERE)
sys.path.insert(0, WALK)
import driver  # noqa: E402  (window helpers, private environment, checks)
from driver import check, finish  # noqa: E402
from import_e2e import choose_folder, dialog_shown, tap  # noqa: E402
from store_e2e import click  # noqa: E402

TYPES = ["design", "production", "tvc", "visual_video", "event_media", "website"]
# The restart comes right after the checks of the written files, so it meets the data folder as the fill left it.
HOOKS = ["signatures", "checks_export", "checks_items", "checks_clauses", "restart", "twin", "printing", "reimport"]


class Keyboard:
    """Types any text through XTEST. Characters the keyboard map lacks get a spare key code bound to their keysym;
    a binding stays while spare codes last (the least recently pressed is bound anew after), so a word's repeated
    letters need no new map at all. The toolkit reads the map when it meets a key, not when the map changed, so a
    code pressed in this text is never bound anew within it: the page asks for texts with fewer different such
    letters than there are spare codes, and waits until each has arrived before it asks for the next.
    `release()` puts the map back."""

    def __init__(self, d):
        self.d = d
        first = d.display.info.min_keycode
        count = d.display.info.max_keycode - first + 1
        mapping = d.get_keyboard_mapping(first, count)
        self.spare = [first + i for i, syms in enumerate(mapping) if not any(syms)]
        if not self.spare:
            raise RuntimeError("the keyboard map has no spare key code")
        self.bound = {}  # keysym → spare code, least recently pressed first
        self.pressed = set()  # the keysyms pressed through a spare code in the text being typed

    def keysym(self, ch):
        from Xlib import XK

        names = {" ": "space", "\n": "Return", "\t": "Tab"}
        if ch in names:
            return XK.string_to_keysym(names[ch])
        code = ord(ch)
        if 0x20 <= code <= 0x7E or 0xA0 <= code <= 0xFF:
            return code  # Latin-1 keysyms are the code points
        return 0x01000000 | code

    def spare_for(self, sym):
        """The spare code bound to this keysym, binding one (the least recently bound) when none is."""
        if sym in self.bound:
            self.bound[sym] = self.bound.pop(sym)  # now the most recently pressed
            return self.bound[sym]
        if len(self.bound) < len(self.spare):
            code = self.spare[len(self.bound)]
        else:
            oldest = next((s for s in self.bound if s not in self.pressed), None)
            if oldest is None:
                raise RuntimeError("a text with more different letters than spare key codes; type it in parts")
            code = self.bound.pop(oldest)
        self.d.change_keyboard_mapping(code, [(sym, sym)])
        self.d.sync()
        self.bound[sym] = code
        time.sleep(0.15)  # the toolkit reads the new map before the press
        return code

    def release(self):
        for code in self.bound.values():
            self.d.change_keyboard_mapping(code, [(0, 0)])
        self.bound = {}
        self.d.sync()

    def type(self, text):
        from Xlib import X, XK
        from Xlib.ext import xtest

        self.pressed = set()
        for ch in text:
            sym = self.keysym(ch)
            code = self.d.keysym_to_keycode(sym)
            if code and code not in self.bound.values() and self.d.keycode_to_keysym(code, 0) == sym:
                tap(self.d, sym)
            elif code and code not in self.bound.values() and self.d.keycode_to_keysym(code, 1) == sym:
                tap(self.d, sym, XK.XK_Shift_L)
            else:
                spare = self.spare_for(sym)
                self.pressed.add(sym)
                xtest.fake_input(self.d, X.KeyPress, spare)
                xtest.fake_input(self.d, X.KeyRelease, spare)
                self.d.sync()
            time.sleep(0.03)

    def key(self, name, ctrl=False, shift=False):
        from Xlib import X, XK
        from Xlib.ext import xtest

        held = [XK.XK_Control_L] * ctrl + [XK.XK_Shift_L] * shift
        for sym in held:
            xtest.fake_input(self.d, X.KeyPress, self.d.keysym_to_keycode(sym))
        tap(self.d, XK.string_to_keysym(name))
        for sym in reversed(held):
            xtest.fake_input(self.d, X.KeyRelease, self.d.keysym_to_keycode(sym))
        self.d.sync()


def answer_native(d, kb, kind, title, path, answered):
    """Answers the program's native dialog of this title: a folder chosen, a file to save, a file to open. The ids
    of the dialog windows answered before (`answered`, kept up to date) are passed over: a dialog that has just
    been answered may still be on its way out when the next one of the same title is asked for."""
    if kind in ("folder", "save"):
        os.makedirs(path if kind == "folder" else os.path.dirname(path), exist_ok=True)
    if kind == "folder":
        choose_folder(d, path, title, timeout=60)
        return
    w = driver.find_window(d, title, timeout=120, exclude=answered)
    check(f"the native dialog \"{title}\" opens", w is not None)
    if w is None:
        return
    answered.add(w.id)
    # On a busy machine the dialog may take keys late or lose the first ones: while it stays open, the name is
    # typed again, with more time each round.
    for attempt in range(1, 4):
        driver.focus(d, w, settle=1.0 * attempt)
        if kind == "open":
            kb.key("l", ctrl=True)  # the location field
            time.sleep(0.5 * attempt)
        kb.key("a", ctrl=True)
        kb.type(path)
        time.sleep(0.5 * attempt)
        kb.key("Return")
        end = time.time() + 15 * attempt
        while time.time() < end and dialog_shown(d, w):
            time.sleep(0.1)
        if not dialog_shown(d, w):
            return
    check(f"the native dialog \"{title}\" takes the name", not dialog_shown(d, w))


def stacks(pid):
    """Where the program and its page's process are (each thread's stack), for a walk whose page went silent."""
    if not shutil.which("gdb"):
        return "(no gdb to show where the program is)"
    out = []
    for p in [pid] + driver.web_processes(pid):
        try:
            run = subprocess.run(["gdb", "-p", str(p), "-batch", "-nx", "-ex", "thread apply all bt 30"],
                                 capture_output=True, text=True, timeout=120)
            lines = [l for l in run.stdout.splitlines() if l.startswith(("#", "Thread"))]
            out.append(f"--- process {p}:\n" + "\n".join(lines[:400]))
        except (OSError, subprocess.SubprocessError) as error:
            out.append(f"--- process {p}: {error}")
    return "\n".join(out)


class Context:
    """What the hooks get: the run's settings, the fill phase's findings, and a way to run a later phase."""

    def __init__(self, args, tmp):
        self.host = args.host
        self.type = args.type
        self.tmp = tmp
        self.out = os.path.join(tmp, "xuat")
        os.makedirs(self.out)
        self.env = driver.private_env(tmp)
        self.findings = {}
        self.d = driver.x()
        self.kb = Keyboard(self.d)
        self.answered = set()  # native dialog windows answered so far

    def script(self, phase):
        parts = [f"const WALK_TYPE = {json.dumps(self.type)};\nconst WALK_PHASE = {json.dumps(phase)};\n"
                 f"const WALK_OUT = {json.dumps(self.out)};\nconst WALK_TMP = {json.dumps(self.tmp)};\n"]
        with open(os.path.join(WALK, "lib.js"), encoding="utf-8") as f:
            parts.append(f.read())
        steps = os.path.join(WALK, "steps")
        for name in sorted(os.listdir(steps)):
            if name.endswith(".js"):
                with open(os.path.join(steps, name), encoding="utf-8") as f:
                    parts.append(f.read())
        with open(os.path.join(WALK, "main.js"), encoding="utf-8") as f:
            parts.append(f.read())
        path = os.path.join(self.tmp, f"walk-{phase}.js")
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(parts))
        return path

    def workspace_file(self):
        return os.path.join(self.env["XDG_DATA_HOME"], "QuenlarStudio", "workspace.json")

    def keep_screen(self, phase):
        """A picture of the screen where a failed walk can be looked at after the run (the run's own temporary
        folder goes): the folder in $WALK_FAILURES, or the test's working folder."""
        folder = os.environ.get("WALK_FAILURES") or os.getcwd()
        path = os.path.join(folder, f"walk-{self.type}-{phase}-failed.png")
        try:
            os.makedirs(folder, exist_ok=True)
            subprocess.run(["import", "-window", "root", path], check=False, timeout=60)
        except (OSError, subprocess.SubprocessError):
            return None
        return path if os.path.isfile(path) else None

    def run_phase(self, phase, env=None, silence=660):
        """Starts the program with the page script of this phase, does what the page asks until it reports
        "done", then closes the window. Gives the phase's findings (name → first value; "steps" lists the
        steps reached). Every wait of the page has its own limit (the longest, an export's result, ten
        minutes) after which it reports what it met, so a page silent for longer than that has stopped."""
        program = driver.Program([self.host, self.script(phase)], env or self.env)
        findings = {"steps": []}
        w = None
        started = time.time()
        while True:
            item = program.next_finding(timeout=silence)
            if item is None:
                step = findings["steps"][-1] if findings["steps"] else "before the first step"
                check(f"{phase}: the page reports to its end", False,
                      f"stopped in step \"{step}\"; screen picture: {self.keep_screen(phase)}; last output: "
                      + " | ".join(program.output[-8:]) + "\n" + stacks(program.proc.pid))
                break
            name, value = item
            if name == "do":
                if w is None:
                    w = driver.find_window(self.d, driver.TITLE)
                act = value["act"]
                if act == "click":
                    click(self.d, w, value["x"], value["y"])
                elif act == "type":  # where the focus is: the page has seen its click's effect
                    if value.get("clear", True):
                        self.kb.key("a", ctrl=True)
                    self.kb.type(value["text"])
                elif act == "key":
                    self.kb.key(value["name"], ctrl=value.get("ctrl"), shift=value.get("shift"))
                elif act == "keep":  # the stored workspace file as it is now, as a finding
                    with open(self.workspace_file(), encoding="utf-8") as f:
                        findings.setdefault(value["name"], f.read())
                elif act == "shot":  # a picture of the screen, to see what the page met
                    subprocess.run(["import", "-window", "root", value["path"]], check=False)
                elif act == "native":
                    answer_native(self.d, self.kb, value["kind"], value["title"], value["path"], self.answered)
                continue
            if name == "step":
                findings["steps"].append(value)
                print(f"     {phase}: {value} (at {time.time() - started:.0f} s)", flush=True)
                continue
            findings.setdefault(name, value)
            shown = json.dumps(value, ensure_ascii=False)
            print(f"     {phase}: {name} = {shown if name == 'screen' else shown[:300]}", flush=True)
            if name in ("crashed", "page-process-ended"):
                check(f"{phase}: the page script ran without error", False,
                      f"{value}\n     screen picture: {self.keep_screen(phase)}")
                break
            if name == "done":
                break
        self.kb.release()
        driver.close_main_window_and_wait(program.proc, timeout=120)  # closing writes the last save first
        check(f"{phase}: closing ends with exit code 0", program.proc.returncode == 0, program.proc.returncode)
        return findings


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--type", required=True, choices=TYPES)
    args = parser.parse_args()
    with driver.private_folder() as tmp:
        ctx = Context(args, tmp)
        hooks = []
        for name in HOOKS:
            if os.path.isfile(os.path.join(WALK, name + ".py")):
                hooks.append(importlib.import_module(name))
        for hook in hooks:
            if hasattr(hook, "prepare"):
                ctx.env.update(hook.prepare(ctx) or {})
        ctx.findings = ctx.run_phase("fill")
        if "crashed" not in ctx.findings and "done" in ctx.findings:
            for hook in hooks:
                if hasattr(hook, "after_fill"):
                    print(f"     checks: {hook.__name__}", flush=True)
                    hook.after_fill(ctx)
    finish()


if __name__ == "__main__":
    main()
