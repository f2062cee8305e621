"""What the background start of the office worker costs the page: the test host (real web-view layer and embedded
page) runs 25 s with a page script that wants a timer every 20 ms and a command round trip every 200 ms, once
with LibreOffice on PATH (the worker starts in the background) and once without (it never starts). Prints the
timer lag and the round trips from the moment the worker was started on. Called by bench/worker_prestart.sh."""
import json
import os
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import driver  # noqa: E402  (window helpers)
import office_worker_e2e  # noqa: E402  (finding the worker)

SCRIPT = """(async () => {
  const host = window.__QUENLAR_HOST__;
  const t0 = performance.now(), lags = [], trips = [];
  let last = t0;
  const timer = setInterval(() => { const now = performance.now(); lags.push([now - t0, now - last - 20]); last = now; }, 20);
  while (performance.now() - t0 < 25000) {
    const sent = performance.now();
    await host.invoke("get_app_version");
    trips.push([sent - t0, performance.now() - sent]);
    await new Promise((r) => setTimeout(r, 200));
  }
  clearInterval(timer);
  console.log("BENCH " + JSON.stringify({ lags, trips }));
})();
"""


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(p * len(values)))] if values else 0.0


def one_run(host, script, tmp, with_office):
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(tmp, "data"), XDG_CACHE_HOME=os.path.join(tmp, "cache"),
               XDG_CONFIG_HOME=os.path.join(tmp, "config"), NO_AT_BRIDGE="1", TMPDIR=os.path.join(tmp, "tmp"))
    os.makedirs(env["TMPDIR"], exist_ok=True)
    if not with_office:
        env["PATH"] = os.path.join(tmp, "empty")
    proc = subprocess.Popen([host, script], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            errors="replace")
    start = time.monotonic()
    seen = {}

    def watch():
        while proc.poll() is None and "worker" not in seen:
            if office_worker_e2e.workers_of(proc.pid):
                seen["worker"] = time.monotonic() - start
            time.sleep(0.05)

    threading.Thread(target=watch, daemon=True).start()
    result = None
    for line in proc.stdout:
        at = line.find("BENCH {")
        if at >= 0:
            result = json.loads(line[at + 6:])
            break
    driver.close_main_window_and_wait(proc)
    return result, seen.get("worker")


def summary(result, since_ms):
    lags = [lag for t, lag in result["lags"] if t >= since_ms]
    trips = [trip for t, trip in result["trips"] if t >= since_ms]
    return (f"timer lag p95 {percentile(lags, 0.95):.0f} ms, max {max(lags, default=0):.0f} ms; "
            f"command round trip p95 {percentile(trips, 0.95):.1f} ms, max {max(trips, default=0):.1f} ms")


def main():
    host = sys.argv[1]
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as tmp:
        os.makedirs(os.path.join(tmp, "empty"))
        script = os.path.join(tmp, "bench.js")
        with open(script, "w") as f:
            f.write(SCRIPT)
        with_worker, spawned = one_run(host, script, tmp, True)
        without, _ = one_run(host, script, tmp, False)
    if not with_worker or not without or spawned is None:
        print("worker prestart bench: a run gave no figures or no worker started", file=sys.stderr)
        sys.exit(1)
    # The page's clock starts a little after the process; from 5 s on the worker may be starting in both runs.
    print(f"worker prestart: started {spawned:.1f} s after the program, at low priority, "
          f"on {len(os.sched_getaffinity(0))} cores under Xvfb")
    print(f"  page from 5 s on, worker starting: {summary(with_worker, 5000)}")
    print(f"  page from 5 s on, no worker:       {summary(without, 5000)}")


if __name__ == "__main__":
    main()
