#!/usr/bin/env bash
# Build time of the preview's trees (every kind, typical and large contract): from fresh items and per keystroke.
set -euo pipefail
cd "$(dirname "$0")/.."
if command -v taskset >/dev/null; then exec taskset -c 0,1 node bench/docx.mjs bench/preview-tree-run.ts "$@"; fi
exec node bench/docx.mjs bench/preview-tree-run.ts "$@"
