#!/bin/sh
# Every flag that `ornivex --help` prints is described in the man page (flags come from the option table,
# the man page is written by hand).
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
exit $status
