#!/usr/bin/env bash
# Writes the README section on the terminal front-end: the keys, and each page of the sheet and the
# save question as the terminal shows them at 80x24, taken from a private tmux server.
#
# usage: readme_captures.sh SKVSET SKVREAD OUT.md
set -u

# shellcheck source=lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"
tmux_usage 3 "SKVSET SKVREAD OUT.md" "$@"
out=$3
tmux_setup readme_captures "$1" "$2"

# Waits until two captures a little apart are the same, so that a redraw is not caught halfway.
tmux_wait_still() {
  local end=$((SECONDS + tmux_deadline)) before
  before=$(tmux_screen)
  while :; do
    sleep 0.3
    tmux_last=$(tmux_screen)
    if [ "$tmux_last" = "$before" ]; then
      return 0
    fi
    [ "$SECONDS" -lt "$end" ] || tmux_fail "the screen does not settle"
    before=$tmux_last
  done
}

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

{
  cat <<'TEXT'
## Using skvset in a terminal

When standard input and output are a terminal, `skvset` runs full screen in it (`SKV_FRONTEND=terminal`
chooses this front-end explicitly, `SKV_FRONTEND=script` the line protocol for automation). The
terminal must be at least 70 columns by 22 rows and use UTF-8; a smaller terminal shows
"画面を 70x22 以上に広げてください" until it is enlarged, and a resize redraws the screen. The top row
holds the sheet's title with its `[OK]` and `[×]` buttons, the second row the page tabs with the
current one in brackets, and below them the current page; the control with the focus is shown in
reverse video. Message boxes and the calibration dialog open as framed boxes over the dimmed sheet.
On every way out, Ctrl-C and a crash included, the terminal is given back as it was. The settings
are written only after `[OK]` (Enter) and a Yes to "ini ファイルを保存しますか？".

| Key | What it does |
|---|---|
| Tab, Shift-Tab | focus the next or previous control that can take the focus (wraps around) |
| Space | tick or clear the focused check box, push the focused button |
| Up, Down | previous or next entry of the focused list; on a number field with arrows, Up raises and Down lowers the number |
| printable keys, Backspace | type into or delete from the end of the focused text field |
| PgUp, PgDn | previous or next page of the sheet |
| Enter | the sheet's `[OK]`; in a dialog its OK; in a message box the first button (`[はい]` or `[OK]`) |
| Esc | the sheet's `[×]`; in a dialog its Cancel; in a message box `[いいえ]` or `[OK]` |
| y, n | `[はい]` (Yes), `[いいえ]` (No) in a question box |
| F5, F6, F7, F8 | the handheld's trigger keys 229, 230, 233 and 234 (pressed and released) |
| mouse click (left button) | whatever is under the pointer: ticks a check box, pushes a button, changes to a page's tab, steps a number with its `▲` `▼` arrows, `[OK]` and `[×]` of the sheet, `[×]` of a dialog, the buttons of a message box |
| mouse click on a list | opens the list below (or above) the field; Up and Down move the selection in it, a click on an entry chooses that entry, and Enter, Esc, Space or a click elsewhere closes it |
| Ctrl-C | ends the program at once, saving nothing |

### The screens at 80×24

Taken from a terminal of 80 columns by 24 rows with `tests/e2e/tmux/readme_captures.sh`, paging
through the sheet with PgDn (opening and cancelling the calibration dialog on その他) and then
pressing Enter.
TEXT
  printf '%s' "$pages"
  printf '\n#### The save question after Enter\n\n'
  block "$question"
} >"$out" || tmux_fail "cannot write $out"
tmux_log "wrote $out"
