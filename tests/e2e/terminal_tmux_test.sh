#!/usr/bin/env bash
# skvset in a real terminal: a private tmux server runs it in an 80x24 pane with a fresh driver
# state; the test presses keys as a user would, then checks the saved settings and that the
# terminal was given back as it was.
#
# usage: terminal_tmux_test.sh [PROFILE] SKVSET SKVREAD
#   xterm     (the default) xterm-256color in a UTF-8 locale
#   plain     vt100: no colour, no mouse, no alternate screen, no cursor hiding
#   c-locale  LANG=C with no LC_ALL: the screen is UTF-8 all the same
set -u

# shellcheck source=tmux/lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/tmux/lib.sh"
profile=xterm
if [ $# -eq 3 ]; then
  profile=$1
  shift
fi
tmux_usage 2 "[xterm|plain|c-locale] SKVSET SKVREAD" "$@"
case $profile in
  xterm) name=terminal_tmux ;;
  plain)
    name=terminal_tmux_plain_terminal
    tmux_term=vt100
    tmux_no_alternate=1
    ;;
  c-locale)
    name=terminal_tmux_c_locale
    tmux_lang=C
    ;;
  *)
    echo "$0: no profile '$profile'" >&2
    exit 2
    ;;
esac
tmux_setup "$name" "$1" "$2"

# A fresh state has no settings file: the program starts from the driver's defaults.
[ ! -e "$tmux_home/settings.ini" ] || tmux_fail "the driver state is not fresh"

tmux_start
step "waiting for the sheet"
tmux_expect "the sheet with Code39 ticked" "row:1:スキャナ設定ツール" "tab:読取ｺｰﾄﾞ" \
  "has:[x] Code39" "has:[x] NW-7"

# The pane's environment is the one this profile is about, or the rest would prove nothing.
check_environment() {
  local pid env term
  pid=$(tmux_skvset_pid)
  env=$(tr '\0' '\n' <"/proc/$pid/environ") || tmux_fail "cannot read skvset's environment"
  term=${tmux_term:-xterm-256color}
  grep -qx "TERM=$term" <<<"$env" || tmux_fail "skvset runs without TERM=$term"
  case $profile in
    c-locale)
      grep -qx "LANG=C" <<<"$env" || tmux_fail "skvset runs without LANG=C"
      ! grep -q '^LC_' <<<"$env" || tmux_fail "skvset runs with $(grep '^LC_' <<<"$env")"
      ;;
  esac
}

# What the terminal shows about skvset's modes while it runs.
running_modes() {
  case $profile in
    plain)
      # vt100 has neither an alternate screen nor mouse reports: skvset stays on the main
      # screen and never turns reports on.
      tmux_wait_format "while running ($1): main screen and no mouse reports" \
        'alternate=#{alternate_on} mouse=#{mouse_any_flag}#{mouse_standard_flag}#{mouse_button_flag}#{mouse_sgr_flag}' \
        "alternate=0 mouse=0000"
      ;;
    *)
      # The pane is on the alternate screen with mouse reports on.
      tmux_wait_format "while running ($1): alternate screen and SGR mouse reports" \
        'alternate=#{alternate_on} sgr=#{mouse_sgr_flag}' "alternate=1 sgr=1"
      ;;
  esac
}

[ "$profile" = xterm ] || check_environment
running_modes "on the sheet"

step "Space on the focused first check box"
keys Space
# Nothing but Code39 changed on the page: one box unticked, NW-7 still ticked.
tmux_expect "Code39 unticked, and only that box" "has:[ ] Code39" "has:[x] NW-7" "count:[ ]:1"

step "Down to the next box, Space"
keys Down Space
tmux_expect "NW-7 unticked too" "has:[ ] Code39" "has:[ ] NW-7" "count:[ ]:2"

step "PgDn to the next page"
keys NPage
tmux_expect "the next page in place of the first" "tab:ｺｰﾄﾞｵﾌﾟｼｮﾝ" "lacks:[読取ｺｰﾄﾞ]" \
  "lacks:NW-7" "has:[ ] 読取有効"

step "Enter: the sheet's OK"
keys Enter
tmux_expect "the save question with Yes and No" "has:ini ファイルを保存しますか？" \
  "has:[はい]" "has:[いいえ]"
if [ "$profile" != xterm ]; then
  running_modes "with the save question"
  # The frame closes right after the text: the wide characters took two columns each.
  tmux_expect "the save question in its frame" "has:┌ スキャナ設定ツール ─" \
    "has:│ (!) ini ファイルを保存しますか？ │" "has:│         [はい]  [いいえ]         │"
fi

step "F1 over the question, Esc: only the help closes"
keys F1
tmux_expect "the help over the question" "has:ｷｰの使い方"
keys Escape
tmux_expect "the question still open" "lacks:ｷｰの使い方" "has:ini ファイルを保存しますか？"

step "y: save"
keys y
tmux_wait_ended_ok
tmux_check_restored

step "checking the saved settings"
tmux_expect_value settings enabledSymbologies 0x0001FFFC
tmux_expect_value running enabledSymbologies 0x0001FFFC
tmux_check_state
[ "$(stat -c %a "$tmux_home")" = 700 ] || tmux_fail "the driver state folder is not 0700"

tmux_log "PASS"
