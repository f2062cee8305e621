"""Runs the test host (the program's web-view layer and real embedded page) several times and prints the median
time from process start to the first command call of the page, and peak memory. Called by bench/startup.sh."""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import driver  # noqa: E402  (window helpers)

# The page of the skeleton makes no call of its own yet; the script then makes the first one at document end.
SCRIPT = 'window.__QUENLAR_HOST__.invoke("get_app_version");\n'


def status_kib(pid, field="VmHWM"):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def children(pid):
    found = []
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/children") as f:
                found += [int(c) for c in f.read().split()]
    except OSError:
        pass
    return found + [g for c in found for g in children(c)]


def one_run(host, script_path, tmp):
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(tmp, "data"), XDG_CACHE_HOME=os.path.join(tmp, "cache"),
               XDG_CONFIG_HOME=os.path.join(tmp, "config"), NO_AT_BRIDGE="1")
    start = time.monotonic()
    proc = subprocess.Popen([host, script_path], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True)
    first = None
    for line in proc.stdout:
        if line.strip() == "FIRST-COMMAND":
            first = time.monotonic() - start
            break
    time.sleep(1.0)  # let the page settle before reading the peaks
    host_kib = status_kib(proc.pid)
    anon_kib = status_kib(proc.pid, "RssAnon")
    helpers_kib = sum(status_kib(c) for c in children(proc.pid))
    driver.close_main_window_and_wait(proc)
    return first, host_kib, anon_kib, helpers_kib


def main():
    host, runs = sys.argv[1], int(sys.argv[2])
    times, host_peaks, anon, helper_peaks = [], [], [], []
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as tmp:
        script_path = os.path.join(tmp, "bench.js")
        with open(script_path, "w") as f:
            f.write(SCRIPT)
        one_run(host, script_path, tmp)  # warm-up: page cache and the web view's first-start files
        for _ in range(runs):
            first, host_kib, anon_kib, helpers_kib = one_run(host, script_path, tmp)
            if first is None:
                print("startup bench: a run made no command call", file=sys.stderr)
                sys.exit(1)
            times.append(first * 1000)
            host_peaks.append(host_kib / 1024)
            anon.append(anon_kib / 1024)
            helper_peaks.append(helpers_kib / 1024)
    print(f"startup: {runs} runs on {len(os.sched_getaffinity(0))} cores under Xvfb")
    print(f"  start → first command: median {statistics.median(times):.0f} ms "
          f"(min {min(times):.0f}, max {max(times):.0f})")
    print(f"  peak memory, host process: median {statistics.median(host_peaks):.1f} MiB "
          f"(max {max(host_peaks):.1f}); of it private (anonymous) after start: {statistics.median(anon):.1f} MiB, "
          "the rest shared library pages")
    print(f"  peak memory, web-view helper processes together: median {statistics.median(helper_peaks):.1f} MiB")


if __name__ == "__main__":
    main()
