#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The decoding libraries take several times a whole plain scan to load, so
# the programs do not link them: velnor-cli loads the decoders' module when a
# scan with --decode meets a file that needs it, and for nothing else.
set -euo pipefail
cli="$1"
shift
fail() { echo "$*"; exit 1; }
for program in "$cli" "$@"; do
  needed="$(readelf -d "$program" | grep NEEDED || true)"
  if grep -qE 'archive|poppler|gmime|glib|lzma' <<< "$needed"; then
    fail "$(basename "$program") links a decoding library itself:"$'\n'"$needed"
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/start" "$work/scan" "$work/out"
printf 'plain.person@example.com\n' > "$work/scan/plain.txt"
cd "$work/start"
"$cli" options --scan-folder "$work/scan" --output-folder "$work/out" > /dev/null
loads() { LD_DEBUG=files "$@" 2>&1 >/dev/null | grep -c 'velnor-decoders.so' || true; }
[ "$(loads "$cli" scan --name Plain --recursive)" = 0 ] || fail "a scan that decodes nothing loaded the decoders"
[ "$(loads "$cli" --version)" = 0 ] || fail "--version loaded the decoders"
[ "$(loads "$cli" scan --name PlainDecoded --decode)" = 0 ] ||
  fail "a scan with --decode of files that need no decoding loaded the decoders"
[ "$("$cli" export PlainDecoded)" = plain.person@example.com ] || fail "the decoded scan lost its address"
printf 'packed.person@example.com\n' | gzip -n > "$work/scan/packed.txt.gz"
[ "$(loads "$cli" scan --name Decoded --decode)" != 0 ] || fail "a scan with --decode of a gzip file did not load the decoders"
"$cli" export Decoded | grep -qx packed.person@example.com || fail "the decoded scan did not look inside the gzip file"
