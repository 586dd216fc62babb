#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The desktop program's command line: --help and --version answer without a
# display, Qt's own arguments are taken by Qt, and an unknown option is named
# with exit status 2.
set -uo pipefail
program="$1"
failures=0
check() {  # name, expected status, expected stdout pattern, expected stderr pattern, command...
  local name="$1" status="$2" out_pattern="$3" err_pattern="$4"
  shift 4
  local out err rc
  out="$("$@" 2> /tmp/desktop-cl-err.$$)"
  rc=$?
  err="$(cat /tmp/desktop-cl-err.$$)"
  rm -f /tmp/desktop-cl-err.$$
  if [ "$rc" != "$status" ] || ! grep -Eq -- "$out_pattern" <<< "$out" || ! grep -Eq -- "$err_pattern" <<< "$err"; then
    echo "FAIL $name: status $rc, stdout: $out, stderr: $err"
    failures=$((failures + 1))
  fi
}
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
check "--version" 0 '^velnor-extractor 0\.8\.0 \(v0\.8b\)$' '^$' "${no_display[@]}" "$program" --version
check "-V" 0 '^velnor-extractor 0\.8\.0 \(v0\.8b\)$' '^$' "${no_display[@]}" "$program" -V
check "--help" 0 '--start-folder <DIR>' '^$' "${no_display[@]}" "$program" --help
check "Qt's arguments with --version" 0 '^velnor-extractor 0\.8\.0 \(v0\.8b\)$' '^$' "${no_display[@]}" "$program" -platform offscreen -reverse --version
check "empty start folder" 2 '^$' "the start folder cannot be empty" "${no_display[@]}" "$program" -platform offscreen --start-folder=
check "unknown option" 2 '^$' "Unknown option 'bogus'" "${no_display[@]}" "$program" -platform offscreen --bogus
check "unexpected argument" 2 '^$' "unexpected argument 'stray'" "${no_display[@]}" "$program" -platform offscreen stray
exit $((failures > 0))
