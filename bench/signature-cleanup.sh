#!/usr/bin/env bash
# The clean-up of a 4000 × 3000 signature photo in chromium, in the worker and on the page alone. On two cores when
# the machine lets us pin them (BENCH_CPUS, 0,1 by default).   bench/signature-cleanup.sh [--table]
set -euo pipefail
cd "$(dirname "$0")/.."
if command -v taskset >/dev/null; then exec taskset -c "${BENCH_CPUS:-0,1}" node bench/signature-cleanup.mjs "$@"; fi
exec node bench/signature-cleanup.mjs "$@"
