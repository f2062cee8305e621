"""Times the real program from process start to "dashboard ready", marked by the page's first save after loading
(written 350 ms after loading ends; the figure is given with and without that delay). Called by
bench/dashboard.sh."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import driver  # noqa: E402  (window helpers)

AUTOSAVE_DELAY_MS = 350
CONTRACTS = 100

# Run in the test host: creates the contracts through the top bar's button, then reports once they are saved.
MAKE_CONTRACTS = """
(function wait() {
  const button = document.querySelector('[data-testid="new-contract"]');
  const state = document.querySelector('[data-testid="save-state"]');
  if (!button || !state || !state.textContent.includes("Đã lưu tự động")) return setTimeout(wait, 50);
  for (let i = 0; i < %d; i++) button.click();
  (function saved() {
    if (!document.querySelector('[data-testid="save-state"]').textContent.includes("Đã lưu tự động")) return setTimeout(saved, 50);
    console.log("E2E " + JSON.stringify({ name: "done", value: true }));
  })();
})();
""" % CONTRACTS


def env_for(data):
    return dict(os.environ, XDG_DATA_HOME=data, XDG_CACHE_HOME=os.path.join(data, "..", "cache"),
                XDG_CONFIG_HOME=os.path.join(data, "..", "config"), NO_AT_BRIDGE="1")


def stored_workspace(build, tmp):
    """workspace.json with CONTRACTS new contracts, made by the page itself."""
    data = os.path.join(tmp, "make", "data")
    os.makedirs(data)
    script = os.path.join(tmp, "make.js")
    with open(script, "w", encoding="utf-8") as f:
        f.write(MAKE_CONTRACTS)
    program = driver.Program([os.path.join(build, "e2e_host"), script], env_for(data))
    if program.next_finding(timeout=120) != ("done", True):
        sys.exit("dashboard bench: could not make the stored workspace: " + " | ".join(program.output[-5:]))
    driver.close_main_window_and_wait(program.proc)
    return os.path.join(data, "QuenlarStudio", "workspace.json")


def one_run(app, tmp, seed):
    """Milliseconds from start to the first save: a new workspace.json (fresh) or a replaced one (stored)."""
    data = tempfile.mkdtemp(dir=tmp)
    folder = os.path.join(data, "QuenlarStudio")
    target = os.path.join(folder, "workspace.json")
    before = None
    if seed:
        os.makedirs(folder)
        shutil.copyfile(seed, target)
        before = os.stat(target).st_ino
    start = time.monotonic()
    proc = subprocess.Popen([app], env=env_for(data), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    saved = None
    while time.monotonic() - start < 60:
        try:
            if os.stat(target).st_ino != before:
                saved = (time.monotonic() - start) * 1000
                break
        except FileNotFoundError:
            pass
        time.sleep(0.002)
    driver.close_main_window_and_wait(proc)
    shutil.rmtree(data, ignore_errors=True)
    return saved


def report(label, times):
    if any(t is None for t in times):
        sys.exit(f"dashboard bench: a run made no save ({label})")
    med = statistics.median(times)
    print(f"  {label}: first save median {med:.0f} ms (min {min(times):.0f}, max {max(times):.0f}); "
          f"dashboard ready ≈ {med - AUTOSAVE_DELAY_MS:.0f} ms")


def main():
    build, runs = sys.argv[1], int(sys.argv[2])
    app = os.path.join(build, "quenlar-studio")
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as tmp:
        seed = stored_workspace(build, tmp)
        size_kib = os.path.getsize(seed) / 1024
        one_run(app, tmp, None)  # warm-up: page cache and the web view's first-start files
        fresh = [one_run(app, tmp, None) for _ in range(runs)]
        stored = [one_run(app, tmp, seed) for _ in range(runs)]
    print(f"dashboard ready: {runs} runs on {len(os.sched_getaffinity(0))} cores under Xvfb "
          f"(autosave delay {AUTOSAVE_DELAY_MS} ms subtracted)")
    report("first start, no stored workspace", fresh)
    report(f"stored workspace of {CONTRACTS} contracts ({size_kib:.0f} KiB)", stored)


if __name__ == "__main__":
    main()
