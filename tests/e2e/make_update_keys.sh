#!/bin/sh
# The update end-to-end test's key pair and certificate authority, made in the build folder (never in the
# repository), and a header that compiles the public key and the authority into the test's program.
set -eu
out=$1
header=$2
here=$(dirname "$0")
mkdir -p "$out"
rm -f "$out/key.pub" "$out/key.sec"
minisign -G -W -p "$out/key.pub" -s "$out/key.sec" >/dev/null
"$here/../integration/support/make_test_ca.sh" "$out"
pubkey=$(base64 -w0 "$out/key.pub")
{
  echo "// Made by make_update_keys.sh at build time."
  echo "#define QUENLAR_E2E_UPDATE_PUBKEY \"$pubkey\""
  echo "#define QUENLAR_E2E_UPDATE_CA \"$out/ca.pem\""
} > "$header"
