#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Smoke test in a real X server: starts the desktop program under xvfb-run,
# grabs its window, and checks its size, the dark grey background and the
# green status text. The picture is kept as a test artefact.
#   smoke_xvfb.sh PROGRAM [ARTEFACT_FOLDER]
set -euo pipefail

program=$(realpath "$1")
artefacts=${2:-$PWD}
title="Velnor E-Mail Extractor v0.8b"

if [ "${VELNOR_SMOKE_INSIDE:-}" != 1 ]; then
  mkdir -p "$artefacts"
  export VELNOR_SMOKE_INSIDE=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$program" "$(cd "$artefacts" && pwd)"
fi

work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A start folder that is also the home folder, so the folder to scan; a few
# files to count and two lists to show.
mkdir -p "$work/Lists"
printf 'write to someone@example.com\n' > "$work/letter.txt"
printf 'friend@example.org,' > "$work/Lists/Friends"
printf 'club@example.net,' > "$work/Lists/Club Members"

(cd "$work" && HOME="$work" QT_QPA_PLATFORM=xcb exec "$program") &
pid=$!

for _ in $(seq 1 100); do
  if xwininfo -name "$title" > /dev/null 2>&1; then break; fi
  kill -0 "$pid" 2>/dev/null || { echo "the program ended before its window showed" >&2; exit 1; }
  sleep 0.1
done
sleep 1  # a few ticks: the first prepares the scan and the status shows it

picture="$artefacts/smoke_xvfb.png"
xwd -silent -name "$title" | convert xwd:- "png:$picture"

fail=0
size=$(identify -format '%wx%h' "$picture")
if [ "$size" != 640x480 ]; then echo "window is $size, not 640x480" >&2; fail=1; fi

# Between the list boxes and the buttons, and near the bottom right corner.
for point in 407,300 630,470; do
  background=$(convert "$picture" -format "%[pixel:p{$point}]" info:)
  case "$background" in
    "srgb(60,60,60)" | "rgb(60,60,60)" | "#3C3C3C") ;;
    *) echo "background at ($point) is $background, not RGB(60,60,60)" >&2; fail=1 ;;
  esac
done

# Pixels of the status colour RGB(30,250,0) in the status area.
green=$(convert "$picture" -crop 540x170+10+10 +repage -fuzz 12% -fill black +opaque 'rgb(30,250,0)' \
  -fill white -opaque 'rgb(30,250,0)' -format '%[fx:round(mean*w*h)]' info:)
if [ "$green" -lt 50 ]; then echo "only $green pixels of green status text" >&2; fail=1; fi

echo "window $size, background $background, $green green pixels; picture in $picture"
exit "$fail"
