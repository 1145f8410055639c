#!/usr/bin/env bash
# Pastes in a real terminal, bracketed as tmux brackets them for a program that asks: over a
# check box a paste changes nothing, and into the ｺｰﾄﾞｵﾌﾟｼｮﾝ page's 最小 field it is that
# field's text, its line breaks answering nothing and saving nothing. Keys act as usual after
# each paste.
#
# usage: paste_test.sh SKVSET SKVREAD
set -u

# shellcheck source=lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"
tmux_usage 2 "SKVSET SKVREAD" "$@"
tmux_setup paste "$1" "$2"

question="ini ファイルを保存しますか？"

# paste TEXT: TEXT (printf escapes) pasted into the pane, waiting until skvset has read it with
# the paste's two markers.
paste() {
  local before
  before=$(tmux_bytes_read "$pid")
  printf '%b' "$1" | tmx load-buffer - 2>>"$tmux_scratch/tmux.err" ||
    tmux_fail "tmux cannot take the text into its buffer"
  tmx paste-buffer -p -t "$tmux_pane" 2>>"$tmux_scratch/tmux.err" || tmux_fail "tmux cannot paste"
  tmux_wait_read "$pid" $((before + $(printf '%b' "$1" | wc -c) + 12))
  tmux_wait_still
}

tmux_start
tmux_expect "the sheet on its first page" "row:1:スキャナ設定ツール" "tab:読取ｺｰﾄﾞ" "has:[x] Code39"
tmux_check_paste_mode on
pid=$(tmux_skvset_pid)

step "pasting a space and a line break over the Code39 box"
paste ' \n'
tmux_expect "Code39 still ticked and no question" "tab:読取ｺｰﾄﾞ" "has:[x] Code39" "count:[ ]:0" \
  "lacks:$question"
step "Space still ticks and clears it"
keys Space
tmux_expect "Code39 cleared by Space" "has:[ ] Code39"
keys Space
tmux_expect "Code39 ticked again" "has:[x] Code39"

step "PgDn to ｺｰﾄﾞｵﾌﾟｼｮﾝ, Tab twice to 最小, Backspace"
keys NPage
tmux_expect "Code39's lengths" "tab:ｺｰﾄﾞｵﾌﾟｼｮﾝ" "has:[2      ]▲▼"
keys Tab Tab BSpace
tmux_expect "an empty minimum" "has:[       ]▲▼"
step "pasting 3 and two line breaks into it"
paste '3\n\n'
tmux_expect "the minimum holding the paste, nothing asked" "tab:ｺｰﾄﾞｵﾌﾟｼｮﾝ" "has:[3      ]▲▼" \
  "lacks:$question"
step "Up raises it"
keys Up
tmux_expect "the minimum raised" "has:[4      ]▲▼"

tmux_close_and_end
[ ! -e "$tmux_home/settings.ini" ] || tmux_fail "settings.ini was written: $(cat "$tmux_home/settings.ini")"
tmux_check_state

tmux_log "PASS"
