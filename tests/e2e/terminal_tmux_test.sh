#!/usr/bin/env bash
# skvset in a real terminal: a private tmux server runs it in an 80x24 pane with a fresh driver
# state; the test presses keys as a user would, then checks the saved settings and that the
# terminal was given back as it was.
#
# usage: terminal_tmux_test.sh SKVSET SKVREAD
set -u

if [ $# -ne 2 ]; then
  echo "usage: $0 SKVSET SKVREAD" >&2
  exit 2
fi
# shellcheck source=tmux/lib.sh
here=${BASH_SOURCE[0]%/*}
[ "$here" != "${BASH_SOURCE[0]}" ] || here=.
. "$here/tmux/lib.sh"
tmux_setup terminal_tmux "$1" "$2"

step() { tmux_log "$*"; }

# A fresh state has no settings file: the program starts from the driver's defaults.
[ ! -e "$tmux_home/settings.ini" ] || tmux_fail "the driver state is not fresh"

tmux_start
step "waiting for the sheet"
tmux_expect "the sheet with Code39 ticked" "row:1:スキャナ設定ツール" "tab:読取ｺｰﾄﾞ" \
  "has:[x] Code39" "has:[x] NW-7"

# While skvset runs, the pane is on the alternate screen with mouse reports on.
tmux_wait_format "while running: alternate screen and SGR mouse reports" \
  'alternate=#{alternate_on} sgr=#{mouse_sgr_flag}' "alternate=1 sgr=1"

step "Space on the focused first check box"
tmx send-keys -t "$tmux_pane" Space
# Nothing but Code39 changed on the page: one box unticked, NW-7 still ticked.
tmux_expect "Code39 unticked, and only that box" "has:[ ] Code39" "has:[x] NW-7" "count:[ ]:1"

step "PgDn to the next page"
tmx send-keys -t "$tmux_pane" NPage
tmux_expect "the next page in place of the first" "tab:ｺｰﾄﾞｵﾌﾟｼｮﾝ" "lacks:[読取ｺｰﾄﾞ]" \
  "lacks:Code39"

step "Enter: the sheet's OK"
tmx send-keys -t "$tmux_pane" Enter
tmux_expect "the save question with Yes and No" "has:ini ファイルを保存しますか？" \
  "has:[はい]" "has:[いいえ]"

step "y: save"
tmx send-keys -t "$tmux_pane" y
tmux_wait_ended
[ "$tmux_status" = 0 ] || tmux_fail "skvset ended with status $tmux_status"
tmux_check_restored

step "checking the saved settings"
settings=$(tmux_skvread show settings) || tmux_fail "skvread show settings failed"
line=$(printf '%s\n' "$settings" | grep '^enabledSymbologies = ')
[ "$line" = "enabledSymbologies = 0x0001FFFE" ] ||
  tmux_fail "settings.ini has '$line', wanted 'enabledSymbologies = 0x0001FFFE'"
running=$(tmux_skvread show running) || tmux_fail "skvread show running failed"
line=$(printf '%s\n' "$running" | grep '^enabledSymbologies = ')
[ "$line" = "enabledSymbologies = 0x0001FFFE" ] ||
  tmux_fail "the running driver has '$line', wanted 'enabledSymbologies = 0x0001FFFE'"
tmux_skvread check >/dev/null || tmux_fail "skvread check finds fault with the driver state"
[ "$(stat -c %a "$tmux_home")" = 700 ] || tmux_fail "the driver state folder is not 0700"

tmux_log "PASS"
