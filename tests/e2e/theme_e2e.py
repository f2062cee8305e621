#!/usr/bin/python3
"""The window from its first frame in the stored colour theme (run by CTest through xvfb-run).

  theme_e2e.py --host build/e2e_host [--shot OUT.png]

With a stored workspace whose theme is dark, every picture of the window from the moment it shows until the page
has drawn its frame is dark: the window, the web view before the page has loaded, the loading line and the frame.
With the light theme stored the same pictures are light. The pixels are read back from the real screen. --shot
also writes the first picture of the dark start.
"""
import argparse
import json
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import driver  # noqa: E402
from desk_e2e import luminance  # noqa: E402
from driver import check, finish  # noqa: E402

# Tells when the page has drawn its frame over the loaded workspace (two animation frames after it is there).
SCRIPT = r"""
const report = (name, value) => console.log("E2E " + JSON.stringify({ name, value }));
(function wait() {
  if (!document.querySelector('[data-testid="new-contract"]')) return setTimeout(wait, 20);
  requestAnimationFrame(() => requestAnimationFrame(() => report("frame", document.documentElement.className)));
})();
"""


def light_share(d, w):
    """The share of light pixels (luminance above one half) in the window, on a grid of every 8th pixel; None while
    the window cannot be read or is mostly unpainted (pure black, as a new X window is before anything draws it;
    neither theme has that colour)."""
    from Xlib import X

    try:
        g = w.get_geometry()
        data = w.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF).data
    except Exception:
        return None
    stride = g.width * 4
    seen = light = unpainted = 0
    for y in range(0, g.height, 8):
        row = y * stride
        for x in range(0, g.width, 8):
            i = row + x * 4
            rgb = (data[i + 2], data[i + 1], data[i])
            seen += 1
            unpainted += rgb == (0, 0, 0)
            light += luminance(rgb) > 0.5
    return light / seen if seen and unpainted * 2 < seen else None


def start(args, tmp, theme, shot=None, run=1):
    """Starts the program over a workspace stored with `theme`; gives the light shares seen from the first picture
    of the window until the page has drawn its frame, and what the page reported then."""
    tmp = os.path.join(tmp, str(run))
    folder = os.path.join(tmp, theme, "data", "QuenlarStudio")
    os.makedirs(folder)
    with open(os.path.join(folder, "workspace.json"), "w", encoding="utf-8") as f:
        json.dump({"schemaVersion": 2, "theme": theme, "contracts": []}, f, indent=2)
    script = os.path.join(tmp, theme, "theme.js")
    with open(script, "w", encoding="utf-8") as f:
        f.write(SCRIPT)
    env = driver.private_env(os.path.join(tmp, theme))
    program = driver.Program([args.host, script], env)
    d = driver.x()
    w = driver.find_window(d, driver.TITLE, timeout=60)
    shares, frame = [], None
    end = time.time() + 90
    while w is not None and frame is None and time.time() < end:
        share = light_share(d, w)
        if share is not None:
            if not shares and shot:
                os.system(f"import -window {w.id} {shot}")
            shares.append(share)
        if program.findings.get("frame") is not None:
            frame = program.findings["frame"]
        else:
            found = program.next_finding(timeout=0.05)
            if found and found[0] == "frame":
                frame = found[1]
    # One more picture: the frame itself.
    if w is not None and frame is not None:
        share = light_share(d, w)
        if share is not None:
            shares.append(share)
    driver.close_main_window_and_wait(program.proc)
    return w, shares, frame, program.output[-5:]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--shot")
    args = parser.parse_args()
    with driver.private_folder() as tmp:
        # On a starved machine the window may first be read once the page has already drawn its frame: such a
        # start shows nothing of the time before the frame, so the program is started again (at most three
        # times). Every picture of every start must be dark.
        seen = []
        for run in range(1, 4):
            w, shares, frame, tail = start(args, tmp, "dark", args.shot, run)
            seen += shares
            if w is None or frame is None or len(shares) >= 2:
                break
        check("dark: the window shows", w is not None)
        check("dark: the page draws its frame", frame is not None, tail)
        check("dark: the window was seen before the frame", len(shares) >= 2, shares)
        check("dark: every picture from the first one on is dark", seen and max(seen) < 0.2,
              [round(s, 3) for s in seen])
        check("dark: the page's root carries the dark class", frame is not None and "dark" in frame.split(), frame)

        w, shares, frame, tail = start(args, tmp, "light")
        check("light: the page draws its frame", frame is not None, tail)
        check("light: every picture from the first one on is light", shares and min(shares) > 0.6,
              [round(s, 3) for s in shares])
        check("light: the page's root has no dark class", frame is not None and "dark" not in frame.split(), frame)
    finish()


if __name__ == "__main__":
    main()
