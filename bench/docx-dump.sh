#!/usr/bin/env bash
# Dumps the parts of the Word files of the full, empty and factory sets to OUT_DIR (see bench/docx-dump.ts).
set -euo pipefail
out="$(realpath -m "${1:?usage: bench/docx-dump.sh OUT_DIR}")"
cd "$(dirname "$0")/.."
exec node bench/docx.mjs bench/docx-dump.ts "$out"
