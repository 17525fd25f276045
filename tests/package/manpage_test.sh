#!/bin/sh
# Every flag that `ornivex --help` prints, long and short, is described in the man page (flags come from
# the option table, the man page is written by hand).
#   manpage_test.sh <ornivex> <ornivex.1.in>
set -eu
program=$1 page=$2
flags=$("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$flags" ] || { echo "no flags in --help"; exit 1; }
status=0
for flag in $flags; do
    # roff writes a hyphen as "\-".
    roff=$(printf '%s' "$flag" | sed 's/-/\\-/g')
    grep -qF -- "$roff" "$page" || { echo "not in the man page: $flag"; status=1; }
done
# The short forms, as "-d, --folder" in the help and "\fB\-d\fR" in the page.
for letter in $("$program" --help | grep -oE -- '^  -[a-zA-Z],' | cut -c4); do
    grep -qF -- "\\fB\\-$letter\\fR" "$page" || { echo "not in the man page: -$letter"; status=1; }
done
exit $status
