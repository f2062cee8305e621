#!/usr/bin/env bash
# What the host adds to a save of a large workspace (the check that the text is one complete JSON object),
# beside a whole save and a save in parts.
#   bench/workspace_save.sh [SIZE_MIB] [RUNS]        (BUILD_DIR defaults to build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target bench_workspace_save >/dev/null
"$build/tests/bench_workspace_save" "${1:-200}" "${2:-5}"
