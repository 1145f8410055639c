#!/usr/bin/env bash
# The manual pages: groff and man render them without a single warning, the terminal.ini
# example in skvread(1) is one that skvread accepts, and skvset(1) names the same differences
# from the handheld as the README, in the same order.
#
# usage: man_pages_test.sh DOC_DIR SKVREAD README
set -u
if [ $# -ne 3 ]; then
  echo "usage: $0 DOC_DIR SKVREAD README" >&2
  exit 2
fi
doc=$1
skvread=$2
readme=$3
# shellcheck source=../support/check.sh
. "${BASH_SOURCE[0]%/*}/../support/check.sh"

for page in "$doc/skvset.1" "$doc/skvread.1"; do
  groff -k -ww -man -Tutf8 -z "$page" >"$scratch/groff" 2>&1
  [ -s "$scratch/groff" ] && fail "groff -ww on $page: $(cat "$scratch/groff")"
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null \
    2>"$scratch/man"
  [ -s "$scratch/man" ] && fail "man --warnings on $page: $(cat "$scratch/man")"
done

# The example block after "For example:", with roff's \- turned back into -.
awk '/^For example:/ { found = 1 } found && /^\.EE/ { exit } found && copy { print }
     found && /^\.EX/ { copy = 1 }' "$doc/skvread.1" | sed 's/\\-/-/g' >"$scratch/terminal.ini"
mkdir -m 700 "$scratch/state"
if [ ! -s "$scratch/terminal.ini" ]; then
  fail "skvread(1) has no terminal.ini example"
elif ! SKVREAD_HOME=$scratch/state "$skvread" profile "$scratch/terminal.ini" >/dev/null \
  2>"$scratch/profile"; then
  fail "skvread refuses the example of skvread(1): $(cat "$scratch/profile")"
fi

# The first column of the README's table, and the tags of the man page's list.
awk '/^## Where skvset differs from the handheld/ { found = 1; next } found && /^## / { exit }
     found && /^\| / && !/^\| where / { sub(/^\| /, ""); sub(/ \|.*/, ""); print }' "$readme" \
  >"$scratch/readme-rows"
awk '/^\.SH DIFFERENCES FROM THE HANDHELD/ { found = 1; next } found && /^\.SH / { exit }
     found && tag { sub(/^\.B /, ""); print } { tag = found && /^\.TP/ }' "$doc/skvset.1" \
  >"$scratch/man-rows"
if [ ! -s "$scratch/readme-rows" ]; then
  fail "the README lists no differences from the handheld"
elif ! diff "$scratch/readme-rows" "$scratch/man-rows" >"$scratch/rows"; then
  fail "skvset(1) and the README list other differences from the handheld: $(cat "$scratch/rows")"
fi

finish "the manual pages"
