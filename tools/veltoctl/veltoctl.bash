# bash completion for veltoctl                             -*- shell-script -*-

# Network names come from `veltoctl --json networks list`, never with keys.
_veltoctl_networks()
{
    "${words[0]}" --json networks list 2>/dev/null | grep -o '"name":"[^"]*"' | sed 's/^"name":"//; s/"$//'
}

# One name a line, spaces kept.
_veltoctl_names()
{
    local IFS=$'\n'
    COMPREPLY=($(compgen -W "$(_veltoctl_networks)" -- "$cur"))
    COMPREPLY=("${COMPREPLY[@]// /\\ }")
}

_veltoctl()
{
    local cur prev words cword
    _init_completion || return

    local i command="" sub="" nargs=0
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            -*) ;;
            *)
                if [[ -z $command ]]; then
                    command=${words[i]}
                elif [[ $command == networks && -z $sub ]]; then
                    sub=${words[i]}
                else
                    ((nargs++))
                fi
                ;;
        esac
    done

    local keyopts="--key --text --passphrase --index --adhoc --channel"
    case $prev in
        --key | --text | --passphrase | --wait | --interval | --name)
            return
            ;;
        --index)
            COMPREPLY=($(compgen -W "0 1 2 3" -- "$cur"))
            return
            ;;
        --channel)
            COMPREPLY=($(compgen -W "$(seq 1 14)" -- "$cur"))
            return
            ;;
    esac

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "status scan join networks set watch --json --help --version" -- "$cur"))
        return
    fi

    local words_now="--json --help"
    case $command in
        scan) words_now+=" --wait" ;;
        watch) words_now+=" --interval" ;;
        join)
            if ((nargs == 0)) && [[ $cur != -* ]]; then
                _veltoctl_names
                return
            fi
            words_now+=" $keyopts --wait"
            ;;
        set)
            if ((nargs == 0)); then
                words_now+=" radio power-save auth mdc"
            elif ((nargs == 1)); then
                case ${words[cword - 1]} in
                    radio) words_now="on off" ;;
                    power-save) words_now="cam max fast" ;;
                    auth) words_now="open shared auto" ;;
                    mdc) words_now="none strict flex" ;;
                esac
            fi
            ;;
        networks)
            if [[ -z $sub ]]; then
                words_now+=" list show add edit remove move"
            else
                case $sub in
                    show) words_now+=" --show-key" ;;
                    add) words_now+=" $keyopts" ;;
                    edit) words_now+=" $keyopts --name --no-wep --no-index --infrastructure" ;;
                esac
                if [[ $sub != list && $sub != add && $nargs -eq 0 && $cur != -* ]]; then
                    _veltoctl_names
                    return
                fi
            fi
            ;;
    esac
    COMPREPLY=($(compgen -W "$words_now" -- "$cur"))
} &&
    complete -F _veltoctl veltoctl

# ex: filetype=sh
