#!/usr/bin/env bash
# Start-up benchmark of the host under Xvfb: time from process start to the page's first command call, and the
# peak memory of the host process (and of its web-view helper processes), over several runs.
#   bench/startup.sh [RUNS] [--bare BARE_WEBVIEW] [--table]     (BUILD_DIR defaults to build)
# --bare times a bare web view (bench_bare_webview) in turn with it; --table adds lines for bench/table.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
runs=9
if [[ ${1:-} =~ ^[0-9]+$ ]]; then runs=$1; shift; fi
[[ -x $build/e2e_host ]] || { echo "startup bench: $build/e2e_host is missing; build first" >&2; exit 1; }
# A desktop session has a session bus; without one every start would first launch a bus of its own.
session=()
command -v dbus-run-session >/dev/null && session=(dbus-run-session --)
"${session[@]}" xvfb-run -a -s "-screen 0 1920x1080x24" \
  /usr/bin/python3 bench/startup.py "$build/e2e_host" "$runs" "$@" |
  grep -v '^SpiRegistry'  # the accessibility registry announces itself on the session's output
