#!/usr/bin/env bash
# The rich-text editor's cost per keystroke in chromium (typical and large article body). On two cores when the
# machine lets us pin them.
set -euo pipefail
cd "$(dirname "$0")/.."
if command -v taskset >/dev/null; then exec taskset -c 0,1 node bench/richtext.mjs; fi
exec node bench/richtext.mjs
