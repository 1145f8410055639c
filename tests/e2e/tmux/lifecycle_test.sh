#!/usr/bin/env bash
# skvset's life in a real terminal besides the keys: a second start while it runs, a window that
# shrinks below the sheet and grows back, and an end by signal. Each run has its own tmux server
# and a fresh driver state.
#
# usage: lifecycle_test.sh PHASE SKVSET SKVREAD
#   second-start   a second skvset ends at once and silently; the first rings the bell
#   raise-repaint  the same over a spoiled screen: the first draws its whole screen again
#   resize         a window below 70x22 asks to be enlarged; back at 80x24 the sheet is as it was
#   sigterm        SIGTERM with the save question open ends it, restored and unsaved
#   sighup         the same with SIGHUP on the sheet
set -u

if [ $# -ne 3 ]; then
  echo "usage: $0 PHASE SKVSET SKVREAD" >&2
  exit 2
fi
phase=$1
# shellcheck source=lib.sh
here=${BASH_SOURCE[0]%/*}
[ "$here" != "${BASH_SOURCE[0]}" ] || here=.
. "$here/lib.sh"
tmux_setup "lifecycle $phase" "$2" "$3"

step() { tmux_log "$*"; }

too_small="画面を 70x22 以上に広げてください"

# The sheet as a fresh state starts it.
expect_first_page() {
  tmux_expect "${1:-the sheet with Code39 ticked}" "row:1:スキャナ設定ツール" "tab:読取ｺｰﾄﾞ" \
    "has:[x] Code39" "has:[x] NW-7" "lacks:$too_small"
}

# Nothing may have been saved: no settings file, and a driver state the console finds sound.
expect_nothing_saved() {
  [ ! -e "$tmux_home/settings.ini" ] || tmux_fail "settings.ini was written: $(cat "$tmux_home/settings.ini")"
  tmux_skvread check >/dev/null || tmux_fail "skvread check finds fault with the driver state"
}

# Starts skvset again in a second window of the session, with the same driver state and runtime
# folder, from a terminal like the first; its output goes to files. The second window becomes
# the current one, so tmux flags a bell in the first.
start_second() {
  local home run dir skvset
  printf -v home '%q' "$tmux_home"
  printf -v run '%q' "$tmux_scratch/run"
  printf -v dir '%q' "$tmux_scratch"
  printf -v skvset '%q' "$tmux_skvset"
  {
    tmux_pane_env
    cat <<SECOND
export SKVREAD_HOME=$home XDG_RUNTIME_DIR=$run
cd $dir || exit 99
bash -c 'echo \$\$ >second.pid.tmp && mv second.pid.tmp second.pid && exec "\$0"' $skvset \
  >second.out 2>second.err
echo \$? >second.tmp && mv second.tmp second.status
exec sleep 100000
SECOND
  } >"$tmux_scratch/second.sh"
  tmx new-window -t skv "exec bash $dir/second.sh" 2>>"$tmux_scratch/tmux.err" ||
    tmux_fail "cannot open a second tmux window"
  local end=$((SECONDS + tmux_deadline))
  until [ -e "$tmux_scratch/second.status" ]; do
    [ "$SECONDS" -lt "$end" ] ||
      tmux_fail "the second skvset (pid $(cat "$tmux_scratch/second.pid" 2>/dev/null)) has not ended within ${tmux_deadline}s"
    sleep 0.1
  done
  second_pid=$(cat "$tmux_scratch/second.pid" 2>/dev/null)
  [ -n "$second_pid" ] || tmux_fail "the second window's shell did not start skvset"
  second_status=$(cat "$tmux_scratch/second.status")
}

# second-start, and with `spoil` set raise-repaint.
phase_second_start() {
  local spoil=$1 first journal
  tmux_start
  expect_first_page
  first=$(tmux_skvset_pid)
  tmux_wait_format "before the second start, no bell" '#{window_bell_flag}' 0
  if [ -n "$spoil" ]; then
    step "spoiling the screen behind skvset's back"
    local tty
    tty=$(tmx display -p -t "$tmux_pane" '#{pane_tty}')
    [ -w "$tty" ] || tmux_fail "cannot write to the pane's terminal '$tty'"
    printf '\033[H\033[2Jspoilt' >"$tty"
    tmux_expect "the spoilt screen" "has:spoilt" "lacks:スキャナ設定ツール" "lacks:Code39"
  fi

  step "starting skvset a second time"
  start_second
  [ "$second_status" = 0 ] || tmux_fail "the second skvset ended with status $second_status"
  [ ! -s "$tmux_scratch/second.out" ] ||
    tmux_fail "the second skvset wrote to its output: $(od -c "$tmux_scratch/second.out" | head -n 5)"
  [ ! -s "$tmux_scratch/second.err" ] ||
    tmux_fail "the second skvset wrote errors: $(cat "$tmux_scratch/second.err")"
  journal=$(tmux_skvread journal) || tmux_fail "skvread journal failed"
  # The first one's lines show the journal names its processes the way the next check reads it.
  [[ "$journal" == *" pid $first "* ]] ||
    tmux_fail "the journal has no line from the running skvset (pid $first): $journal"
  [[ "$journal" != *" pid $second_pid "* ]] || {
    printf '%s\n' "$journal" | grep -F " pid $second_pid " >&2
    tmux_fail "the second skvset (pid $second_pid) called the driver"
  }
  kill -0 "$first" 2>/dev/null || tmux_fail "the running skvset (pid $first) is gone"

  step "the running one is brought forward"
  tmux_wait_format "a bell from the running skvset" '#{window_bell_flag}' 1 "$tmux_pane"
  if [ -n "$spoil" ]; then
    expect_first_page "the whole sheet drawn again over the spoilt screen"
    tmux_expect "the spoilt text gone" "lacks:spoilt"
  else
    expect_first_page "the sheet still shown after the second start"
  fi

  # It still takes keys, and ends as usual.
  tmx send-keys -t "$tmux_pane" Space
  tmux_expect "Code39 unticked after the second start" "has:[ ] Code39" "count:[ ]:1"
  tmx send-keys -t "$tmux_pane" Escape
  tmux_wait_ended
  [ "$tmux_status" = 0 ] || tmux_fail "skvset ended with status $tmux_status"
  tmux_check_restored
  expect_nothing_saved
}

phase_resize() {
  tmux_start
  expect_first_page
  step "Space on Code39, PgDn, Space on the second page's first box"
  tmx send-keys -t "$tmux_pane" Space
  tmux_expect "Code39 unticked" "has:[ ] Code39" "count:[ ]:1"
  tmx send-keys -t "$tmux_pane" NPage
  tmux_expect "the second page" "tab:ｺｰﾄﾞｵﾌﾟｼｮﾝ" "has:[ ] 読取有効" "lacks:NW-7"
  tmx send-keys -t "$tmux_pane" Space
  tmux_expect "読取有効 ticked" "tab:ｺｰﾄﾞｵﾌﾟｼｮﾝ" "has:[x] 読取有効"

  # Columns, rows, and whether the sheet fits there: each limit alone, just below and at it.
  local size cols rows fits
  for size in "60 20 no" "69 24 no" "80 21 no" "70 22 yes" "60 20 no" "80 24 yes"; do
    read -r cols rows fits <<<"$size"
    step "resizing the window to ${cols}x$rows"
    tmx resize-window -t "$tmux_pane" -x "$cols" -y "$rows" 2>>"$tmux_scratch/tmux.err" ||
      tmux_fail "tmux cannot resize the window to ${cols}x$rows"
    tmux_wait_format "the pane at ${cols}x$rows" '#{pane_width}x#{pane_height}' "${cols}x$rows"
    if [ "$fits" = yes ]; then
      tmux_expect "the sheet at ${cols}x$rows on the same page" "lacks:$too_small" \
        "row:1:スキャナ設定ツール" "tab:ｺｰﾄﾞｵﾌﾟｼｮﾝ" "has:[x] 読取有効"
    else
      tmux_expect "the request for a larger window at ${cols}x$rows" "row:1:$too_small" \
        "lacks:スキャナ設定ツール" "lacks:読取有効"
    fi
  done

  step "PgUp: the first page with the box ticked again on the second"
  tmx send-keys -t "$tmux_pane" PPage
  tmux_expect "the first page as the second left it" "tab:読取ｺｰﾄﾞ" "has:[x] Code39" \
    "has:[x] NW-7" "count:[ ]:0"
  tmx send-keys -t "$tmux_pane" Escape
  tmux_wait_ended
  [ "$tmux_status" = 0 ] || tmux_fail "skvset ended with status $tmux_status"
  tmux_check_restored
  expect_nothing_saved
}

# phase_signal SIGNAL WHERE: a change on the sheet, then SIGNAL with the sheet alone or with the
# save question open.
phase_signal() {
  local sig=$1 where=$2 pid
  tmux_start
  expect_first_page
  pid=$(tmux_skvset_pid)
  tmx send-keys -t "$tmux_pane" Space
  tmux_expect "Code39 unticked" "has:[ ] Code39" "count:[ ]:1"
  if [ "$where" = question ]; then
    tmx send-keys -t "$tmux_pane" Enter
    tmux_expect "the save question" "has:ini ファイルを保存しますか？" "has:[はい]" "has:[いいえ]"
  fi
  step "SIG$sig to skvset (pid $pid)"
  kill -s "$sig" "$pid" || tmux_fail "cannot send SIG$sig to skvset (pid $pid)"
  tmux_wait_ended
  [ "$tmux_status" = 0 ] || tmux_fail "after SIG$sig skvset ended with status $tmux_status"
  tmux_check_restored
  expect_nothing_saved
}

case $phase in
  second-start) phase_second_start "" ;;
  raise-repaint) phase_second_start spoil ;;
  resize) phase_resize ;;
  sigterm) phase_signal TERM question ;;
  sighup) phase_signal HUP sheet ;;
  *)
    tmux_log "no phase '$phase'"
    exit 2
    ;;
esac
tmux_log "PASS"
