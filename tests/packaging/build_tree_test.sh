#!/usr/bin/env bash
# The build tree's programs run as the installed ones do: skvset finds its driver through the
# one run path entry the installed tree has, and nothing through the current folder, so a
# library of the same name in the folder it is started from is never loaded.
#
# usage: build_tree_test.sh BUILD_DIR
set -u
if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$(realpath "$1")
# shellcheck source=../support/check.sh
. "${BASH_SOURCE[0]%/*}/../support/check.sh"

for program in skvset skvread; do
  runpath=$(readelf -d "$build/bin/$program" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
  [ -z "$runpath" ] && continue
  case ":$runpath:" in
    *::*) fail "$program's run path \"$runpath\" has an empty entry, the current folder" ;;
  esac
done
runpath=$(readelf -d "$build/bin/skvset" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
[ "$runpath" = '$ORIGIN/../lib/skvset/driver' ] || fail "skvset's run path is \"$runpath\""

# Libraries that cannot be loaded, under the names skvset needs, in the folder it starts from.
mkdir "$scratch/cwd"
for name in libtinfo.so.6 libskvread.so.2 libstdc++.so.6; do
  : >"$scratch/cwd/$name"
done
for program in skvset skvread; do
  out=$(cd "$scratch/cwd" && "$build/bin/$program" --version 2>&1) ||
    fail "$program started from a folder of decoy libraries: $out"
done

finish "the build tree's run path holds what the programs need"
