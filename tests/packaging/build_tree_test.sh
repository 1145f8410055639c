#!/usr/bin/env bash
# The build tree's programs run as the installed ones do: skvset finds its driver by the path
# from its own folder that the installed tree has, with no run path, and nothing through the
# current folder or LD_LIBRARY_PATH, so a library of the same name there is never loaded.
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
# shellcheck source=driver_library.sh
. "${BASH_SOURCE[0]%/*}/driver_library.sh"

expect_own_driver "$build" "the build tree"
finish "the build tree's programs find their driver library as the installed ones do"
