#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows build against the Linux build on the samples: scan, mailing and
# merge in a start folder of each, then the list and mailing-list files byte
# for byte, the reject files as sorted lines (each walk takes the order its
# file system lists the folder in) and the messages once each run's own
# folders are replaced by one name.
# Usage: conformance.sh LINUX_VELNOR_CLI WINDOWS_VELNOR_CLI_EXE (Wine set up by the caller)
set -euo pipefail
linux_cli=$1
windows_cli=$2
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
samples="$(cd "$(dirname "$0")/../.." && pwd)/samples"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run SIDE ARGS...: one command in SIDE's start folder, its messages kept.
run() {
  local side=$1
  shift
  local status=0
  if [ "$side" = linux ]; then
    (cd "$work/linux" && "$linux_cli" -q "$@") >> "$work/linux.out" 2>&1 || status=$?
  else
    (cd "$work/windows" && "$wine" "$windows_cli" -q "$@") >> "$work/windows.out" 2>&1 || status=$?
  fi
  echo "status $status" >> "$work/$side.out"
}

# A path on the build machine as Windows names it under Wine: drive Z:, "\".
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# options.dat with the defaults but for its folders, which are the start
# folder's own: no run is a first start, which would make the defaults'
# output folder (the home folder's Lists, on Windows c:\Lists).
field() { printf '%s' "$1"; head -c $((200 - $(printf '%s' "$1" | wc -c))) /dev/zero; }
record() {
  field "$1"; field "$2"; field --none--; field --none--; field 'C:\'; field Email-Me
  printf ',\0\0\0\x2c\x01\0\0\x1e\0\0\0\0\0\0\0'
}

for side in linux windows; do
  mkdir -p "$work/$side/Lists"
  if [ "$side" = linux ]; then
    start="$work/$side"; folder="$work/$side/Lists"; scan="$samples"
  else
    start="$(windows_path "$work/$side")"; folder="$(windows_path "$work/$side/Lists")"; scan="$(windows_path "$samples")"
  fi
  record "$start" "$folder" > "$work/$side/options.dat"
  run "$side" options --scan-folder "$scan" --output-folder "$folder" --max-per-list 5
  run "$side" scan --name Demo
  run "$side" scan --name Again
  run "$side" mailing Demo
  run "$side" merge --name Both Demo Again
  run "$side" mailing Both --exclude Again --renumber
  run "$side" export Both --format json
  # The lists in the order of the folder's listing: compared as sorted lines.
  if [ "$side" = linux ]; then (cd "$work/linux" && "$linux_cli" lists); else (cd "$work/windows" && "$wine" "$windows_cli" lists); fi |
    sort > "$work/$side.lists"
done

failed=0
for file in Demo Again Both Email-Me0.txt rejected.txt; do
  if [ ! -f "$work/linux/Lists/$file" ]; then echo "the Linux build wrote no $file"; failed=1; fi
done
if grep -v '^status 0$' "$work/linux.out" | grep -q '^status'; then echo "a Linux run failed"; failed=1; fi
for file in $(cd "$work/linux/Lists" && ls); do
  case "$file" in
    rejected.txt | too_shrt.txt | too_long.txt | caught.txt)
      if ! cmp -s <(sort "$work/linux/Lists/$file") <(sort "$work/windows/Lists/$file"); then
        echo "differs (as sorted lines): $file"; failed=1
      fi ;;
    *)
      if ! cmp -s "$work/linux/Lists/$file" "$work/windows/Lists/$file"; then echo "differs: $file"; failed=1; fi ;;
  esac
done
if [ "$(cd "$work/linux/Lists" && ls)" != "$(cd "$work/windows/Lists" && ls)" ]; then
  echo "the output folders hold other files"; failed=1
fi
# The folders as each system names them, and the folder to scan as it is
# shown (in capitals), become one name; the file the scan shows last is the
# walk's last. Windows writes its paths with "\" (none of them may come
# with "/"), which become Linux's separators once the folders are one name.
upper() { tr '[:lower:]' '[:upper:]' <<< "$1"; }
pattern() { sed 's/[][\\.*^$|]/\\&/g' <<< "$1"; }
sed -e "s|$work/linux|START|g" -e "s|$(upper "$work/linux")|START|g" -e "s|$samples|SAMPLES|g" \
  -e "s|$(upper "$samples")|SAMPLES|g" -e "s|^Processing: .*|Processing: LAST|" "$work/linux.out" > "$work/linux.messages"
sed -e "s|$(pattern "$(windows_path "$work/windows")")|START|g" \
  -e "s|$(pattern "$(upper "$(windows_path "$work/windows")")")|START|g" \
  -e "s|$(pattern "$(windows_path "$samples")")|SAMPLES|g" \
  -e "s|$(pattern "$(upper "$(windows_path "$samples")")")|SAMPLES|g" \
  -e "s|^Processing: .*|Processing: LAST|" "$work/windows.out" > "$work/windows.named"
if grep -E '(START|SAMPLES)[^ ]*/' "$work/windows.named"; then echo "a Windows path written with \"/\""; failed=1; fi
sed -e ':a' -e 's#\(\(START\|SAMPLES\)[^ \\]*\)\\#\1/#' -e 'ta' "$work/windows.named" > "$work/windows.messages"
if ! diff "$work/linux.lists" "$work/windows.lists"; then echo "the lists command names other lists"; failed=1; fi
if ! diff "$work/linux.messages" "$work/windows.messages"; then echo "the messages differ"; failed=1; fi
if ((failed)); then exit 1; fi
echo "The Windows build wrote the same $(cd "$work/linux/Lists" && ls | wc -l) files as the Linux build."
