#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The completions of bash, zsh and fish offer the lists the program itself
# names (velnor-cli lists) in the start folder of the line: --start-folder
# DIR, --start-folder=DIR, else VELNOR_START_FOLDER, and never make a start
# folder that is not there.
set -uo pipefail
cli="$(realpath "$1")"
completions="$(cd "$2" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
PATH="$(dirname "$cli"):$PATH"
export PATH HOME="$work"
failures=0
expect() {  # what, expected, actual
  if [ "$2" != "$3" ]; then
    echo "FAIL $1: expected [$2], got [$3]"
    failures=$((failures + 1))
  fi
}

velnor-cli -q --start-folder "$work/start" options --output-folder "$work/out" --create-folder > /dev/null 2>&1
velnor-cli -q --start-folder "$work/start" scan "$completions/../../samples" --name "Demo list" > /dev/null ||
  { echo "could not make a list"; exit 1; }
mkdir "$work/here"
cd "$work/here" || exit 1
want="Demo list"

bash_lists() {  # words of the line before the list's first letters
  bash -c 'source /usr/share/bash-completion/bash_completion && source "$1" && shift &&
    COMP_WORDS=(velnor-cli "$@" D); COMP_CWORD=$(($# + 1)); COMP_LINE="${COMP_WORDS[*]}"; COMP_POINT=${#COMP_LINE};
    _velnor_cli && printf "%s\n" "${COMPREPLY[@]}"' _ "$completions/velnor-cli.bash" "$@"
}
zsh_lists() {
  zsh -c '_describe() { local -a found; found=("${(@P)4}"); printf "%s\n" "${(M)found[@]:#D*}"; }
    _arguments() { :; }; source "$1"; shift; words=(velnor-cli "$@" D); _velnor_cli_lists' _ \
    "$completions/_velnor-cli" "$@"
}
fish_lists() {
  fish -c "source '$completions/velnor-cli.fish'; complete -C 'velnor-cli $* D'" | cut -f1
}

for shell in bash zsh fish; do
  expect "$shell --start-folder DIR" "$want" "$("${shell}_lists" --start-folder ../start export)"
  expect "$shell --start-folder=DIR" "$want" "$("${shell}_lists" --start-folder=../start mailing)"
  expect "$shell VELNOR_START_FOLDER" "$want" "$(VELNOR_START_FOLDER=../start "${shell}_lists" export)"
  expect "$shell --start-folder over VELNOR_START_FOLDER" "" \
    "$(VELNOR_START_FOLDER=../start "${shell}_lists" --start-folder ../here export)"
  expect "$shell a start folder not there" "" "$("${shell}_lists" --start-folder ../missing export)"
  [ ! -e ../missing ] || { echo "FAIL $shell made the start folder"; failures=$((failures + 1)); rm -rf ../missing; }
done
exit $((failures > 0))
