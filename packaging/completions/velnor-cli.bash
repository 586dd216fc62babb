# SPDX-License-Identifier: MIT
# bash completion for velnor-cli

_velnor_cli_lists() {
  # The program's own answer: the lists of the output folder of the start
  # folder named on the line, else in VELNOR_START_FOLDER, else here. A
  # start folder that does not exist is not made by completing a word.
  local start=${1:-${VELNOR_START_FOLDER:-}}
  if [[ -n $start ]]; then
    [[ -d $start ]] || return
    velnor-cli -q --start-folder "$start" lists 2>/dev/null
  else
    velnor-cli -q lists 2>/dev/null
  fi
}

_velnor_cli() {
  local cur prev words cword
  _init_completion || return

  local commands="scan mailing merge delete rename lists export stats options help"
  local globals="-q --quiet --start-folder --wait -h --help -V --version"
  local command="" start_folder="" i
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      --start-folder) start_folder=${words[i + 1]}; ((i++)) ;;
      --start-folder=*) start_folder=${words[i]#--start-folder=} ;;
      -*) ;;
      *) command=${words[i]}; break ;;
    esac
  done

  case $prev in
    --start-folder | --scan-folder | --output-folder)
      _filedir -d
      return
      ;;
    --format)
      COMPREPLY=($(compgen -W "lines csv json" -- "$cur"))
      return
      ;;
    --name | --mailing-list-name | --max-per-list | --separator | --max-length)
      return
      ;;
    --report)
      _filedir csv
      return
      ;;
    --files-from)
      _filedir
      return
      ;;
    --exclude)
      local IFS=$'\n'
      COMPREPLY=($(compgen -W "$(_velnor_cli_lists "$start_folder")" -- "$cur"))
      return
      ;;
  esac

  if [[ -z $command ]]; then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "$globals" -- "$cur"))
    else
      COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    fi
    return
  fi

  if [[ $command == help ]]; then
    COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    return
  fi
  # The command's options as its help lists them: help starts nothing.
  local options
  options=$(velnor-cli "$command" --help 2>/dev/null | grep -oE -- '^ +(-[a-zA-Z],)?--[a-z][a-z-]*' |
    sed -E 's/^ +//; s/^-[a-zA-Z],//')
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options --quiet --start-folder" -- "$cur"))
    return
  fi
  case $command in
    scan) _filedir -d ;;
    mailing | merge | delete | rename | export | stats)
      local IFS=$'\n'
      COMPREPLY=($(compgen -W "$(_velnor_cli_lists "$start_folder")" -- "$cur"))
      ;;
  esac
}
complete -F _velnor_cli velnor-cli
