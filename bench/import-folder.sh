#!/usr/bin/env bash
# The Word-folder import of 1,000 Word files of about three pages each, on two cores: the host's folder scan (call to
# reply envelope) and the page's side (decoding the envelope, parsing the paragraphs), printed separately; then the
# parse of single 1 MB paragraphs.
#   bench/import-folder.sh [FILES] [RUNS]        (BUILD_DIR defaults to build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
files=${1:-1000}
runs=${2:-5}
cmake --build "$build" --target bench_import_scan >/dev/null
reply=$(mktemp --suffix=.json)
trap 'rm -f "$reply"' EXIT
cores=(taskset -c 0,1)
command -v taskset >/dev/null || cores=()
"${cores[@]}" "$build/tests/bench_import_scan" "$reply" "$files" "$runs"
"${cores[@]}" node bench/import-folder.mjs "$reply" "$runs"
