#!/usr/bin/env bash
# Large workspaces in chromium with a stand-in desktop host, held to two cores (bench/workspace.mjs); needs dist/
# (npx vite build).   bench/workspace.sh [--table]      (ROUNDS=6 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -f dist/index.html ]] || { echo "workspace bench: dist/ is missing; run npx vite build first" >&2; exit 1; }
if command -v taskset >/dev/null; then BENCH_CORES=2 exec taskset -c "${BENCH_CPUS:-0,1}" node bench/workspace.mjs "$@"; fi
exec node bench/workspace.mjs "$@"
