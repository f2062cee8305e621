#!/usr/bin/env bash
# Render time of the preview's continuous set (typical and large contract) in chromium, next to the DOCX build
# time of the same sets. On two cores when the machine lets us pin them.   bench/preview.sh [--table]
set -euo pipefail
cd "$(dirname "$0")/.."
if command -v taskset >/dev/null; then exec taskset -c 0,1 node bench/preview.mjs "$@"; fi
exec node bench/preview.mjs "$@"
