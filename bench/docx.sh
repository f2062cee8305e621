#!/usr/bin/env bash
# The document set of a large contract built and packed through the docx package and through the project's own Word
# writer, at 30, 200 and 1,000 item rows: the medians and their ratio per size (see bench/docx-run.ts).
#   bench/docx.sh [--table]  |  bench/docx.sh --write ROWS DIR
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/docx.mjs bench/docx-run.ts "$@"
