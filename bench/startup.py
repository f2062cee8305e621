"""Runs the test host (the program's web-view layer and real embedded page) several times and prints the median
time from process start to the first command call of the page, and peak memory. Called by bench/startup.sh.
  startup.py HOST RUNS [--bare PROGRAM] [--table]
With --bare, a bare web view (bench/bare_webview.cpp) runs in turn with the host, the same number of times, timed
the same way to its first message; it ends by itself, so it has no memory figures. With --table, each median is
also printed as a line "table<TAB>key<TAB>value<TAB>runs" for bench/table.sh."""
import argparse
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


def one_run(argv, tmp, ends_itself=False):
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(tmp, "data"), XDG_CACHE_HOME=os.path.join(tmp, "cache"),
               XDG_CONFIG_HOME=os.path.join(tmp, "config"), NO_AT_BRIDGE="1")
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    first = None
    for line in proc.stdout:
        if line.strip() == "FIRST-COMMAND":
            first = time.monotonic() - start
            break
    if ends_itself:
        proc.stdout.read()
        proc.wait(timeout=20)
        return first, 0, 0, 0
    time.sleep(1.0)  # let the page settle before reading the peaks
    host_kib = status_kib(proc.pid)
    anon_kib = status_kib(proc.pid, "RssAnon")
    helpers_kib = sum(status_kib(c) for c in children(proc.pid))
    driver.close_main_window_and_wait(proc)
    return first, host_kib, anon_kib, helpers_kib


def median_ms(times):
    return f"median {statistics.median(times):.0f} ms (min {min(times):.0f}, max {max(times):.0f})"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("host")
    parser.add_argument("runs", type=int)
    parser.add_argument("--bare")
    parser.add_argument("--table", action="store_true")
    a = parser.parse_args()
    times, host_peaks, anon, helper_peaks, bare_times = [], [], [], [], []
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as tmp:
        script_path = os.path.join(tmp, "bench.js")
        with open(script_path, "w") as f:
            f.write(SCRIPT)
        host = [a.host, script_path]
        # Warm-up: page cache and the web views' first-start files.
        one_run(host, tmp)
        if a.bare:
            one_run([a.bare], tmp, ends_itself=True)
        for _ in range(a.runs):
            first, host_kib, anon_kib, helpers_kib = one_run(host, tmp)
            if first is None:
                print("startup bench: a run made no command call", file=sys.stderr)
                sys.exit(1)
            times.append(first * 1000)
            host_peaks.append(host_kib / 1024)
            anon.append(anon_kib / 1024)
            helper_peaks.append(helpers_kib / 1024)
            if a.bare:
                first = one_run([a.bare], tmp, ends_itself=True)[0]
                if first is None:
                    print("startup bench: a bare web view run posted no message", file=sys.stderr)
                    sys.exit(1)
                bare_times.append(first * 1000)
    print(f"startup: {a.runs} runs on {len(os.sched_getaffinity(0))} cores under Xvfb")
    print(f"  start → first command: {median_ms(times)}")
    if bare_times:
        print(f"  bare web view, start → first message: {median_ms(bare_times)}")
    print(f"  peak memory, host process: median {statistics.median(host_peaks):.1f} MiB "
          f"(max {max(host_peaks):.1f}); of it private (anonymous) after start: {statistics.median(anon):.1f} MiB, "
          "the rest shared library pages")
    print(f"  peak memory, web-view helper processes together: median {statistics.median(helper_peaks):.1f} MiB")
    if a.table:
        print(f"table\tstartup.program\t{statistics.median(times):.0f}\t{a.runs}")
        if bare_times:
            print(f"table\tstartup.baseline\t{statistics.median(bare_times):.0f}\t{a.runs}")


if __name__ == "__main__":
    main()
