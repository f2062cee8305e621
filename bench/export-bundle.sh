#!/usr/bin/env bash
# Size of the page's export procedure as bundled for the browser (see bench/export-bundle.mjs).
set -euo pipefail
cd "$(dirname "$0")/.."
exec node bench/export-bundle.mjs "$@"
