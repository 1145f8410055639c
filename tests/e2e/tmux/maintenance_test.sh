#!/usr/bin/env bash
# The Others and Version pages in a real terminal: each action pressed as a user would, then what
# it left in the simulated driver's files. Each run has its own tmux server and a fresh driver
# state.
#
# usage: maintenance_test.sh PHASE SKVSET SKVREAD
#   calibration  Space on the calibration button, F5 and F6 in the dialog: one calibration, and
#                the scanning key put back
#   calibration-SIG  SIG (int, term, hup, quit, pipe, usr1, alrm, rtmin) while the dialog is
#                open: skvset ends as the dialog's close would, the scanning key put back
#   defaults     Restore defaults: the driver's defaults in settings.ini, and the program ends
#   log          the driver log: a driver-log file in the state folder
#   version      the Version page shows terminal.ini's [info] texts
set -u

# shellcheck source=lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"
tmux_usage 3 "PHASE SKVSET SKVREAD" "$@"
phase=$1
tmux_setup "maintenance $phase" "$2" "$3"

# The value of `key` in `skvread show running` (its state lines start with "; ").
running_value() {
  tmux_skvread show running | sed -n "s/^; $1 = //p"
}

start() {
  tmux_start
  tmux_expect "the sheet" "row:1:スキャナ設定ツール" "tab:読取ｺｰﾄﾞ"
}

case $phase in
  calibration)
    # A calibration that takes its time: a second press meanwhile starts no other.
    mkdir -m 700 "$tmux_home"
    printf '[calibration]\nmilliseconds = 1000\n' >"$tmux_home/terminal.ini"
    start
    tmux_goto_page 6 "その他"
    step "Space on the focused calibration button"
    keys Space
    tmux_expect "the calibration dialog" "has:┌ SKVｷｬﾘﾌﾞﾚｰｼｮﾝ" "has:ﾄﾘｶﾞｷｰを押すと"
    [ "$(running_value scanningKey)" = 0 ] || tmux_fail "the scanning keys are on while the dialog is open"
    step "F5, F6: two trigger keys, the second while the first calibrates"
    keys F5 F6
    tmux_expect "the success box over the dialog" "has:設定が成功しました"
    keys Enter
    tmux_expect "the page again, the dialog closed" "tab:その他" "lacks:設定が成功しました" \
      "lacks:ﾄﾘｶﾞｷｰを押すと"
    [ "$(running_value calibrationCount)" = 1 ] || tmux_fail "calibrations: $(running_value calibrationCount), wanted 1"
    [ "$(running_value scanningKey)" = 1 ] || tmux_fail "the scanning key is $(running_value scanningKey), wanted 1 back"
    tmux_close_and_end
    ;;
  calibration-int | calibration-term | calibration-hup | calibration-quit | calibration-pipe | \
    calibration-usr1 | calibration-alrm | calibration-rtmin)
    sig=${phase#calibration-}
    sig=${sig^^}
    start
    tmux_goto_page 6 "その他"
    keys Space
    tmux_expect "the calibration dialog" "has:┌ SKVｷｬﾘﾌﾞﾚｰｼｮﾝ" "has:ﾄﾘｶﾞｷｰを押すと"
    [ "$(running_value scanningKey)" = 0 ] || tmux_fail "the scanning keys are on while the dialog is open"
    step "SIG$sig to skvset"
    kill -s "$sig" "$(tmux_skvset_pid)" || tmux_fail "cannot send SIG$sig to skvset"
    tmux_wait_ended_ok
    tmux_check_restored
    [ "$(running_value scanningKey)" = 1 ] ||
      tmux_fail "after SIG$sig the scanning key is $(running_value scanningKey), wanted 1 back"
    tmux_check_state
    ;;
  defaults)
    start
    tmux_goto_page 6 "その他"
    step "Tab, Space: Restore defaults"
    keys Tab Space
    tmux_expect "the restored box" "has:デフォルト設定に戻しました"
    keys Enter
    tmux_wait_ended_ok
    tmux_check_restored
    [ -e "$tmux_home/settings.ini" ] || tmux_fail "Restore defaults wrote no settings.ini"
    # The defaults carry a comment line of their own.
    [ "$(tmux_skvread show settings)" = "$(tmux_skvread show defaults | grep -v "^;")" ] ||
      tmux_fail "settings.ini is not the driver's defaults"
    ;;
  log)
    start
    tmux_goto_page 6 "その他"
    step "Tab, Tab, Space: the driver log"
    keys Tab Tab Space
    tmux_expect "the log box" "has:ログ情報取得しました"
    keys Enter
    tmux_expect "the page again" "tab:その他" "lacks:ログ情報取得しました"
    logs=("$tmux_home"/driver-log-*.txt)
    if [ "${#logs[@]}" != 1 ] || [ ! -s "${logs[0]}" ]; then
      tmux_fail "not one driver log in $tmux_home: ${logs[*]}"
    fi
    grep -q "^driver log of process $(tmux_skvset_pid)," "${logs[0]}" ||
      tmux_fail "the driver log is not this process's: $(head -n 1 "${logs[0]}")"
    tmux_close_and_end
    ;;
  version)
    mkdir -m 700 "$tmux_home"
    printf '[info]\ndriverVersion = Tmux driver 3.1\nfirmwareVersion = ファーム 7\n' \
      >"$tmux_home/terminal.ini"
    start
    tmux_goto_page 7 "ﾊﾞｰｼﾞｮﾝ情報"
    tmux_expect "the driver's texts" "has:Tmux driver 3.1" "has:ファーム 7" \
      "lacks:Laser Scannerer Driver" "lacks:Farmware"
    tmux_close_and_end
    ;;
  *)
    echo "$0: no phase '$phase'" >&2
    exit 2
    ;;
esac
tmux_log "PASS"
