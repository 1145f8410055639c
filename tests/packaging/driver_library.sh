# shellcheck shell=bash
# What finds skvset's driver library in a tree of bin/ and lib/skvset/driver: the path from the
# program's own folder that skvset names, not a run path, LD_LIBRARY_PATH or the current folder.
# Source it after ../support/check.sh.

# expect_own_driver ROOT WHAT [SKVSET]: ROOT/bin/skvset names ROOT's driver library and loads
# it; SKVSET (ROOT/bin/skvset by default) and ROOT/bin/skvread start with libraries that cannot be
# loaded, under the names skvset needs, in LD_LIBRARY_PATH and in the folder they start from.
expect_own_driver() {
  local root=$1 what=$2 skvset=${3:-$1/bin/skvset} program paths needed driver out
  for program in skvset skvread; do
    paths=$(readelf -d "$root/bin/$program" | grep -E '\((RPATH|RUNPATH)\)')
    [ -z "$paths" ] || fail "$what: $program has a run path: $paths"
  done
  needed=$(readelf -d "$root/bin/skvset" | sed -n 's/.*(NEEDED).*\[\(.*skvread.*\)\]/\1/p')
  [ "$needed" = '$ORIGIN/../lib/skvset/driver/libskvread.so.2' ] ||
    fail "$what: skvset names its driver \"$needed\""
  driver=$(ldd "$root/bin/skvset" | sed -n 's/^\s*\([^ ]* => \)\{0,1\}\([^ ]*libskvread[^ ]*\) (.*/\2/p')
  [ "$(realpath "$driver")" = "$(realpath "$root/lib/skvset/driver/libskvread.so.2")" ] ||
    fail "$what: skvset loads its driver from \"$driver\""

  local decoys
  decoys=$(mktemp -d "$scratch/decoys.XXXXXX")
  mkdir "$decoys/cwd" "$decoys/env"
  for name in libtinfo.so.6 libskvread.so.2 libstdc++.so.6; do
    : >"$decoys/cwd/$name"
  done
  : >"$decoys/env/libskvread.so.2"
  for program in "$skvset" "$root/bin/skvread"; do
    out=$(cd "$decoys/cwd" && LD_LIBRARY_PATH=$decoys/env "$program" --version 2>&1) ||
      fail "$what: ${program##*/} beside decoy libraries: $out"
  done
}
