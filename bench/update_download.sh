#!/usr/bin/env bash
# Download and verification of a 200 MiB installer from the loopback https server: host throughput and peak
# memory beside curl.   bench/update_download.sh [MEGABYTES] [RUNS]   (BUILD_DIR defaults to build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target bench_update_download >/dev/null
"$build/bench_update_download" "${1:-200}" "${2:-3}"
