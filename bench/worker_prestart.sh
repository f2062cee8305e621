#!/usr/bin/env bash
# What the office worker's background start costs the page (timer lag, command round trips), against a run
# without LibreOffice on PATH.   bench/worker_prestart.sh   (BUILD_DIR defaults to build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
[[ -x $build/e2e_host && -x $build/quenlar-office-worker ]] || { echo "worker prestart bench: build first" >&2; exit 1; }
session=()
command -v dbus-run-session >/dev/null && session=(dbus-run-session --)
"${session[@]}" xvfb-run -a -s "-screen 0 1920x1080x24" /usr/bin/python3 bench/worker_prestart.py "$build/e2e_host" |
  grep -v '^SpiRegistry'
