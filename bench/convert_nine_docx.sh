#!/usr/bin/env bash
# Median time to convert a set of nine DOCX files to PDF in one LibreOffice run (private profile each run).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target bench_convert_nine_docx >/dev/null
"$build/tests/bench_convert_nine_docx" "${RUNS:-5}"
