#!/usr/bin/env bash
# The Debian package of this build: made by CPack, its files and dependencies as the README
# lists them, its version the project's, lintian without an error or a warning, and the
# unpacked skvset at work from wherever it was unpacked.
#
# usage: package_test.sh BUILD_DIR README VERSION
set -u
if [ $# -ne 3 ]; then
  echo "usage: $0 BUILD_DIR README VERSION" >&2
  exit 2
fi
build=$1
readme=$2
version=$3
# shellcheck source=../support/check.sh
. "${BASH_SOURCE[0]%/*}/../support/check.sh"
# shellcheck source=driver_library.sh
. "${BASH_SOURCE[0]%/*}/driver_library.sh"

if ! (cd "$build" && cpack -G DEB -B "$scratch/out") >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  echo "FAIL: cpack -G DEB" >&2
  exit 1
fi
deb=$scratch/out/skvset_${version}_$(dpkg --print-architecture).deb
if [ ! -f "$deb" ]; then
  echo "FAIL: no $deb; cpack made: $(ls "$scratch/out")" >&2
  exit 1
fi

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = skvset ] || fail "package name \"$(field Package)\""
[ "$(field Version)" = "$version" ] || fail "version \"$(field Version)\", not $version"

# The README's "Installing from the package" lists the files (indented /usr/ lines) and the
# packages it depends on (an indented "Depends:" line).
sed -n 's|^    \(/usr/[^ ]*\)$|\1|p' "$readme" | sort >"$scratch/readme-files"
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print substr($6, 2) }' | sort >"$scratch/files"
[ -s "$scratch/readme-files" ] || fail "the README lists no files of the package"
diff -u "$scratch/readme-files" "$scratch/files" >&2 || fail "the files differ from the README's"

names() { tr ',' '\n' | sed 's/(.*)//; s/^ *//; s/ *$//' | grep -v '^$' | sort; }
sed -n 's/^    Depends: //p' "$readme" | names >"$scratch/readme-depends"
field Depends | names >"$scratch/depends"
[ -s "$scratch/readme-depends" ] || fail "the README names no dependencies"
diff -u "$scratch/readme-depends" "$scratch/depends" >&2 || fail "the dependencies differ from the README's"
grep -q '(>= ' <<<"$(field Depends)" || fail "the dependencies carry no versions: $(field Depends)"

# lintian's own exit status: an error or a warning fails.
if ! lintian --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1; then
  cat "$scratch/lintian.log" >&2
  fail "lintian"
fi

# Unpacked anywhere, the package's skvset uses its own library folder.
dpkg-deb -x "$deb" "$scratch/root"
out=$("$scratch/root/usr/bin/skvset" --version) || fail "the unpacked skvset --version failed"
grep -qx "skvset $version" <<<"$out" || fail "the unpacked skvset says: $out"
grep -qx "platform library folder: $scratch/root/usr/lib/skvset/platform" <<<"$out" ||
  fail "the unpacked skvset uses another folder: $out"
grep -qx 'eeprom.dll: found' <<<"$out" || fail "the unpacked skvset finds no eeprom.dll: $out"
expect_own_driver "$scratch/root/usr" "the unpacked package"
changelog=$(gzip -dc "$scratch/root/usr/share/doc/skvset/changelog.gz" | head -n 1)
[[ $changelog == "skvset ($version) "* ]] || fail "the changelog's last entry is \"$changelog\""
out=$("$scratch/root/usr/bin/skvread" --version) || fail "the unpacked skvread --version failed"
grep -qx "skvread $version" <<<"$out" || fail "the unpacked skvread says: $out"

finish "$(basename "$deb"), $(stat -c %s "$deb") bytes, Depends: $(field Depends)"
