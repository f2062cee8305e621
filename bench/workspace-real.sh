#!/usr/bin/env bash
# Large workspaces in the real program under Xvfb, held to two cores (bench/workspace_real.py).
#   bench/workspace-real.sh        (BUILD_DIR defaults to build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
[[ -x $build/e2e_host ]] || { echo "workspace bench: $build/e2e_host is missing; build first" >&2; exit 1; }
session=()
command -v dbus-run-session >/dev/null && session=(dbus-run-session --)
pin=()
command -v taskset >/dev/null && pin=(taskset -c "${BENCH_CPUS:-0,1}")
"${pin[@]}" "${session[@]}" xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 bench/workspace_real.py "$build" |
  grep -v '^SpiRegistry'
