#!/usr/bin/env bash
# skvset for a person who reads the terminal through a screen reader or a braille line, or who
# has not read the manual: the cursor on the focused control at every step, the key line, the
# help box, and the terminal's own size. Each run has its own tmux server and driver state.
#
# usage: access_test.sh PHASE SKVSET SKVREAD
#   80x24            Tab through every page, PgDn between them: at each step the cursor stands
#                    in the reverse-video control; Space opens a list; F1 opens and closes the
#                    help; the key line names the keys; Esc then saves nothing
#   70x22            the same on the smallest terminal, where no row is left for a key line and
#                    the caption row names F1
#   environment-size COLUMNS and LINES in the environment do not change the size drawn for
set -u

# shellcheck source=lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"
tmux_usage 3 "PHASE SKVSET SKVREAD" "$@"
phase=$1
tmux_setup "access $phase" "$2" "$3"

key_line="F1 ﾍﾙﾌﾟ"

# A key, then the screen once skvset has read it and drawn what follows.
press() {
  local pid before
  pid=$(tmux_skvset_pid)
  before=$(tmux_bytes_read "$pid")
  keys "$1"
  tmux_wait_read "$pid" $((before + 1))
  tmux_wait_still
}

expect_cursor_on_focus() { tmux_wait "the cursor in the focused control: $1" _tmux_cursor_on_focus; }

# Tab through the current page until the cursor comes back to where it started.
walk_page() {
  local title=$1 first n
  expect_cursor_on_focus "$title, as it shows"
  first=$tmux_cursor
  for ((n = 1; n <= 30; n++)); do
    press Tab
    expect_cursor_on_focus "$title, after Tab $n"
    [ "$tmux_cursor" != "$first" ] || return 0
  done
  tmux_fail "Tab on $title never came back to the first control ($first)"
}

# Space on the focused list of the page: it opens, the cursor on its chosen entry below the
# field; Esc closes only the list.
open_list() {
  local field
  expect_cursor_on_focus "the first list"
  field=$tmux_cursor
  press Space
  tmux_expect "the list open" "has:┌" "has:│>"
  expect_cursor_on_focus "the open list"
  [ "${tmux_cursor#*,}" -gt "${field#*,}" ] || tmux_fail "the cursor ($tmux_cursor) is not on the open list below its field ($field)"
  [ -z "$with_key_line" ] || tmux_expect "the key line of an open list" "last:Enter/Esc/Space 閉じる"
  press Escape
  tmux_expect "the list closed, the sheet still there" "lacks:│>" "row:1:スキャナ設定ツール"
  expect_cursor_on_focus "the list closed"
  [ "$tmux_cursor" = "$field" ] || tmux_fail "the cursor is at $tmux_cursor, not back on the list at $field"
}

# F1 over the page; Down scrolls where the box does not fit; F1 closes it and the page is back.
help_box() {
  local page
  page=$(tmux_screen)
  press F1
  tmux_expect "the help box" "has:ｷｰの使い方" "has:Tab, Shift-Tab"
  if [ -n "$with_key_line" ]; then
    tmux_expect "the key line of the help box" "last:F1/Esc/Enter 閉じる"
  else
    local n
    for ((n = 0; n < 20; n++)); do
      press Down
    done
    tmux_expect "the help box scrolled to its end" "has:ｷｰの使い方" "lacks:Tab, Shift-Tab" \
      "has:Ctrl-Z"
  fi
  press F1
  tmux_expect "the help box closed" "lacks:ｷｰの使い方"
  [ "$(tmux_screen)" = "$page" ] || tmux_fail "the screen is not as it was before the help box"
}

phase_walk() {
  local cols=$1 rows=$2 page title
  tmux_start
  tmux_expect "the sheet" "row:1:スキャナ設定ツール" "tab:読取ｺｰﾄﾞ"
  if [ "$cols" != 80 ]; then
    tmx resize-window -t "$tmux_pane" -x "$cols" -y "$rows" 2>>"$tmux_scratch/tmux.err" ||
      tmux_fail "tmux cannot resize the window to ${cols}x$rows"
    tmux_wait_format "the pane at ${cols}x$rows" '#{pane_width}x#{pane_height}' "${cols}x$rows"
  fi
  tmux_wait_still
  with_key_line=""
  if [ "$rows" -gt 22 ]; then
    with_key_line=1
    tmux_expect "the key line on the bottom row" "row:$rows:Tab 移動" "row:$rows:$key_line"
  else
    tmux_expect "no key line, F1 on the caption row" "row:1:$key_line" "lacks:Tab 移動"
  fi
  for ((page = 0; page < 8; page++)); do
    title=$(tmux_current_tab "$tmux_last")
    step "page $page: $title"
    [ "$title" != "ｽｷｬﾅ動作" ] || open_list
    [ "$page" -ne 0 ] || help_box
    walk_page "$title"
    press NPage
    tmux_wait "the page after '$title'" _tmux_tab_moved "$title"
    tmux_wait_still
  done
  tmux_expect "PgDn on the last page: round to the first" "tab:読取ｺｰﾄﾞ"
  tmux_close_and_end
  [ ! -e "$tmux_home/settings.ini" ] || tmux_fail "settings.ini was written: $(cat "$tmux_home/settings.ini")"
  tmux_check_state
}

phase_environment_size() {
  tmux_skvset_env=(COLUMNS=500 LINES=100)
  tmux_start
  tmux_expect "the sheet drawn for the 80x24 terminal" "row:1:スキャナ設定ツール" "row:1:[OK] [×]" \
    "tab:読取ｺｰﾄﾞ" "row:24:$key_line"
  tmux_close_and_end
}

case $phase in
  80x24) phase_walk 80 24 ;;
  70x22) phase_walk 70 22 ;;
  environment-size) phase_environment_size ;;
  *)
    tmux_log "no phase '$phase'"
    exit 2
    ;;
esac
tmux_log "PASS"
