#!/usr/bin/env bash
# Median time to build and pack the document set of a large contract.
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/docx.mjs
