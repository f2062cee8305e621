#!/usr/bin/env bash
# Parse time of the Word-folder import: 1,000 three-page documents, and single 1 MB paragraphs.
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/import-parse.mjs
