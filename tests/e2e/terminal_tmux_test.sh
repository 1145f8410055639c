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
tmux_wait_text "the sheet's title" "スキャナ設定ツール"
tmux_wait_text "the first tab" "読取ｺｰﾄﾞ"
tmux_wait_tab "読取ｺｰﾄﾞ"
[[ "$(tmux_row "$tmux_last" 1)" == *"スキャナ設定ツール"* ]] ||
  tmux_fail "the title is not on the first row"
[[ "$tmux_last" == *"[x] Code39"* ]] || tmux_fail "Code39 is not shown ticked at start"

# While skvset runs, the pane is on the alternate screen with mouse reports on.
modes=$(tmx display -p -t skv '#{alternate_on} #{mouse_sgr_flag}')
[ "$modes" = "1 1" ] ||
  tmux_fail "while running: alternate screen and SGR mouse reports should be on, got '$modes'"

step "Space on the focused first check box"
tmx send-keys -t skv Space
tmux_wait_text "Code39 unticked" "[ ] Code39"
[[ "$tmux_last" == *"[x] NW-7"* ]] || tmux_fail "Space changed more than the focused box"
# Nothing but Code39 changed on the page.
ticked=$(printf '%s\n' "$tmux_last" | grep -o '\[x\]' | wc -l)
unticked=$(printf '%s\n' "$tmux_last" | grep -o '\[ \]' | wc -l)
if [ "$unticked" -ne 1 ] || [ "$ticked" -lt 1 ]; then
  tmux_fail "after one Space: $unticked boxes unticked and $ticked ticked, expected exactly one unticked"
fi

step "PgDn to the next page"
tmx send-keys -t skv NPage
tmux_wait_tab "ｺｰﾄﾞｵﾌﾟｼｮﾝ"
tabs=$(tmux_row "$tmux_last" 2)
[[ "$tabs" != *"[読取ｺｰﾄﾞ]"* ]] || tmux_fail "the first tab is still marked current: $tabs"
[[ "$tmux_last" != *"Code39"* ]] || tmux_fail "the first page is still drawn after PgDn"

step "Enter: the sheet's OK"
tmx send-keys -t skv Enter
tmux_wait_text "the save question" "ini ファイルを保存しますか？"
[[ "$tmux_last" == *"[はい]"*"[いいえ]"* ]] || tmux_fail "the question has no Yes and No buttons"

step "y: save"
tmx send-keys -t skv y
tmux_wait_ended
[ "$tmux_status" = 0 ] || tmux_fail "skvset ended with status $tmux_status"

# The terminal as skvset left it: main screen, cursor shown, no mouse reports, normal keypad.
modes=$(tmx display -p -t skv \
  'alternate=#{alternate_on} cursor=#{cursor_flag} mouse=#{mouse_any_flag}#{mouse_standard_flag}#{mouse_button_flag}#{mouse_sgr_flag} keypad=#{keypad_cursor_flag}#{keypad_flag}')
[ "$modes" = "alternate=0 cursor=1 mouse=0000 keypad=00" ] ||
  tmux_fail "the terminal was not given back: $modes (wanted alternate=0 cursor=1 mouse=0000 keypad=00)"
tmux_wait_text "the shell's line after skvset" "skvset ended with status 0"
[[ "$tmux_last" != *"スキャナ設定ツール"* ]] || tmux_fail "the sheet is still on the screen after exit"
cmp -s "$tmux_scratch/stty.before" "$tmux_scratch/stty.after" || {
  diff "$tmux_scratch/stty.before-all" "$tmux_scratch/stty.after-all" >&2
  tmux_fail "the terminal's line settings differ from before skvset"
}
for flag in icanon echo icrnl opost isig; do
  tr ' ;' '\n\n' <"$tmux_scratch/stty.after-all" | grep -qx -- "$flag" ||
    tmux_fail "the terminal is left without '$flag' (stty -a: $(tr '\n' ' ' <"$tmux_scratch/stty.after-all"))"
done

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
