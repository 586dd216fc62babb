#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's recipe for a large tree in shards, run as it stands with this
# machine as both hosts and shards of 7 names: the merged list is the one a
# scan of the whole tree with --recursive saves.
set -euo pipefail
cli="$(realpath "$1")"
readme="$(realpath "$2")"
command -v parallel > /dev/null || { echo "GNU parallel is missing (scripts/setup installs it)"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export PATH="$(dirname "$cli"):$PATH"

tree="$work/tree"
mkdir -p "$tree/a/b c" "$tree/d"
for i in $(seq 1 20); do
  echo "user$i@example.org x@ab.de" > "$tree/f$i.txt"
  echo "deep$i@example.org user$i@example.org" > "$tree/a/b c/g $i.md"
done
echo "skipped@example.org" > "$tree/d/setup.exe"
echo "last@example.org" > "$tree/d/notes"

recipe="$(awk '/^### A large tree in shards/ { on = 1 } on && /^```$/ { if (++fences == 2) exit; next }
  on && fences == 1' "$readme")"
[ -n "$recipe" ] || { echo "no recipe in $readme"; exit 1; }
recipe="${recipe//\/data/$tree}"
recipe="${recipe//1\/host1,1\/host2/2\/:}"
recipe="${recipe//-N 50000/-N 7}"
grep -q -- "--sshlogin 2/:" <<< "$recipe" || { echo "the recipe's hosts were not found"; exit 1; }

mkdir "$work/sharded" "$work/whole"
(cd "$work/sharded" && HOME="$work/sharded" bash -euo pipefail -c "$recipe") > "$work/recipe.log" 2>&1 ||
  { cat "$work/recipe.log"; exit 1; }
[ "$(ls -d "$work/sharded/shards"/*/ | wc -l)" -ge 6 ] || { echo "fewer shards than 42 files make"; exit 1; }
(cd "$work/whole" && HOME="$work/whole" velnor-cli -q scan "$tree" --recursive --name Everything > /dev/null)
if ! cmp "$work/sharded/Lists/Everything" "$work/whole/Lists/Everything"; then
  diff <(tr -d '\r' < "$work/sharded/Lists/Everything") <(tr -d '\r' < "$work/whole/Lists/Everything")
  exit 1
fi
[ "$(HOME="$work/whole" velnor-cli --start-folder "$work/whole" export Everything | wc -l)" = 41 ] ||
  { echo "the whole tree's list is not the 41 addresses planted"; exit 1; }
