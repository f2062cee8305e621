#!/usr/bin/python3
"""End-to-end checks of the host under Xvfb (run by CTest through xvfb-run).

  driver.py bridge      --host build/e2e_host   the test page's findings, native boxes and choosers, links, close
  driver.py close-stuck --host build/e2e_host   a close hook that never ends still lets the program end with 0
  driver.py close-busy  --host build/e2e_host   a close hook queued behind a long command still runs to its end
  driver.py close-chooser --host build/e2e_host a close request while a file chooser is open closes both
  driver.py idle-reply  --host build/e2e_host   answers after a long command with no other message of the page
  driver.py long-answers --host build/e2e_host  long answers with and without the program's web-process extension
  driver.py window      --app build/quenlar-studio   window title, size, minimum, icon; closing ends with 0
  driver.py no-display  --app build/quenlar-studio   exit code 101 and the set-up failure line
"""
import argparse
import contextlib
import json
import os
import queue
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TITLE = "Quenlar Studio — Soạn Thảo Bộ Hồ Sơ Hợp Đồng"

failures = []


def check(label, condition, detail=""):
    if condition:
        print(f"ok   {label}")
    else:
        print(f"FAIL {label} {detail}")
        failures.append(label)


def eventually(probe, accept, timeout=30.0):
    """What `probe` reads once `accept` takes it, polled until the deadline; else what it reads last."""
    end = time.time() + timeout
    value = probe()
    while not accept(value) and time.time() < end:
        time.sleep(0.1)
        value = probe()
    return value


def wait_until(condition, timeout):
    """What `condition` gives once it is true, polled until the deadline; else what it gives last."""
    return eventually(condition, bool, timeout)


def finish():
    if failures:
        print(f"{len(failures)} check(s) failed: {', '.join(failures)}")
        sys.exit(1)
    print("all checks passed")
    sys.exit(0)


# The start of every page script: `report` prints a finding the scenario reads from the program's output, `when`
# polls a probe until it finds something and hands that on, `still` hands an element on once its box has stood
# still from one frame to the next (drawn where it stays, not on its way there: a scroll, a dialog coming in).
PAGE_HELPERS = r"""
const report = (name, value) => console.log("E2E " + JSON.stringify({ name, value }));
const when = (probe, then) => (function wait() {
  const found = probe();
  if (!found) return setTimeout(wait, 50);
  then(found);
})();
const still = (el, then) => {
  let last = null;
  (function look() {
    requestAnimationFrame(() => {
      const r = el.getBoundingClientRect();
      const now = [r.left, r.top, r.width, r.height].join(" ");
      if (now === last) return then(el);
      last = now;
      look();
    });
  })();
};
"""


# ---- X11 helpers --------------------------------------------------------------------------------------------

def x():
    from Xlib import display

    return display.Display()


def window_name(d, w):
    try:
        prop = w.get_full_property(d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING"))
        if prop and prop.value:
            value = prop.value
            return value.decode("utf-8") if isinstance(value, bytes) else str(value)
        name = w.get_wm_name()
        return name.decode("latin-1") if isinstance(name, bytes) else name
    except Exception:
        return None


def find_window(d, title, timeout=20.0, exclude=()):
    """The topmost viewable top-level window with this exact title, other than the excluded ones (an earlier box
    of the same title may still be on its way out)."""
    from Xlib import X

    end = time.time() + timeout
    while time.time() < end:
        for w in reversed(d.screen().root.query_tree().children):
            if w.id in exclude:
                continue
            try:
                if w.get_attributes().map_state == X.IsViewable and window_name(d, w) == title:
                    return w
            except Exception:
                continue
        time.sleep(0.1)
    return None


def main_window(*needed):
    """The display and the program's main window; the scenario ends here when the window, or anything else it
    needs (a finding it waited for), is missing."""
    d = x()
    w = find_window(d, TITLE)
    check("main window found", w is not None)
    if w is None or any(n is None for n in needed):
        finish()
    return d, w


def focus(d, w, settle=0.4):
    """Gives the window the keyboard focus with the pointer in its middle, once the toolkit has had `settle`
    seconds to finish showing it."""
    from Xlib import X
    from Xlib.ext import xtest

    time.sleep(settle)
    w.set_input_focus(X.RevertToParent, X.CurrentTime)
    geometry = w.get_geometry()
    root_pos = w.translate_coords(d.screen().root, 0, 0)
    xtest.fake_input(d, X.MotionNotify, x=-root_pos.x + geometry.width // 2, y=-root_pos.y + geometry.height // 2)
    d.sync()
    time.sleep(0.1)


def press(d, w, key):
    """Focuses the window and types one key through XTEST, as a person would."""
    from Xlib import X, XK
    from Xlib.ext import xtest

    focus(d, w)
    code = d.keysym_to_keycode(XK.string_to_keysym(key))
    xtest.fake_input(d, X.KeyPress, code)
    xtest.fake_input(d, X.KeyRelease, code)
    d.sync()


def close_window(d, w):
    from Xlib import X, protocol

    delete = d.intern_atom("WM_DELETE_WINDOW")
    protocols = d.intern_atom("WM_PROTOCOLS")
    w.send_event(protocol.event.ClientMessage(window=w, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0])))
    d.flush()


def close_main_window_and_wait(proc, timeout=20):
    """Closes the program's main window politely and waits for the process; kills it if it does not end."""
    d = x()
    w = find_window(d, TITLE, timeout=10)
    if w is not None:
        close_window(d, w)
    try:
        proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


# ---- The process under test ---------------------------------------------------------------------------------

# Every program a scenario started, so that its scratch folder goes only once they and all they started have ended.
started = []


class Program:
    def __init__(self, argv, env):
        # The page's console lines come from the web process, on standard output or standard error. The program
        # leads a session of its own: its web processes and helpers are found by it when the scenario ends.
        self.proc = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                     encoding="utf-8", errors="replace", start_new_session=True)
        started.append(self.proc)
        self.lines = queue.Queue()
        self.findings = {}
        self.output = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            line = line.rstrip("\n")
            self.output.append(line)
            self.lines.put(line)

    def next_finding(self, timeout=30.0):
        """The next "E2E {json}" line of the page, as (name, value); the program's line that the page's process
        ended comes as ("page-process-ended", line)."""
        end = time.time() + timeout
        while time.time() < end:
            try:
                line = self.lines.get(timeout=0.2)
            except queue.Empty:
                if self.proc.poll() is not None and self.lines.empty():
                    return None
                continue
            if "the page's process" in line:
                return "page-process-ended", line
            at = line.find("E2E {")
            if at >= 0:
                item = json.loads(line[at + 4:])
                self.findings.setdefault(item["name"], item["value"])
                return item["name"], item["value"]
        return None

    def wait(self, timeout):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None


def session_processes(sid):
    """The processes of the session `sid` that still run (an ended one that nobody collected runs no more)."""
    alive = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # After "pid (name) ": state, parent, group, session, …
        state, _, _, session = stat[stat.rindex(")") + 2:].split()[:4]
        if int(session) == sid and state != "Z":
            alive.append(int(entry))
    return alive


def end_programs(timeout=20):
    """Ends every program the scenario started that still runs (asked first, then killed), and waits until the
    processes each one started have ended too."""
    for proc in started:
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
    end = time.time() + timeout
    for proc in started:
        while session_processes(proc.pid) and time.time() < end:
            time.sleep(0.1)
        for pid in session_processes(proc.pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


def running(pid):
    """Alive and not a zombie."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def home_under(pid, folder):
    """Whether the process `pid` runs with its HOME inside `folder` (so it was started by this test's programs)."""
    try:
        with open(f"/proc/{pid}/environ", "rb") as f:
            entries = f.read().split(b"\0")
    except OSError:
        return False
    prefix = os.path.join(folder, "").encode()
    return any(e.startswith(b"HOME=") and e[5:].startswith(prefix) for e in entries)


def end_session_buses(tmp, timeout=10):
    """A program started without a session bus has one launched for its display, recorded under its home's .dbus.
    That bus runs in a session of its own with what it started (the accessibility bus and its launcher), so it
    outlives the program: each one recorded under `tmp` is ended here with its session."""
    for root, dirs, files in os.walk(tmp):
        if os.path.basename(root) != "session-bus" or os.path.basename(os.path.dirname(root)) != ".dbus":
            continue
        for name in files:
            try:
                with open(os.path.join(root, name), errors="replace") as f:
                    pid = next((int(line.split("=", 1)[1]) for line in f
                                if line.startswith("DBUS_SESSION_BUS_PID=") and line.split("=", 1)[1].strip().isdigit()),
                               None)
            except OSError:
                continue
            # A bus that has ended already leaves its number free for another test's process: only our own is ended.
            if pid is None or not home_under(pid, tmp):
                continue
            end = time.time() + timeout
            for sig in (signal.SIGTERM, signal.SIGKILL):
                for each in session_processes(pid):
                    try:
                        os.kill(each, sig)
                    except ProcessLookupError:
                        pass
                while session_processes(pid) and time.time() < end:
                    time.sleep(0.05)


@contextlib.contextmanager
def private_folder(base=None):
    """A scratch folder of the scenario's own for the programs it starts (their data, configuration, cache and
    temporary files: see private_env), in `base` when given, else in the usual scratch folder. It is removed once
    they, and every process they started, have ended, so that nothing of theirs (a shader cache written on the way
    out) lands in it after it has gone."""
    tmp = tempfile.mkdtemp(prefix="quenlar-e2e-", dir=base)
    try:
        yield tmp
    finally:
        end_programs()
        end_session_buses(tmp)
        shutil.rmtree(tmp, ignore_errors=True)


def private_env(tmp):
    """A private home, data, configuration, cache and temporary folder under `tmp`, whose default web browser
    records the links it is given."""
    data = os.path.join(tmp, "data")
    config = os.path.join(tmp, "config")
    home = os.path.join(tmp, "home")
    scratch = os.path.join(tmp, "tmp")
    for folder in (os.path.join(data, "applications"), config, home, scratch):
        os.makedirs(folder, exist_ok=True)
    recorder = os.path.join(tmp, "record-link")
    with open(recorder, "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{tmp}/opened-links"\n')
    os.chmod(recorder, 0o755)
    with open(os.path.join(data, "applications", "e2e-browser.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=E2E browser\n"
                f"Exec={recorder} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
    with open(os.path.join(config, "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\nx-scheme-handler/http=e2e-browser.desktop\n"
                "x-scheme-handler/https=e2e-browser.desktop\n")
    env = dict(os.environ, HOME=home, TMPDIR=scratch, XDG_DATA_HOME=data, XDG_CONFIG_HOME=config,
               XDG_CACHE_HOME=os.path.join(tmp, "cache"), XDG_STATE_HOME=os.path.join(tmp, "state"),
               GTK_USE_PORTAL="0", NO_AT_BRIDGE="1")
    return env


def opened_links(tmp):
    try:
        with open(os.path.join(tmp, "opened-links")) as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


# ---- Scenarios ----------------------------------------------------------------------------------------------

ANSWERS = {
    # ask → (window title, key)
    "alert": ("Quenlar Studio", "Return"),
    "confirm-ok": ("Quenlar Studio", "Return"),
    "confirm-cancel": ("Quenlar Studio", "Escape"),
    "message": ("Thử hộp thoại", "Return"),
    "save": ("E2E save", "Return"),
    "folder": ("E2E folder", "Escape"),
}


def refused(result, *words):
    return (isinstance(result, dict) and result.get("ok") is False and result.get("errorType") == "string"
            and all(w in result["error"] for w in words))


def envelope_refused(result):
    if not (isinstance(result, dict) and result.get("ok")):
        return False
    envelope = json.loads(result["value"])
    return envelope.get("ok") is False and "refused" in envelope.get("error", "")


def scenario_bridge(args):
    with private_folder() as tmp:
        env = private_env(tmp)
        with open(os.path.join(HERE, "bridge_page.js"), encoding="utf-8") as f:
            script = f.read().replace("@TMPDIR@", tmp)
        script_path = os.path.join(tmp, "page.js")
        with open(script_path, "w", encoding="utf-8") as f:
            f.write(script)
        program = Program([args.host, script_path], env)
        d = x()
        answered = set()
        # The program starts, loads its page and runs the test page; on a busy machine that alone can take a minute.
        while True:
            item = program.next_finding(timeout=120)
            if item is None:
                check("page reported to the end", False, "; stderr: " + " | ".join(program.output[-5:]))
                break
            name, value = item
            if name == "ask":
                title, key = ANSWERS[value]
                w = find_window(d, title, exclude=answered)
                check(f"native window for {value}", w is not None)
                if w is not None:
                    answered.add(w.id)
                    press(d, w, key)
            if name == "done":
                break
        f = program.findings
        check("no crash in the page", "crashed" not in f, f.get("crashed", ""))

        b = f.get("bridge", {})
        check("bridge object present before page scripts, frozen, not replaceable",
              b.get("present") and b.get("frozen") and not b.get("writable") and not b.get("replaced"), b)
        check("bridge members", b.get("members") == ["function"] * 4 and b.get("dialog") == ["function"] * 3, b)
        check("page served as UTF-8 (title)", b.get("title") == TITLE, b.get("title"))
        check("inner size 1440 x 920", b.get("inner") == [1440, 920], b.get("inner"))
        check("page origin", b.get("href") == "quenlar://app/", b.get("href"))

        check("version answer", f.get("version") == {"ok": True, "value": "1.3.0"}, f.get("version"))
        check("unknown command: not-found text", refused(f.get("unknown"), "Get_app_version", "not found"),
              f.get("unknown"))
        check("layer command outside the list: permission error",
              refused(f.get("layer-refused"), "window:set_title", "not allowed"), f.get("layer-refused"))
        check("a page's toJSON sees no key and the call still works",
              f.get("tojson", {}).get("seenKeys") == [] and (f.get("tojson", {}).get("hookedCall") or {}).get("ok") is True,
              f.get("tojson"))
        check("unreadable arguments are called malformed", refused(f.get("lone-surrogate"), "malformed arguments"),
              f.get("lone-surrogate"))
        check("missing argument named with the command", refused(f.get("missing-arg"), "\"text\"", "dialog:message"),
              f.get("missing-arg"))
        check("wrong argument type named with the command", refused(f.get("bad-arg"), "\"directory\"", "dialog:open"),
              f.get("bad-arg"))
        # The page's own autosave may write its workspace right after, so the file is checked for presence and
        # the host's load for the exact text.
        ws = f.get("workspace", {})
        folder = os.path.join(tmp, "data", "QuenlarStudio")
        check("a saved workspace lands in the data folder and loads back identical",
              (ws.get("saved") or {}).get("ok") is True and ws.get("identical") is True
              and ws.get("dataDir") == {"ok": True, "value": folder}
              and os.path.isfile(os.path.join(folder, "workspace.json")), ws)
        forged = f.get("forged", [])
        check("forged key, missing key, non-text message refused",
              len(forged) == 3 and all(envelope_refused(r) for r in forged), forged)
        frames = f.get("frames", {})
        own = frames.get("own", {})
        check("a frame of the page's own origin has no bridge and is refused without the key",
              own.get("href") == "quenlar://app/index.html?frame=1" and own.get("bridge") == "undefined"
              and ("post" not in own or envelope_refused(own["post"])), frames)
        check("a frame of another origin does not load", frames.get("outside", {}).get("href") in ("about:blank", None)
              and "example.com" not in json.dumps(frames.get("outside")), frames)

        order = f.get("order") or []
        check("overlapping calls answered in order; layer call and storage answered meanwhile",
              sorted(order[:2]) == ["listen", "storage"] and order[2:] == ["sleep", "word", "short"], order)

        ev = f.get("events", {})
        check("events from a worker thread in order before its answer",
              ev.get("emitted") == {"ok": True, "value": 50} and ev.get("first") == list(range(50)), ev)
        check("event envelope", ev.get("envelope") == {"event": "tick", "payload": 0}, ev.get("envelope"))
        check("every listener gets events; unlisten stops delivery", ev.get("second") == list(range(50)) + [0, 1, 2],
              ev.get("second"))

        check("confirm answers true for OK, false for Cancel", f.get("confirm") == {"yes": True, "no": False},
              f.get("confirm"))
        check("message box answers once closed", f.get("message") == {"ok": True, "value": "<undefined>"},
              f.get("message"))
        check("save chooser answers the default path", f.get("save") == {"ok": True, "value": tmp + "/hợp đồng.docx"},
              f.get("save"))
        check("cancelled folder choice answers null", f.get("folder") == {"ok": True, "value": None}, f.get("folder"))

        shell = f.get("shell-refused", [])
        check("shell:open refuses other schemes", len(shell) == 2 and all(refused(r, "\"path\"") for r in shell), shell)
        check("navigation away blocked, page kept",
              f.get("navigation") == {"href": "quenlar://app/", "stillHere": True}, f.get("navigation"))
        # The default program is started on its own and records the link when it runs.
        links = eventually(lambda: opened_links(tmp), bool)
        check("only the _blank https link went to the default program",
              links == ["https://example.com/mo-lien-ket?x=1"], links)
        check("content security policy in force", f.get("csp") == "EvalError", f.get("csp"))

        main = find_window(d, TITLE, timeout=5)
        check("main window found", main is not None)
        if main is not None:
            close_window(d, main)
        code = program.wait(30)
        while program.next_finding(timeout=1):
            pass
        check("close hook ran before the end", program.findings.get("close-hook") == "done",
              program.findings.get("close-hook"))
        check("closing ends with exit code 0", code == 0, code)
    finish()


def close_with_page(args, page, timeout, before_close=None):
    """Starts the test host with this page script, closes the main window once the page reports "done" (and
    `before_close(display)` has run) and waits; gives the page's findings and the exit code."""
    with private_folder() as tmp:
        script_path = os.path.join(tmp, "page.js")
        with open(script_path, "w") as f:
            f.write(page)
        program = Program([args.host, script_path], private_env(tmp))
        check("page ready", program.next_finding(timeout=120) == ("done", True), program.output[-5:])
        d = x()
        if before_close:
            before_close(d)
        main = find_window(d, TITLE)
        check("main window found", main is not None)
        if main is not None:
            close_window(d, main)
        code = program.wait(timeout)
        while program.next_finding(timeout=1):
            pass
        return program.findings, code


# A test page whose close hook replaces the program's own: the program's page registers its hook once it is drawn.
CLOSE_PAGE = """(async () => {
  const host = window.__QUENLAR_HOST__;
  const out = (name, value) => console.log("E2E " + JSON.stringify({ name, value }));
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  while (!document.getElementById("root") || document.getElementById("root").childElementCount === 0) await pause(50);
  await pause(800);
  @BODY@
  out("done", true);
})();
"""


def scenario_close_stuck(args):
    findings, code = close_with_page(args, CLOSE_PAGE.replace("@BODY@", """host.onBeforeClose(() => {
    out("close-hook", "started");
    // A promise nobody can settle is dropped by the web view at once; this one stays reachable and never ends.
    return new Promise((resolve) => { window.__keepCloseHook = resolve; });
  });"""), 30)
    check("the close hook was asked", findings.get("close-hook") == "started", findings.get("close-hook"))
    check("a close hook that never ends still lets the program end with 0", code == 0, code)
    finish()


# The page's flush waits for the save in flight before it sends the newest text; behind a long command (a PDF
# conversion) both wait on the command thread, and that wait must not use up the page's time to close.
def scenario_close_busy(args):
    findings, code = close_with_page(args, CLOSE_PAGE.replace("@BODY@", """host.invoke("test_sleep", { ms: 6000 });
  host.onBeforeClose(async () => {
    await host.invoke("test_sleep", { ms: 1 });
    await host.invoke("test_sleep", { ms: 2 });
    out("close-hook", "done");
  });"""), 60)
    check("a close hook queued behind a long command runs to its end", findings.get("close-hook") == "done",
          findings.get("close-hook"))
    check("closing ends with exit code 0", code == 0, code)
    finish()


# A modal chooser makes the toolkit drop the window's close request; the request closes the chooser (the page
# hears "cancelled") and then the window, through the page's close hook.
def scenario_close_chooser(args):
    def chooser_open(d):
        check("the chooser is open", find_window(d, "E2E chooser", timeout=60) is not None)

    findings, code = close_with_page(args, CLOSE_PAGE.replace("@BODY@", """host.onBeforeClose(async () => {
    await host.invoke("test_sleep", { ms: 1 });
    out("close-hook", "done");
  });
  host.dialog.open({ title: "E2E chooser" }).then((v) => out("chooser", { ok: true, value: v }),
    (e) => out("chooser", { ok: false, error: String(e) }));"""), 60, before_close=chooser_open)
    check("the chooser answered as cancelled", findings.get("chooser") == {"ok": True, "value": None},
          findings.get("chooser"))
    check("the close hook ran", findings.get("close-hook") == "done", findings.get("close-hook"))
    check("the program ended with exit code 0", code == 0, code)
    finish()


# The web view drops the context of incoming message values after about ten seconds without a message of the
# page. A command that outlives it, then a burst of large answers, ended the program (SIGSEGV, SIGTRAP or
# SIGABRT inside the page's JavaScript engine) in about one cycle of eight.
def run_idle_reply(host, cycles, sleep_ms, tmp, on_cycle=None):
    """The idle-reply page in the program `host`: checks every cycle's answers and the close; `on_cycle` is
    called with the running program after each answered cycle."""
    with open(os.path.join(HERE, "idle_reply_page.js"), encoding="utf-8") as f:
        page = f.read().replace("@CYCLES@", str(cycles)).replace("@SLEEP_MS@", str(sleep_ms))
    script_path = os.path.join(tmp, "page.js")
    with open(script_path, "w", encoding="utf-8") as f:
        f.write(page)
    program = Program([host, script_path], private_env(tmp))
    answered = []
    saved = None
    # A cycle takes the sleep and a moment; the limit holds on a busy machine.
    while True:
        item = program.next_finding(timeout=sleep_ms / 1000 + 90)
        if item is None or item[0] == "done":
            break
        name, value = item
        if name == "saved":
            saved = value
        elif name == "cycle":
            answered.append(value)
            print(f"     cycle {value['cycle'] + 1} of {cycles} answered", flush=True)
            if on_cycle:
                on_cycle(program)
    alive = program.proc.poll() is None
    check("the program is still running after every cycle", alive,
          f"exit status {program.proc.returncode}; last output: " + " | ".join(program.output[-8:]))
    check("no error in the page", "crashed" not in program.findings, program.findings.get("crashed", ""))
    check("the large text was saved", isinstance(saved, int) and saved > 100000, saved)
    check(f"all {cycles} cycles answered", len(answered) == cycles, len(answered))
    check("every answer of every burst is the text exactly, the long command's answer too",
          all(c["identical"] == 12 and c["slept"] == sleep_ms and c["version"] == "1.3.0" for c in answered),
          answered)
    if alive:
        d = x()
        main = find_window(d, TITLE, timeout=10)
        if main is not None:
            close_window(d, main)
        code = program.wait(60)
        check("closing ends with exit code 0", code == 0, (code, program.output[-5:]))


def scenario_idle_reply(args):
    with private_folder() as tmp:
        run_idle_reply(args.host, args.cycles, args.sleep_ms, tmp)
    finish()


def extension_loaded(program):
    """Whether a web process of the program has the program's extension loaded."""
    for pid in web_processes(program.proc.pid):
        try:
            with open(f"/proc/{pid}/maps") as f:
                if "libquenlar-page-extension.so" in f.read():
                    return True
        except OSError:
            pass
    return False


# Long answers reach the page through the program's extension in the web process; a program without the
# extension beside it answers the same by script.
def scenario_long_answers(args):
    for beside in (True, False):
        with private_folder() as tmp:
            host = args.host
            if not beside:
                host = os.path.join(tmp, "bin", os.path.basename(args.host))
                os.makedirs(os.path.dirname(host))
                shutil.copy2(args.host, host)
            seen = []
            run_idle_reply(host, 2, 100, tmp, lambda program: seen.append(extension_loaded(program)))
            check("the extension is in the page's process" if beside else "no extension in the page's process",
                  seen == [beside] * 2, seen)
    finish()


def scenario_window(args):
    with private_folder() as tmp:
        program = Program([args.app], private_env(tmp))
        d = x()
        w = find_window(d, TITLE)
        check("main window with its title", w is not None, program.output[-5:])
        if w is not None:
            size = eventually(lambda: (lambda g: (g.width, g.height))(w.get_geometry()), lambda s: s == (1440, 920), 20)
            check("inner size 1440 x 920", size == (1440, 920), size)
            hints = w.get_wm_normal_hints()
            from Xlib import Xutil

            check("minimum size 1024 x 660",
                  bool(hints.flags & Xutil.PMinSize) and (hints.min_width, hints.min_height) == (1024, 660),
                  (hints.flags, hints.min_width, hints.min_height))
            check("no maximum size (maximisable, resizable)", not hints.flags & Xutil.PMaxSize, hints.flags)
            icon = w.get_full_property(d.intern_atom("_NET_WM_ICON"), 0)
            check("application icon set", icon is not None and len(icon.value) > 32 * 32)
            # Once the page paints (its painting threads are there), none of them paints with the GPU: such a
            # thread, when it ends, can abort the page's process through the system's GL dispatch.
            names = eventually(lambda: thread_names(web_processes(program.proc.pid)),
                               lambda n: any(name.startswith("Skia") for name in n), 60)
            check("the page paints, and without GPU worker threads",
                  any(name.startswith("Skia") for name in names) and "SkiaGPUWorker" not in names,
                  sorted(set(names)))
            close_window(d, w)
        code = program.wait(30)
        check("closing the window ends with exit code 0", code == 0, (code, program.output[-5:]))
    finish()


def folder_state(folder):
    """Name, size and change time of every file in the data folder but the lock's own."""
    state = {}
    for name in sorted(os.listdir(folder)):
        if not name.startswith("instance."):
            st = os.stat(os.path.join(folder, name))
            state[name] = (st.st_size, st.st_mtime_ns)
    return state


def scenario_second_start(args):
    with private_folder() as tmp, \
            private_folder() as other:
        env = private_env(tmp)
        first = Program([args.app], env)
        d = x()
        w = find_window(d, TITLE)
        check("first program's window", w is not None, first.output[-5:])
        folder = os.path.join(tmp, "data", "QuenlarStudio")
        end = time.time() + 20
        while time.time() < end and not os.path.exists(os.path.join(folder, "workspace.json")):
            time.sleep(0.1)
        time.sleep(1.0)
        before = folder_state(folder)

        # A second start on the same data folder hands over to the first and ends without touching the files.
        second = subprocess.run([args.app], env=env, capture_output=True, text=True, timeout=60)
        check("a second start on the same folder ends with exit code 0", second.returncode == 0,
              (second.returncode, second.stderr[-500:]))
        check("and says the program is already running", "already running" in second.stderr, second.stderr[-500:])
        check("and touches no file of the data folder", folder_state(folder) == before, (before, folder_state(folder)))
        check("the first program still runs", first.proc.poll() is None)

        # A program with a data folder of its own runs beside it.
        third = Program([args.app], private_env(other))
        w3 = find_window(d, TITLE, exclude=(w.id,) if w is not None else ())
        check("a program with another data folder runs side by side", w3 is not None and third.proc.poll() is None,
              third.output[-5:])
        for window, program in ((w3, third), (w, first)):
            if window is not None:
                close_window(d, window)
            check("each ends with exit code 0 when its window closes", program.wait(30) == 0, program.output[-5:])
    finish()


# A second start while the first program is closing (its close hook still running) neither claims that it brought a
# window forward nor gives up: it waits for the first to end and then starts.
def scenario_second_start_closing(args):
    with private_folder() as tmp:
        env = private_env(tmp)
        stuck = os.path.join(tmp, "stuck.js")
        with open(stuck, "w") as f:
            # The close hook keeps the command lane busy for a while, so closing lasts well past the second start.
            f.write(CLOSE_PAGE.replace("@BODY@", """host.onBeforeClose(async () => {
    out("close-hook", "started");
    await host.invoke("test_sleep", { ms: 15000 });
  });"""))
        plain = os.path.join(tmp, "plain.js")
        with open(plain, "w") as f:
            f.write(CLOSE_PAGE.replace("@BODY@", ""))
        first = Program([args.host, stuck], env)
        check("first page ready", first.next_finding(timeout=40) == ("done", True), first.output[-5:])
        d = x()
        w = find_window(d, TITLE)
        check("first window found", w is not None)
        if w is not None:
            close_window(d, w)
        check("the first program is closing", first.next_finding(timeout=30) == ("close-hook", "started"),
              first.output[-5:])
        second = Program([args.host, plain], env)
        check("the second start comes up once the first has ended", second.next_finding(timeout=90) == ("done", True),
              second.output[-8:])
        check("the first ended with exit code 0", first.wait(30) == 0, first.output[-5:])
        said = "\n".join(second.output)
        check("the second start said it waits for the closing program", "waiting for it to end" in said, said[-800:])
        check("and did not claim to have brought a window forward", "brought forward" not in said, said[-800:])
        w2 = find_window(d, TITLE)  # the first has ended: its window id may come again
        check("the second program's window", w2 is not None)
        if w2 is not None:
            close_window(d, w2)
        check("the second ends with exit code 0", second.wait(30) == 0, second.output[-5:])
    finish()


def children(pid, program):
    """The processes whose parent is `pid` and whose program (the file name of their first argument) is
    `program`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                argv0 = f.read().split(b"\0")[0].decode("utf-8", "replace")
        except (OSError, ValueError, IndexError):
            continue
        if parent == pid and os.path.basename(argv0) == program:
            found.append(int(entry))
    return found


def web_processes(pid):
    """The web processes the program started."""
    return children(pid, "WebKitWebProcess")


def thread_names(pids):
    """The names of the threads of the processes `pids` that still run."""
    names = []
    for pid in pids:
        try:
            tasks = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for task in tasks:
            try:
                with open(f"/proc/{pid}/task/{task}/comm") as f:
                    names.append(f.read().strip())
            except OSError:
                pass
    return names


# The page's process ends under the program (a crash): the window is not left blank, the page comes again.
def scenario_page_crash(args):
    with private_folder() as tmp:
        script_path = os.path.join(tmp, "page.js")
        with open(script_path, "w") as f:
            f.write(CLOSE_PAGE.replace("@BODY@", ""))
        program = Program([args.host, script_path], private_env(tmp))
        check("page ready", program.next_finding(timeout=120) == ("done", True), program.output[-5:])
        pages = web_processes(program.proc.pid)
        check("the page runs in a web process of the program", len(pages) == 1, pages)
        for pid in pages:
            os.kill(pid, signal.SIGKILL)  # as the system ends a process that takes too much memory
        said = program.next_finding(timeout=120)
        check("the program says the page's process crashed and loads the page again",
              said == ("page-process-ended", "Quenlar Studio: the page's process crashed; the page is loaded again."),
              said)
        check("the page is loaded again and runs", program.next_finding(timeout=120) == ("done", True),
              program.output[-5:])
        d = x()
        main = find_window(d, TITLE)
        check("main window found", main is not None)
        if main is not None:
            close_window(d, main)
        check("closing ends with exit code 0", program.wait(60) == 0, program.output[-5:])
    finish()


def scenario_no_display(args):
    with private_folder() as tmp:
        env = {k: v for k, v in private_env(tmp).items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["GDK_BACKEND"] = "x11"
        result = subprocess.run([args.app], env=env, capture_output=True, text=True, timeout=60)
    lines = result.stderr.splitlines()
    check("exit code 101", result.returncode == 101, result.returncode)
    check("one line starting with the set-up failure text",
          len(lines) == 1 and lines[0].startswith("Failed to setup app: "), result.stderr)
    finish()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario",
                        choices=["bridge", "close-stuck", "close-busy", "close-chooser", "idle-reply", "window", "no-display",
                                 "second-start", "second-start-closing", "page-crash", "long-answers"])
    parser.add_argument("--host")
    parser.add_argument("--cycles", type=int, default=10)
    parser.add_argument("--sleep-ms", type=int, default=21000)
    parser.add_argument("--app")
    args = parser.parse_args()
    {"bridge": scenario_bridge, "close-stuck": scenario_close_stuck, "close-busy": scenario_close_busy,
     "close-chooser": scenario_close_chooser, "idle-reply": scenario_idle_reply, "window": scenario_window,
     "second-start": scenario_second_start, "second-start-closing": scenario_second_start_closing,
     "no-display": scenario_no_display, "page-crash": scenario_page_crash,
     "long-answers": scenario_long_answers}[args.scenario](args)


if __name__ == "__main__":
    main()
