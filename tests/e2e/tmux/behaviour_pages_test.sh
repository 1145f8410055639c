#!/usr/bin/env bash
# The scanner behaviour pages in a real terminal, each on a terminal.ini that offers less than
# the built-in terminal: the page shows only what is offered, the keys change a value, and
# after Enter and y the value is in settings.ini.
#
# usage: behaviour_pages_test.sh PAGE SKVSET SKVREAD
#   scanner-operation   read mode and filter only, no time-out: the filter list moves up
#   scanner-operation2  two gain modes, no decoder learning
#   read-notification   a vibrator list with one value: no vibrator list
#   read-keys           the two triggers only, settings with bit 0x0004 set
set -u

# shellcheck source=lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"
tmux_usage 3 "PAGE SKVSET SKVREAD" "$@"
page=$1
tmux_setup "behaviour page $page" "$2" "$3"

mkdir -m 700 "$tmux_home" || tmux_fail "cannot make the driver state folder"
case $page in
  scanner-operation)
    tabs=2
    title=ｽｷｬﾅ動作
    {
      echo '[values]'
      printf '%s =\n' swingAngleMode laserFocus outputDestination suffixCode decodeLevel \
        readMethod readTimeout
    } >"$tmux_home/terminal.ini"
    ;;
  scanner-operation2)
    tabs=3
    title=ｽｷｬﾅ動作2
    printf '[values]\ngainMode = 0,128\ndecoderLearning =\n' >"$tmux_home/terminal.ini"
    ;;
  read-notification)
    tabs=4
    title=読取通知
    printf '[values]\nvibrator = 0\n' >"$tmux_home/terminal.ini"
    ;;
  read-keys)
    tabs=5
    title=読取ｷｰ
    printf '[keys]\navailable = 0x0003\n' >"$tmux_home/terminal.ini"
    tmux_skvread show defaults | sed 's/^triggerKeys = .*/triggerKeys = 0x0005/' \
      >"$tmux_home/settings.ini" || tmux_fail "cannot write settings.ini"
    ;;
  *)
    echo "$0: no page '$page'" >&2
    exit 2
    ;;
esac

tmux_start
tmux_wait_tab 読取ｺｰﾄﾞ
step "PgDn to $title"
tmux_goto_page "$tabs" "$title"

case $page in
  scanner-operation)
    tmux_expect "the read-mode and filter lists one under the other, no time-out" \
      "row:4:[単発読み" "row:5:[ﾌｨﾙﾀ ｵﾌ" "lacks:振れ角" "lacks:ﾀｲﾑｱｳﾄ時間" "has:照合"
    step "Down on the read mode, Tab, Down on the filter, Tab, 7 for the verify count"
    keys Down Tab Down Tab BSpace 7
    tmux_expect "the choices made" "row:4:[連続読み" "row:5:[ｿﾌﾄﾌｨﾙﾀ ｵﾝ" "has:[7 "
    ;;
  scanner-operation2)
    tmux_expect "the gain list of two modes alone" "row:4:[ｹﾞｲﾝ ﾓｰﾄﾞ0" "lacks:ﾃﾞｺｰﾀﾞ学習機能" \
      "lacks:設定可能なパラメータはありません"
    step "Down on the gain"
    keys Down
    tmux_expect "the second gain mode" "row:4:[ｹﾞｲﾝ ﾓｰﾄﾞ1"
    ;;
  read-notification)
    tmux_expect "LED and buzzer, no vibrator" "row:4:[LED ｵﾝ" "row:5:[ﾌﾞｻﾞｰ ｵﾝ" "lacks:ﾊﾞｲﾌﾞﾚｰﾀｰ"
    step "Down on the LED, Tab, Up on the buzzer"
    keys Down Tab Up
    tmux_expect "the choices made" "row:4:[LED ｵﾝ (ｴﾗｰ時除く)" "row:5:[ﾌﾞｻﾞｰ ｵﾌ"
    ;;
  read-keys)
    tmux_expect "the two triggers, the left one ticked" "has:[x] 左ﾄﾘｶﾞｰｷｰ" "has:[ ] 右ﾄﾘｶﾞｰｷｰ" \
      "lacks:] 左ｷｰ" "lacks:ﾄﾘｶﾞｰｸﾞﾘｯﾌﾟ"
    step "Tab, Space on the right trigger"
    keys Tab Space
    tmux_expect "both triggers ticked" "has:[x] 左ﾄﾘｶﾞｰｷｰ" "has:[x] 右ﾄﾘｶﾞｰｷｰ"
    ;;
esac

step "Enter, then y"
keys Enter
tmux_wait_text "the save question" "ini ファイルを保存しますか？"
keys y
tmux_wait_ended_ok

step "checking settings.ini"
case $page in
  scanner-operation)
    tmux_expect_value settings readMode 1
    tmux_expect_value settings filterMode 1
    tmux_expect_value settings verifyCount 7
    tmux_expect_value settings readTimeout 5
    ;;
  scanner-operation2)
    tmux_expect_value settings gainMode 1
    ;;
  read-notification)
    tmux_expect_value settings led 2
    tmux_expect_value settings buzzer 0
    tmux_expect_value settings vibrator 0
    ;;
  read-keys)
    tmux_expect_value settings triggerKeys 0x0003
    ;;
esac
tmux_log "PASS"
