#!/usr/bin/env bash
# Keystroke to updated preview in the editor (chromium, continuous view), held to two cores; needs dist/
# (npx vite build).   bench/editor-keystroke.sh [--table]     (KEYSTROKES=50 and CLICKS=9 by default; GAP=ms pauses
# before each key; BENCH_CPUS names the two cores, 0,1 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -f dist/index.html ]] || { echo "editor bench: dist/ is missing; run npx vite build first" >&2; exit 1; }
BENCH_CORES=2 exec taskset -c "${BENCH_CPUS:-0,1}" node bench/editor-keystroke.mjs "$@"
