#!/usr/bin/env bash
# Time and peak memory of scanning a folder of Word files made of many tiny paragraphs (past the folder budget).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target bench_scan_docx_folder >/dev/null
"$build/tests/bench_scan_docx_folder" "${FILES:-10}" "${PARAGRAPHS:-60000}"
"$build/tests/bench_scan_docx_folder" 1 150000
"$build/tests/bench_scan_docx_folder" "${FILES:-10}" "${PARAGRAPHS:-60000}" unlimited
"$build/tests/bench_scan_docx_folder" "${FILES:-10}" 1200000 budget empty
