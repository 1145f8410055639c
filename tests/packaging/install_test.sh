#!/usr/bin/env bash
# An installed tree at work: `cmake --install` into a temporary prefix, the prefix moved as a
# whole, and a script session of the installed skvset on the installed libskvread.so. Then the
# platform's library folder made unusable in the ways that must keep eeprom.dll from being
# loaded, skvset reached through a symbolic link elsewhere in the PATH, and at last the README's
# lines that remove the installation.
#
# usage: install_test.sh BUILD_DIR README
set -u
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR README" >&2
  exit 2
fi
build=$1
readme=$2
# shellcheck source=../support/check.sh
. "${BASH_SOURCE[0]%/*}/../support/check.sh"
# shellcheck source=driver_library.sh
. "${BASH_SOURCE[0]%/*}/driver_library.sh"

if ! cmake --install "$build" --prefix "$scratch/first" >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log" >&2
  echo "FAIL: cmake --install" >&2
  exit 1
fi
mkdir "$scratch/elsewhere"
mv "$scratch/first" "$scratch/elsewhere/moved"
prefix=$scratch/elsewhere/moved
skvset=$prefix/bin/skvset
folder=$prefix/lib/skvset/platform

for file in bin/skvset bin/skvread lib/skvset/driver/libskvread.so.2 lib/skvset/platform/eeprom.dll \
  share/man/man1/skvset.1.gz share/man/man1/skvread.1.gz share/doc/skvset/copyright; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done
expect_own_driver "$prefix" "the moved tree"

# `--version` names the folder in use and whether eeprom.dll is used from it.
expect_version() {
  local program=$1 usable=$2 what=$3 out
  out=$("$program" --version) || fail "$what: --version ended with status $?"
  grep -qx "platform library folder: $folder" <<<"$out" ||
    fail "$what: not the folder inside the moved prefix: $out"
  if [ "$usable" = yes ]; then
    grep -qx 'eeprom.dll: found' <<<"$out" || fail "$what: eeprom.dll is not used: $out"
  else
    grep -q '^eeprom.dll: not used: ' <<<"$out" || fail "$what: eeprom.dll is used: $out"
  fi
}
expect_version "$skvset" yes "the moved tree"

# The process start's options: the two it knows, and anything else refused with status 2.
while read -r program status stream text args; do
  out=$("$prefix/bin/$program" $args 2>"$scratch/err")
  got=$?
  [ "$stream" = err ] && out=$(cat "$scratch/err")
  [ $got -eq "$status" ] || fail "$program $args: status $got, not $status"
  grep -q -- "$text" <<<"$out" || fail "$program $args: no \"$text\" in: $out"
done <<'CASES'
skvset 0 out usage: --help
skvset 0 out F1 --help
skvset 2 err unknown --bogus
skvset 2 err unknown --version --help
skvset 2 err unknown show
skvread 0 out usage: --help
skvread 0 out 2. --version
skvread 2 err unknown --bogus
CASES

# A short session: Code39 off, OK, save. It must reach the installed driver's settings.ini.
state=$scratch/state
runtime=$scratch/runtime
mkdir -m 700 "$state" "$runtime"
session=$(printf 'click 1013\nok\nanswer yes\n' |
  SKVREAD_HOME=$state XDG_RUNTIME_DIR=$runtime SKV_FRONTEND=script "$skvset" 2>"$scratch/session.err")
status=$?
[ $status -eq 0 ] || fail "the session ended with status $status: $(cat "$scratch/session.err")"
grep -q 'text="ini ファイルを保存しますか？"' <<<"$session" || fail "no save question: $session"
grep -qx 'enabledSymbologies = 0x0001FFFE' "$state/settings.ini" 2>/dev/null ||
  fail "settings.ini was not written with Code39 off"
SKVREAD_HOME=$state "$prefix/bin/skvread" check >/dev/null || fail "the installed skvread finds fault"

# A folder that is missing, or that others could have written to, is never loaded from; a
# library without the function the その他 page reads it with is not used.
cases=("group-writable:chmod g+w" "others-writable:chmod o+w" "not-a-folder:swap-file"
  "missing:remove" "file-others-writable:chmod-file o+w" "without-its-read-function:swap-library")
if [ "$(id -u)" -eq 0 ]; then
  cases+=("owned-by-another-user:chown 4242")
fi
for entry in "${cases[@]}"; do
  name=${entry%%:*}
  action=${entry#*:}
  cp -a "$folder" "$scratch/saved"
  case $action in
    chmod-file*) chmod "${action#chmod-file }" "$folder/eeprom.dll" ;;
    chmod*) chmod "${action#chmod }" "$folder" ;;
    chown*) chown "${action#chown }" "$folder" ;;
    remove) rm -rf "$folder" ;;
    swap-file) rm -rf "$folder" && cp "$scratch/saved/eeprom.dll" "$folder" ;;
    swap-library) cp "$build/tests/pages/eeprom_without_read/eeprom.dll" "$folder/eeprom.dll" ;;
  esac
  expect_version "$skvset" no "$name"
  rm -rf "$folder"
  mv "$scratch/saved" "$folder"
done
expect_version "$skvset" yes "the folder put back"

# Through a symbolic link in another folder of the PATH, from another current folder.
mkdir "$scratch/path" "$scratch/cwd"
ln -s "$skvset" "$scratch/path/skvset"
cd "$scratch/cwd" || exit 1
PATH=$scratch/path:$PATH expect_version skvset yes "a symbolic link"
PATH=$scratch/path:$PATH expect_own_driver "$prefix" "a symbolic link" skvset
cd - >/dev/null || exit 1

# The README's removal: the indented lines after "To remove it from the prefix", run on this one.
awk '/^To remove it from the prefix/ { found = 1; next }
     found && /^    / { print substr($0, 5); next } found && NF { exit }' "$readme" |
  sed "s|^prefix=.*|prefix='$prefix'|" >"$scratch/remove.sh"
grep -q '^prefix=' "$scratch/remove.sh" || fail "the README shows no removal for a prefix"
bash -e "$scratch/remove.sh" || fail "the README's removal failed"
left=$(find "$prefix" ! -type d)
[ -z "$left" ] || fail "the README's removal leaves: $left"

finish "installed, moved, run and removed from $prefix"
