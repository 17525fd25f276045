#!/bin/sh
# The shell completions keep up with the command line: every flag that `ornivex --help` prints, long and
# short, is in the bash and the zsh completion (both are written by hand). With bash-completion installed,
# bash completes them for real: the flags after "-", folders after -d and --folder=, files after
# --download. With zsh installed, its completion is read for mistakes.
#   completion_test.sh <ornivex> <bash completion> <zsh completion>
set -eu
program=$1 bash_file=$2 zsh_file=$3
help=$("$program" --help)
long=$(printf '%s\n' "$help" | grep -o -- '--[a-z][a-z-]*' | sort -u)
short=$(printf '%s\n' "$help" | grep -oE -- '^  -[a-zA-Z],' | cut -c3-4 | sort -u)
[ -n "$long" ] && [ -n "$short" ] || { echo "no flags in --help"; exit 1; }
status=0

# bash: the flags offered are the words of its "opts"; zsh: each flag is a spec of _arguments.
offered=$(sed -n "/local opts='/,/'\$/p" "$bash_file" | tr -s " '=\n" '\n')
for flag in $long $short; do
    printf '%s\n' "$offered" | grep -qx -- "$flag" || { echo "not in the bash completion: $flag"; status=1; }
done
for flag in $long; do
    grep -qE -- "[{(,*)' ]$flag[=[,}]" "$zsh_file" || { echo "not in the zsh completion: $flag"; status=1; }
done
for flag in $short; do
    grep -qE -- "\{$flag[+,]" "$zsh_file" || { echo "not in the zsh completion: $flag"; status=1; }
done

if [ -f /usr/share/bash-completion/bash_completion ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/ornivex-completion.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    mkdir "$work/folder" && : >"$work/file"
    # Completes the line as bash would at its end: one completion a line.
    complete_line() {
        (cd "$work" && bash -c '
            . /usr/share/bash-completion/bash_completion
            . "$1"
            COMP_LINE=$2 COMP_POINT=${#2}
            read -ra COMP_WORDS <<<"$2"
            case $2 in *" ") COMP_WORDS+=("") ;; esac
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
            _ornivex ornivex "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
            printf "%s\n" "${COMPREPLY[@]}"' complete "$bash_file" "$1")
    }
    got=$(complete_line "ornivex -")
    for flag in $long $short; do
        printf '%s\n' "$got" | grep -qx -- "$flag" || { echo "bash does not complete $flag"; status=1; }
    done
    check() {
        got=$(complete_line "$1" | grep -v '^$' | sort | tr '\n' ' ')
        [ "$got" = "$2" ] || { echo "bash completes \"$1\" to \"$got\", not \"$2\""; status=1; }
    }
    check "ornivex --fol" "--folder "
    check "ornivex -d " "folder "
    check "ornivex --download l -d " "folder "
    check "ornivex --folder=" "folder "
    check "ornivex --download " "file folder "
    check "ornivex --checksums " "file folder "
    check "ornivex -j " ""
else
    echo "bash-completion is missing: bash's completing skipped"
fi
if command -v zsh >/dev/null 2>&1; then
    zsh -n "$zsh_file" || { echo "zsh cannot read its completion"; status=1; }
else
    echo "zsh is missing: its completion's syntax unchecked"
fi
exit $status
