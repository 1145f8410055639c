#!/usr/bin/env bash
# The keyboard table (tests/support/keyboard_table.h) on the real sheet and controls: for each
# row skvset_keyboard_rows.exe shows the table's sheet on the platform's windows, and the row's
# keys are pressed through the X server (xdotool's XTEST), each once the last has been taken and
# the program has come to rest. The program says where things stand after the row's key and
# whether the row expects that on the real controls. Prints one line per row, "ok" or "FAIL",
# with the difference from the stand-in the row shows.
#   tests/win32/keyboard_table_test.sh BUILD   (BUILD: the Windows build folder, build/win32)
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD" >&2
  exit 2
fi
source "$(dirname "$0")/live_lib.bash"
live_setup keyboard_table "$1"
readonly rows_exe="$live_build/bin/skvset_keyboard_rows.exe"
[ -f "$rows_exe" ] || live_fail "no skvset_keyboard_rows.exe in $live_build/bin"
readonly out="$live_scratch/row.out"

# The row's program has said LINE (its lines end in CR LF), or has ended.
said() { tr -d '\r' <"$out" | grep -qx -- "$1" || [ ! -d "/proc/$live_tool" ]; }

# run_row N KEYS...: row N's sheet, the keys pressed one by one; its status.
run_row() {
  local row=$1 presses=0 releases=0 k
  shift
  : >"$out"
  wine "$rows_exe" run "$row" >"$out" 2>&1 &
  live_tool=$!
  wait_for "row $row to show" said ready
  for k in "$@"; do
    # The release once the press has been taken and the program is at rest, so that it reaches
    # the window that has the focus then (a press that closes a window leaves it to none).
    xdotool keydown "$k"
    # One press for each key of "ctrl+shift+Tab".
    presses=$((presses + $(tr -cd + <<<"$k" | wc -c) + 1))
    wait_for "row $row to take $k down" said "keys $presses $releases"
    xdotool keyup "$k"
    releases=$presses
    wait_for "row $row to take $k up" said "keys $presses $releases"
  done
  wait_for "row $row to end" test ! -d "/proc/$live_tool"
  local status=0
  wait "$live_tool" || status=$?
  live_tool=""
  return "$status"
}

failed=0
rows=0
while IFS=$'\t' read -r row keys name difference; do
  rows=$((rows + 1))
  # shellcheck disable=SC2086  # the keys, one word each
  if run_row "$row" $keys; then
    live_log "ok   $name${difference:+ (a difference: $difference)}"
  else
    failed=$((failed + 1))
    live_log "FAIL $name ($keys)"
    sed 's/^/    /' "$out" | tr -d '\r' >&2
  fi
done < <(wine "$rows_exe" list | tr -d '\r')
[ "$rows" -gt 0 ] || live_fail "skvset_keyboard_rows.exe listed no rows"
[ "$failed" -eq 0 ] || live_fail "$failed of $rows rows otherwise on the real controls"
live_log "passed: $rows rows"
