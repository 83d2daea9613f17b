# bash completion for velnotra.  Commands and options are read from the
# tool's own help, so they are always those of the installed version; every
# other word completes as a file name.

# The commands and the options that "velnotra WORDS... --help" lists.
_velnotra_help_commands() {
    "$1" "${@:2}" --help 2>/dev/null | sed -n 's/^  \([a-z][a-z0-9-]*\)  \+[A-Z].*/\1/p'
}
_velnotra_help_options() {
    "$1" "${@:2}" --help 2>/dev/null | sed -n 's/^  \(-[^ ]*\).*/\1/p' | tr ',' '\n'
}

_velnotra() {
    local program=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]}
    local path=() word i commands
    # The command path typed so far: words naming a command of the one before.
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        [[ $word == -* ]] && continue
        commands=$(_velnotra_help_commands "$program" "${path[@]}")
        if [[ $'\n'$commands$'\n' == *$'\n'$word$'\n'* && $word != help ]]; then
            path+=("$word")
        elif [[ $word == help && ${#path[@]} -eq 0 ]]; then
            path=(help)
        else
            break
        fi
    done
    if [[ ${path[0]} == help ]]; then
        # "velnotra help CMD": command names only.
        COMPREPLY=($(compgen -W "$(_velnotra_help_commands "$program" "${path[@]:1}")" -- "$cur"))
        return
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_velnotra_help_options "$program" "${path[@]}")" -- "$cur"))
        return
    fi
    commands=$(_velnotra_help_commands "$program" "${path[@]}")
    if [[ -n $commands && $i -eq $COMP_CWORD ]]; then
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        return
    fi
    COMPREPLY=($(compgen -f -- "$cur"))
}
complete -o filenames -F _velnotra velnotra
