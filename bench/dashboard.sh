#!/usr/bin/env bash
# Start-up benchmark up to "dashboard ready": the real program under Xvfb, from process start to the page's first
# save after loading (the frame is drawn on the dashboard by then), with a fresh data folder and with a stored
# workspace of 100 contracts.
#   bench/dashboard.sh [RUNS]        (BUILD_DIR defaults to build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
runs=${1:-9}
for b in quenlar-studio e2e_host; do
  [[ -x $build/$b ]] || { echo "dashboard bench: $build/$b is missing; build first" >&2; exit 1; }
done
session=()
command -v dbus-run-session >/dev/null && session=(dbus-run-session --)
"${session[@]}" xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 bench/dashboard.py "$build" "$runs" |
  grep -v '^SpiRegistry'
