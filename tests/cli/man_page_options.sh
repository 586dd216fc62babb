#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every command and option velnor-cli's help lists is in its man page, so the
# page cannot fall behind the program unnoticed. The completions ask the
# program itself and need no such check.
set -uo pipefail
cli="$1"
page="$2"
# roff writes a dash as \-.
text="$(sed 's/\\-/-/g' "$page")"
missing=()
commands="$("$cli" --help | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }')"
options_of() {
  # The long option names of a help text, -h/--help left out.
  "$cli" "$@" --help | grep -oE '^  +(-[a-zA-Z],)?--[a-z][a-z-]*' | sed -E 's/^ +//; s/^-[a-zA-Z],//' | grep -vx -- --help
}
for option in $(options_of); do
  grep -qF -- "$option" <<< "$text" || missing+=("$option")
done
for command in $commands; do
  # A command stands as the tag of its own paragraph.
  grep -qE "^\.(B|BR|BI) $command( |$)" <<< "$text" || missing+=("command $command")
  for option in $(options_of "$command"); do
    grep -qF -- "$option" <<< "$text" || missing+=("$command $option")
  done
done
if ((${#missing[@]})); then
  echo "Not in $(basename "$page"):" "${missing[@]}"
  exit 1
fi
