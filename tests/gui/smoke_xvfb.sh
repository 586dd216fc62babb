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

# ---- the same program once more under a small window manager ----
# Checks the title-bar buttons each window asks for (the Motif hints: the
# fixed main window no maximise, Save List As no button at all) and what the
# window manager then allows, and that a name typed into Save List As
# replaces its proposal. Needs openbox and xdotool; skipped without them.
if ! command -v openbox > /dev/null || ! command -v xdotool > /dev/null; then
  echo "openbox or xdotool missing: the window-manager part is skipped"
  exit "$fail"
fi
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=
openbox > /dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; cleanup' EXIT
sleep 0.5

(cd "$work" && HOME="$work" QT_QPA_PLATFORM=xcb exec "$program") &
pid=$!

# Waits for a window of the given name; its id.
wait_window() {
  for _ in $(seq 1 100); do
    if id=$(xdotool search --name "^$1\$" 2> /dev/null | head -1) && [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# The Motif hints: flags, functions, decorations. Functions: 8 minimise,
# 16 maximise, 32 close; decorations: 32 minimise, 64 maximise.
hint() { xprop -id "$1" _MOTIF_WM_HINTS | sed -n 's/.*= //p' | cut -d, -f"$2" | tr -d ' '; }
allowed() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS; }

main_id=$(wait_window "$title") || { echo "no main window under openbox" >&2; exit 1; }
sleep 1
functions=$(( $(hint "$main_id" 2) ))
if (( functions & 16 )); then echo "main window asks for a maximise function" >&2; fail=1; fi
if ! (( functions & 32 )); then echo "main window asks for no close function" >&2; fail=1; fi
if allowed "$main_id" | grep -q MAXIMIZE; then echo "openbox lets the main window be maximised" >&2; fail=1; fi

# "Create New List" at (415,225)-(615,265) below the menu bar: a scan of the
# one letter, then Save List As.
xdotool mousemove --window "$main_id" 515 270 click 1
dialog_id=$(wait_window "Save List As") || { echo "Save List As did not open" >&2; exit 1; }
sleep 0.5
flags=$(( $(hint "$dialog_id" 1) ))
functions=$(( $(hint "$dialog_id" 2) ))
if (( flags & 1 )) && (( functions & (8 | 16 | 32) )); then
  echo "Save List As asks for title-bar buttons (functions $functions)" >&2
  fail=1
fi
if allowed "$dialog_id" | grep -q MAXIMIZE; then echo "openbox lets Save List As be maximised" >&2; fail=1; fi
xwd -silent -root | convert xwd:- "png:$artefacts/smoke_openbox.png"
xwd -silent -id "$dialog_id" | convert xwd:- "png:$artefacts/smoke_save_as.png"

xdotool type --delay 20 "Few"
xdotool key Return
for _ in $(seq 1 50); do [ -e "$work/Lists/Few" ] && break; sleep 0.1; done
if [ ! -e "$work/Lists/Few" ]; then
  echo "typing Few into Save List As did not save the list Few: $(ls "$work/Lists" | tr '\n' ' ')" >&2
  fail=1
fi
echo "under openbox: main window functions $(hint "$main_id" 2), Save List As functions $functions"
exit "$fail"
