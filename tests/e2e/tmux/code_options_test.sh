#!/usr/bin/env bash
# The ｺｰﾄﾞｵﾌﾟｼｮﾝ page in a real terminal: a symbology chosen from its list, a length typed and one
# stepped with the arrow keys, an output format chosen, and all three found in settings.ini. The
# emulated terminal offers Code93 no output formats and no minimum length, so those controls are
# not drawn for it.
#
# usage: code_options_test.sh SKVSET SKVREAD
set -u

# shellcheck source=lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"
tmux_usage 2 "SKVSET SKVREAD" "$@"
tmux_setup code_options "$1" "$2"

mkdir -m 700 "$tmux_home" || tmux_fail "cannot make the driver state folder"
printf '[symbology.8]\noutputFormats =\nlengths = 255,70\n' >"$tmux_home/terminal.ini" ||
  tmux_fail "cannot write terminal.ini"

tmux_start
tmux_expect "the sheet on its first page" "row:1:スキャナ設定ツール" "tab:読取ｺｰﾄﾞ" "has:[x] Code39"

step "PgDn to the ｺｰﾄﾞｵﾌﾟｼｮﾝ page"
keys NPage
tmux_expect "Code39 with its lengths and lists" "tab:ｺｰﾄﾞｵﾌﾟｼｮﾝ" "has:[x] 読取有効" \
  "has:[Code39 " "has:[2      ]▲▼" "has:[52        ]▲▼" "has:[Start/Stopｺｰﾄﾞ有り " \
  "has:[ﾁｪｯｸｷｬﾗｸﾀ無し " "has:[ ] ﾁｪｯｸｷｬﾗｸﾀを出力する"

step "Tab to the symbology list, Down eight times to Code93"
keys Tab Down Down Down Down Down Down Down Down
# Three lists and two fields with arrows on Code39; Code93 lacks one of each, the headings stay.
tmux_expect "Code93 without its output-format list and minimum field" "has:[Code93 " \
  "has:[70        ]▲▼" "count:▼]:2" "count:]▲▼:1" "has:出力ﾌｫｰﾏｯﾄ" "has:最小"

step "Down to Code128"
keys Down
tmux_expect "Code128 with both fields and its output formats" "has:[Code128 " \
  "has:[1      ]▲▼" "has:[98        ]▲▼" "has:[C128 ASCII + E128 ASCII " "count:▼]:3"

# Tab selects a field's text, so what is typed replaces it.
step "Tab to the minimum, type 5; Tab to the maximum, type 40 and press Up"
keys Tab 5 Tab 4 0 Up
tmux_expect "the lengths typed and stepped" "has:[5      ]▲▼" "has:[41        ]▲▼"

step "Tab to the output formats, Down three times"
keys Tab Down Down Down
tmux_expect "the fourth output format" "has:[C128 ASCII + E128 ﾊﾞｲﾅﾘ "

step "Enter and y: save"
keys Enter
tmux_expect "the save question" "has:ini ファイルを保存しますか？"
keys y
tmux_wait_ended_ok
tmux_check_restored

step "checking the saved settings"
settings=$(tmux_skvread show settings) || tmux_fail "skvread show settings failed"
code128=$(printf '%s\n' "$settings" | sed -n '/^\[symbology\.9\]$/,/^$/p')
for want in "minLength = 5" "maxLength = 41" "outputFormat = 32"; do
  grep -qx "$want" <<<"$code128" || tmux_fail "settings.ini has no '$want' for Code128: $code128"
done
tmux_check_state

tmux_log "PASS"
