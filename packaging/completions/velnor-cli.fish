# SPDX-License-Identifier: MIT
# fish completion for velnor-cli

set -l commands scan mailing merge delete rename lists export stats options help

# The program's own answer: the lists of the output folder of the start
# folder named on the line, else in VELNOR_START_FOLDER, else here. A start
# folder that does not exist is not made by completing a word.
function __velnor_cli_lists
    set -l start $VELNOR_START_FOLDER
    set -l words (commandline -opc)
    for i in (seq (count $words))
        if test "$words[$i]" = --start-folder; and test $i -lt (count $words)
            set start $words[(math $i + 1)]
        else if string match -q -- '--start-folder=*' $words[$i]
            set start (string replace -- '--start-folder=' '' $words[$i])
        end
    end
    if test -n "$start"
        test -d "$start"; or return
        velnor-cli -q --start-folder "$start" lists 2>/dev/null
    else
        velnor-cli -q lists 2>/dev/null
    end
end

complete -c velnor-cli -f

# The options of the command on the line as its help lists them (help starts
# nothing), for options named below by no line of their own.
function __velnor_cli_options
    set -l command (commandline -opc)[2..-1]
    for word in $command
        if contains -- $word scan mailing merge delete rename lists export stats options
            velnor-cli $word --help 2>/dev/null | string match -r -g '^ +(?:-[a-zA-Z],)?(--[a-z][a-z-]*)'
            return
        end
    end
end
complete -c velnor-cli -n "__fish_seen_subcommand_from $commands; and string match -q -- '-*' (commandline -ct)" -a '(__velnor_cli_options)'
complete -c velnor-cli -s q -l quiet -d 'No progress line on the terminal'
complete -c velnor-cli -l start-folder -r -a '(__fish_complete_directories)' -d 'Work in DIR instead of the current folder'
complete -c velnor-cli -l wait -d 'Wait for another run in the start folder to end'
complete -c velnor-cli -s h -l help -d 'Show the help and exit'
complete -c velnor-cli -s V -l version -d 'Show the version and exit'

complete -c velnor-cli -n "not __fish_seen_subcommand_from $commands" -a scan -d 'Scan the folder to scan and save a new list'
complete -c velnor-cli -n "not __fish_seen_subcommand_from $commands" -a mailing -d 'Build numbered mailing-list files'
complete -c velnor-cli -n "not __fish_seen_subcommand_from $commands" -a merge -d 'Merge lists into a new list'
complete -c velnor-cli -n "not __fish_seen_subcommand_from $commands" -a delete -d 'Delete lists'
complete -c velnor-cli -n "not __fish_seen_subcommand_from $commands" -a rename -d 'Give a list a new name'
complete -c velnor-cli -n "not __fish_seen_subcommand_from $commands" -a lists -d 'Print the lists of the output folder'
complete -c velnor-cli -n "not __fish_seen_subcommand_from $commands" -a export -d 'Write the addresses of a list to stdout'
complete -c velnor-cli -n "not __fish_seen_subcommand_from $commands" -a stats -d 'Print the domains of a list'
complete -c velnor-cli -n "not __fish_seen_subcommand_from $commands" -a options -d 'Print or change the settings'
complete -c velnor-cli -n "not __fish_seen_subcommand_from $commands" -a help -d 'Show the help of a command'

complete -c velnor-cli -n '__fish_seen_subcommand_from help' -a "$commands"
complete -c velnor-cli -n '__fish_seen_subcommand_from scan' -a '(__fish_complete_directories)'
complete -c velnor-cli -n '__fish_seen_subcommand_from scan' -l name -r -d 'Name of the new list'
complete -c velnor-cli -n '__fish_seen_subcommand_from scan' -l recursive -d 'Scan every sub-folder too'
complete -c velnor-cli -n '__fish_seen_subcommand_from scan' -l decode -d 'Look inside archives, documents and mail'
complete -c velnor-cli -n '__fish_seen_subcommand_from scan' -l report -r -F -d 'Write where each address was found'
complete -c velnor-cli -n '__fish_seen_subcommand_from scan' -l files-from -r -F -d 'Scan the files named in FILE (- for stdin)'
complete -c velnor-cli -n '__fish_seen_subcommand_from scan' -l null -d 'The names in the file list end with a zero byte'
complete -c velnor-cli -n '__fish_seen_subcommand_from scan mailing merge delete rename options lists stats' -l json -d 'Print the summary as JSON'
complete -c velnor-cli -n '__fish_seen_subcommand_from mailing merge delete rename export stats' -a '(__velnor_cli_lists)'
complete -c velnor-cli -n '__fish_seen_subcommand_from mailing' -l exclude -x -a '(__velnor_cli_lists)' -d 'A list whose addresses are left out'
complete -c velnor-cli -n '__fish_seen_subcommand_from mailing' -l overwrite -d 'Replace mailing-list files that exist'
complete -c velnor-cli -n '__fish_seen_subcommand_from mailing' -l renumber -d 'Write to the next free number'
complete -c velnor-cli -n '__fish_seen_subcommand_from merge' -l name -r -d 'Name of the new list'
complete -c velnor-cli -n '__fish_seen_subcommand_from delete' -l yes -d 'Answer Yes to every confirmation'
complete -c velnor-cli -n '__fish_seen_subcommand_from export' -l format -x -a 'lines csv json' -d 'Output format'
complete -c velnor-cli -n '__fish_seen_subcommand_from stats' -l top -x -d 'Domains named by the numbers'
complete -c velnor-cli -n '__fish_seen_subcommand_from options' -l scan-folder -r -a '(__fish_complete_directories)' -d 'Folder to scan'
complete -c velnor-cli -n '__fish_seen_subcommand_from options' -l output-folder -r -a '(__fish_complete_directories)' -d 'Save files to folder'
complete -c velnor-cli -n '__fish_seen_subcommand_from options' -l mailing-list-name -r -d 'Name for mailing lists'
complete -c velnor-cli -n '__fish_seen_subcommand_from options' -l max-per-list -r -d 'Addresses in each mailing list'
complete -c velnor-cli -n '__fish_seen_subcommand_from options' -l separator -r -d 'Character after each address'
complete -c velnor-cli -n '__fish_seen_subcommand_from options' -l max-length -r -d 'Longest address accepted'
complete -c velnor-cli -n '__fish_seen_subcommand_from options' -l capitals -d 'Write addresses in capitals'
complete -c velnor-cli -n '__fish_seen_subcommand_from options' -l no-capitals -d 'Write addresses in lower case'
complete -c velnor-cli -n '__fish_seen_subcommand_from options' -l create-folder -d 'Create the output folder when missing'
