#!/usr/bin/env bash
# The manual pages: groff and man render them without a single warning, and the terminal.ini
# example in skvread(1) is one that skvread accepts.
#
# usage: man_pages_test.sh DOC_DIR SKVREAD
set -u
if [ $# -ne 2 ]; then
  echo "usage: $0 DOC_DIR SKVREAD" >&2
  exit 2
fi
doc=$1
skvread=$2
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

finish "the manual pages"
