#!/bin/sh
# The tests' own home and scratch folder (see tests/CMakeLists.txt).
#   private_folders.sh clear HOME_DIR TMP_DIR   empties both before the tests
#   private_folders.sh check HOME_DIR TMP_DIR   fails, naming what is there, when a test left anything in them
set -eu
action=$1
shift
case "$action" in
  clear)
    for dir in "$@"; do
      rm -rf "$dir"
      mkdir -p "$dir"
    done
    ;;
  check)
    left=0
    for dir in "$@"; do
      found=$(find "$dir" -mindepth 1 -maxdepth 4 2>/dev/null | sort | head -n 40)
      if [ -n "$found" ]; then
        echo "Left in $dir by the tests (a test writes under its home or leaves its scratch files behind):"
        echo "$found"
        left=1
      fi
    done
    [ "$left" -eq 0 ] && echo "Nothing was written under the tests' home nor left in their scratch folder."
    exit "$left"
    ;;
  *)
    echo "usage: $0 clear|check FOLDER..." >&2
    exit 2
    ;;
esac
