#!/usr/bin/env bash
# One-shot LibreOffice against the warm office worker on one set of ten DOCX files; the worker's memory.
#   bench/office_worker.sh [--table] [--name NAME] [DOCX...]   (RUNS warm runs, 5 by default; see office_worker.cpp)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target bench_office_worker quenlar-office-worker >/dev/null
"$build/tests/bench_office_worker" "$build/quenlar-office-worker" "${RUNS:-5}" "$@"
