#!/usr/bin/env bash
# The README's screens: each page of the sheet, the calibration dialog and the save question as
# the terminal shows them at 80x24, taken from a private tmux server, must be what the README
# shows between its capture markers. With SKV_UPDATE_README=1 they are written there instead.
#
# usage: readme_captures.sh README.md SKVSET SKVREAD
set -u

# shellcheck source=lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"
tmux_usage 3 "README.md SKVSET SKVREAD" "$@"
out=$1
tmux_setup readme_captures "$2" "$3"

# A capture as a fenced block, blank rows at the end dropped.
block() {
  printf '```text\n'
  printf '%s\n' "$1" | sed -e ':a' -e '/^\n*$/{$d;N;ba' -e '}'
  printf '```\n'
}

tmux_start
tmux_wait_text "the sheet's title" "スキャナ設定ツール"
tmux_wait_text "the first tab" "読取ｺｰﾄﾞ"
tmux_wait_still

pages=""
count=0
while :; do
  title=$(tmux_current_tab "$tmux_last")
  [ -n "$title" ] || tmux_fail "no current tab on the tab row"
  count=$((count + 1))
  pages+=$'\n'"#### $title"$'\n\n'$(block "$tmux_last")$'\n'
  if [ "$title" = "その他" ]; then
    # Space on the focused calibration button opens the dialog; Esc cancels it.
    keys Space
    tmux_wait_text "the calibration dialog" "ﾄﾘｶﾞｷｰを押すと"
    tmux_wait_still
    pages+=$'\n'"#### The calibration dialog after Space on その他"$'\n\n'$(block "$tmux_last")$'\n'
    keys Escape
    tmux_expect "the calibration dialog closed" "lacks:ﾄﾘｶﾞｷｰを押すと"
    tmux_wait_still
  fi
  [ "$count" -lt 8 ] || break
  keys NPage
  tmux_wait "the page after '$title'" _tmux_tab_moved "$title"
  tmux_wait_still
done

keys Enter
tmux_wait_text "the save question" "ini ファイルを保存しますか？"
tmux_wait_still
question=$tmux_last
keys n
tmux_wait_ended_ok

# The captures stand between the two marker lines of the README.
captures=$pages$'\n#### The save question after Enter\n\n'$(block "$question")
begin='<!-- captures: begin -->'
end='<!-- captures: end -->'
grep -qxF "$begin" "$out" && grep -qxF "$end" "$out" || tmux_fail "$out lacks the capture markers"
CAPTURES=$captures awk -v begin="$begin" -v end="$end" '
  $0 == begin { print; print ENVIRON["CAPTURES"]; skip = 1; next }
  $0 == end { skip = 0 }
  !skip
' "$out" >"$tmux_scratch/readme" || tmux_fail "cannot read $out"
if [ "${SKV_UPDATE_README:-}" = 1 ]; then
  cp -- "$tmux_scratch/readme" "$out" || tmux_fail "cannot write $out"
  tmux_log "wrote $out"
elif ! diff -u -- "$out" "$tmux_scratch/readme" >&2; then
  tmux_fail "the screens differ from $out's (SKV_UPDATE_README=1 writes them there)"
fi
