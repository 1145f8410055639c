#!/usr/bin/env bash
# skvset's life in a real terminal besides the keys: a second start while it runs, a window that
# shrinks below the sheet and grows back, and an end by signal. Each run has its own tmux server
# and a fresh driver state.
#
# usage: lifecycle_test.sh PHASE SKVSET SKVREAD
#   second-start   a second skvset ends at once, saying only that it is already running on
#                  standard error; the first rings the bell
#   raise-repaint  the same over a spoiled screen: the first draws its whole screen again
#   resize         a window below 70x22 asks to be enlarged; back at 80x24 the sheet is as it was
#   sigterm        SIGTERM with the save question open ends it, restored and unsaved
#   sighup         the same with SIGHUP on the sheet
#   ctrl-backslash Ctrl-\ (SIGQUIT) ends it cleanly the same way
#   ctrl-c         Ctrl-C with the save question open ends it the same way
#   signal-keys    Ctrl-S stops no drawing; with the interrupt key moved to Ctrl-X (stty),
#                  Ctrl-C is no key and a paste that holds Ctrl-X ends it cleanly
#   sigpipe        SIGPIPE ends it as SIGTERM does
#   sigsegv        SIGSEGV, a crash signal, ends it as that signal does, with the terminal given
#                  back first
#   winch-storm    SIGTERM after a storm of SIGWINCH ends it within two seconds, in each of five
#                  runs
#   ending-storm   a storm of ending signals of six kinds with the save question open ends it
#                  once, restored and unsaved
#   read-mutex     Ctrl-C while a reading application holds the read mutex ends the start at
#                  once, without a screen or a call to the driver
#   suspend        Ctrl-Z gives the terminal back while the job is stopped; fg takes it again
#   paste          10,000 digits pasted into a number field are taken in and drawn; SIGTERM
#                  during a second such paste ends it, restored and unsaved
#   no-window      a settings file that does not parse: skvset ends with 0 and no window, and
#                  the reason stands on the terminal it gave back, above the shell's line
#   unusable       no terminal, an unknown TERM or one without cursor addressing: skvset ends
#                  at once with the reason and a nonzero status, and never calls the driver
set -u

# shellcheck source=lib.sh
. "$(dirname -- "${BASH_SOURCE[0]}")/lib.sh"
tmux_usage 3 "PHASE SKVSET SKVREAD" "$@"
phase=$1
tmux_setup "lifecycle $phase" "$2" "$3"

too_small="画面を 70x22 以上に広げてください"

# The sheet as a fresh state starts it.
expect_first_page() {
  tmux_expect "${1:-the sheet with Code39 ticked}" "row:1:スキャナ設定ツール" "tab:読取ｺｰﾄﾞ" \
    "has:[x] Code39" "has:[x] NW-7" "lacks:$too_small"
}

# Nothing may have been saved: no settings file, and a driver state the console finds sound.
expect_nothing_saved() {
  [ ! -e "$tmux_home/settings.ini" ] || tmux_fail "settings.ini was written: $(cat "$tmux_home/settings.ini")"
  tmux_check_state
}

# Starts skvset again in a second window of the session, with the same driver state and runtime
# folder, on a terminal like the first. Everything the second window's terminal is sent goes to
# second.out, up to the line the window's shell writes once skvset has ended; standard error
# goes to second.err. The second window becomes the current one, so tmux flags a bell in the
# first.
start_second() {
  local dir skvset pane
  printf -v dir '%q' "$tmux_scratch"
  printf -v skvset '%q' "$tmux_skvset"
  {
    tmux_pane_prelude
    cat <<SECOND
until [ -e second.go ]; do sleep 0.1; done
bash -c 'echo \$\$ >second.pid.tmp && mv second.pid.tmp second.pid && exec "\$0"' $skvset \
  2>second.err
echo \$? >second.tmp && mv second.tmp second.status
echo second-ended
exec sleep 100000
SECOND
  } >"$tmux_scratch/second.sh"
  pane=$(tmx new-window -P -F '#{pane_id}' -t skv "exec bash $dir/second.sh" \
    2>>"$tmux_scratch/tmux.err") || tmux_fail "cannot open a second tmux window"
  tmx pipe-pane -t "$pane" "exec cat >$dir/second.out" 2>>"$tmux_scratch/tmux.err" ||
    tmux_fail "cannot record the second window's output"
  touch "$tmux_scratch/second.go"
  local end=$((SECONDS + tmux_deadline))
  until grep -qs second-ended "$tmux_scratch/second.out"; do
    [ "$SECONDS" -lt "$end" ] ||
      tmux_fail "the second skvset (pid $(cat "$tmux_scratch/second.pid" 2>/dev/null)) has not ended within ${tmux_deadline}s"
    sleep 0.1
  done
  second_pid=$(cat "$tmux_scratch/second.pid" 2>/dev/null)
  [ -n "$second_pid" ] || tmux_fail "the second window's shell did not start skvset"
  second_status=$(cat "$tmux_scratch/second.status")
  second_output=$(sed '/second-ended/,$d' "$tmux_scratch/second.out")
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
  [ -z "$second_output" ] ||
    tmux_fail "the second skvset wrote to its terminal: $(od -c <<<"$second_output" | head -n 5)"
  [ "$(cat "$tmux_scratch/second.err")" = "skvset: the tool is already running; its window is brought forward" ] ||
    tmux_fail "the second skvset did not say it is already running: '$(cat "$tmux_scratch/second.err")'"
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
  keys Space
  tmux_expect "Code39 unticked after the second start" "has:[ ] Code39" "count:[ ]:1"
  tmux_close_and_end
  expect_nothing_saved
}

phase_resize() {
  tmux_start
  expect_first_page
  step "Space on Code39, PgDn, Space on the second page's first box"
  keys Space
  tmux_expect "Code39 unticked" "has:[ ] Code39" "count:[ ]:1"
  keys NPage
  tmux_expect "the second page" "tab:ｺｰﾄﾞｵﾌﾟｼｮﾝ" "has:[ ] 読取有効" "lacks:NW-7"
  keys Space
  tmux_expect "読取有効 ticked" "tab:ｺｰﾄﾞｵﾌﾟｼｮﾝ" "has:[x] 読取有効"

  # Columns, rows, and whether the sheet fits there: each limit alone, just below and at it.
  local size cols rows fits pid read
  pid=$(tmux_skvset_pid)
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
      # Keys on the screen nobody can see: untick, OK, Yes to a save question, next page.
      step "Space, Enter, y and PgDn at ${cols}x$rows"
      read=$(tmux_bytes_read "$pid")
      keys Space Enter y NPage
      # Space, CR and y are a byte each, PgDn is ESC [ 6 ~.
      tmux_wait_read "$pid" $((read + 7))
      tmux_expect "still only the request at ${cols}x$rows" "row:1:$too_small"
    fi
  done

  step "PgUp: the first page with the box ticked again on the second"
  keys PPage
  tmux_expect "the first page as the second left it" "tab:読取ｺｰﾄﾞ" "has:[x] Code39" \
    "has:[x] NW-7" "count:[ ]:0"
  tmux_close_and_end
  expect_nothing_saved
}

# phase_signal SIGNAL WHERE [STATUS]: a change on the sheet, then SIGNAL with the sheet alone or
# with the save question open; skvset ends with STATUS (0). SIGNAL `ctrl-backslash` and
# `ctrl-c` are the keys that send SIGQUIT and SIGINT.
phase_signal() {
  local sig=$1 where=$2 status=${3:-0} pid
  tmux_start
  expect_first_page
  pid=$(tmux_skvset_pid)
  keys Space
  tmux_expect "Code39 unticked" "has:[ ] Code39" "count:[ ]:1"
  if [ "$where" = question ]; then
    keys Enter
    tmux_expect "the save question" "has:ini ファイルを保存しますか？" "has:[はい]" "has:[いいえ]"
  fi
  if [ "$sig" = ctrl-backslash ]; then
    step "Ctrl-\\ in skvset's terminal"
    keys 'C-\'
  elif [ "$sig" = ctrl-c ]; then
    step "Ctrl-C in skvset's terminal"
    keys C-c
  else
    step "SIG$sig to skvset (pid $pid)"
    kill -s "$sig" "$pid" || tmux_fail "cannot send SIG$sig to skvset (pid $pid)"
  fi
  tmux_wait_ended
  [ "$tmux_status" = "$status" ] ||
    tmux_fail "after $sig skvset ended with status $tmux_status, not $status"
  tmux_check_restored
  expect_nothing_saved
}

# gone_within PID SECONDS WHAT: waits until process PID has ended, at most SECONDS.
gone_within() {
  local end=$((${EPOCHREALTIME/./} + $2 * 1000000))
  while kill -0 "$1" 2>/dev/null; do
    ((${EPOCHREALTIME/./} < end)) || tmux_fail "$3: skvset (pid $1) still runs after $2 s"
    sleep 0.05
  done
}

# storm PID SECONDS: SIGWINCH to process PID from four senders at once for SECONDS; fails when
# PID ends meanwhile.
storm() {
  local sender senders=() stop=$((${EPOCHREALTIME/./} + $2 * 1000000))
  for sender in 1 2 3 4; do
    (while ((${EPOCHREALTIME/./} < stop)); do kill -s WINCH "$1" 2>/dev/null || exit 1; done) &
    senders+=($!)
  done
  for sender in "${senders[@]}"; do
    wait "$sender" || tmux_fail "skvset (pid $1) ended during the storm"
  done
}

# However many signals come before it, the quit is not lost, also while the terminal takes in
# nothing (as one stopped with Ctrl-S, or behind a stalled link), so that skvset cannot get a
# frame out. The window keeps its size, so each SIGWINCH only has the screen drawn anew.
phase_winch_storm() {
  local round pid server
  for round in 1 2 3 4 5; do
    tmux_start
    expect_first_page
    pid=$(tmux_skvset_pid)
    server=$(tmx display -p '#{pid}') || tmux_fail "tmux does not tell its server's pid"
    step "round $round: the terminal stopped, SIGWINCH to skvset (pid $pid) for 3 s, SIGTERM"
    kill -s STOP "$server"
    storm "$pid" 3
    kill -s TERM "$pid" || tmux_fail "cannot send SIGTERM to skvset (pid $pid)"
    kill -s CONT "$server"
    gone_within "$pid" 2 "round $round, SIGTERM after the storm"
    tmux_wait_ended_ok
    tmux_check_restored
    tmx kill-server >/dev/null 2>&1
    rm -f "$tmux_scratch/status" "$tmux_scratch/skvset.pid"
    unset tmux_status
  done
  expect_nothing_saved
}

# ending_storm: with the save question open, six kinds of ending signal (the real-time ones
# queue each instance) from four senders at once until skvset has ended: it ends once, as by
# one of them, restored and unsaved.
phase_ending_storm() {
  local pid sender senders=()
  tmux_start
  expect_first_page
  pid=$(tmux_skvset_pid)
  keys Space
  tmux_expect "Code39 unticked" "has:[ ] Code39" "count:[ ]:1"
  keys Enter
  tmux_expect "the save question" "has:ini ファイルを保存しますか？"
  step "TERM, INT, HUP, USR1, RTMIN and RTMAX to skvset (pid $pid) from four senders"
  for sender in 1 2 3 4; do
    (while kill -s TERM "$pid" && kill -s RTMIN "$pid" && kill -s USR1 "$pid" &&
      kill -s RTMAX "$pid" && kill -s INT "$pid" && kill -s HUP "$pid"; do :; done) 2>/dev/null &
    senders+=($!)
  done
  gone_within "$pid" 2 "the storm of ending signals"
  wait "${senders[@]}"
  tmux_wait_ended_ok
  tmux_check_restored
  expect_nothing_saved
}

phase_read_mutex() {
  local holder line pid
  SKVREAD_HOME=$tmux_home XDG_RUNTIME_DIR=$tmux_scratch/run "$tmux_skvread" hold-read-mutex 30 \
    >"$tmux_scratch/holder.out" &
  holder=$!
  local end=$((SECONDS + tmux_deadline))
  until grep -qs '^holding' "$tmux_scratch/holder.out"; do
    [ "$SECONDS" -lt "$end" ] || tmux_fail "skvread does not hold the read mutex"
    sleep 0.1
  done
  tmux_start
  pid=$(tmux_skvset_pid)
  line=$(tmux_skvread wait-event 60) || tmux_fail "skvset (pid $pid) never set its start event"
  [ "$line" = set ] || tmux_fail "skvread wait-event says '$line'"
  step "Ctrl-C while skvset (pid $pid) waits for the reader"
  keys C-c
  gone_within "$pid" 10 "Ctrl-C while the reader holds the read mutex"
  kill -0 "$holder" 2>/dev/null || tmux_fail "the reader let go before skvset ended"
  kill "$holder"
  tmux_wait_ended_ok
  tmux_check_restored
  [ ! -e "$tmux_home/journal.log" ] || tmux_fail "the driver was called: $(cat "$tmux_home/journal.log")"
}

phase_paste() {
  local pid digits
  tmux_start
  expect_first_page
  pid=$(tmux_skvset_pid)
  tmux_goto_page 2 "ｽｷｬﾅ動作"
  step "Tab past the eight lists to the verify count field"
  keys Tab Tab Tab Tab Tab Tab Tab Tab
  # Ending in a run of digits found nowhere before it, so the field shows it only at the end.
  digits=$(printf '1234567890%.0s' {1..999})9876543210
  printf '%s' "$digits" | tmx load-buffer - 2>>"$tmux_scratch/tmux.err" ||
    tmux_fail "tmux cannot take the digits into its buffer"
  step "pasting ${#digits} digits into the field"
  tmx paste-buffer -t "$tmux_pane"
  # The field shows the end of what it holds.
  tmux_expect "the field with the end of the paste" "tab:ｽｷｬﾅ動作" "has:[6543210]▲▼"
  step "pasting them again, and SIGTERM to skvset (pid $pid) meanwhile"
  tmx paste-buffer -t "$tmux_pane"
  kill -s TERM "$pid" || tmux_fail "cannot send SIGTERM to skvset (pid $pid)"
  tmux_wait_ended
  [ "$tmux_status" = 0 ] || tmux_fail "after SIGTERM skvset ended with status $tmux_status, not 0"
  tmux_check_restored
  expect_nothing_saved
}

# The terminal's own keys as its settings name them, while the screen is skvset's.
phase_signal_keys() {
  local pid read
  tmux_stty="intr ^X"
  tmux_start
  expect_first_page
  pid=$(tmux_skvset_pid)
  step "Ctrl-S, then Space: the screen is still drawn"
  keys C-s Space
  tmux_expect "Code39 unticked after Ctrl-S" "has:[ ] Code39" "count:[ ]:1"
  step "Ctrl-Q and Ctrl-C: no keys here"
  read=$(tmux_bytes_read "$pid")
  keys C-q C-c
  tmux_wait_read "$pid" $((read + 2))
  tmux_wait_still
  [ ! -e "$tmux_scratch/status" ] || tmux_fail "skvset ended on Ctrl-C with intr moved to Ctrl-X"
  tmux_expect "the sheet as it was" "tab:読取ｺｰﾄﾞ" "has:[ ] Code39" "count:[ ]:1"
  step "a paste that holds Ctrl-X"
  printf '12\03034' | tmx load-buffer - 2>>"$tmux_scratch/tmux.err" ||
    tmux_fail "tmux cannot take the text into its buffer"
  tmx paste-buffer -p -t "$tmux_pane" 2>>"$tmux_scratch/tmux.err" || tmux_fail "tmux cannot paste"
  tmux_wait_ended
  [ "$tmux_status" = 0 ] || tmux_fail "after Ctrl-X skvset ended with status $tmux_status, not 0"
  tmux_check_restored
  expect_nothing_saved
}

# The line settings of the pane's terminal.
line_settings() { stty -a -F "$(tmx display -p -t "$tmux_pane" '#{pane_tty}')"; }

phase_suspend() {
  local pid round
  tmux_job_control=1
  tmux_start
  expect_first_page
  pid=$(tmux_skvset_pid)
  keys Space
  tmux_expect "Code39 unticked" "has:[ ] Code39" "count:[ ]:1"
  # Twice, so that taking the terminal again leaves it as ready to be given back as at first.
  for round in 1 2; do
    step "Ctrl-Z, round $round"
    keys C-z
    local end=$((SECONDS + tmux_deadline))
    until [ -e "$tmux_scratch/stopped" ]; do
      [ ! -e "$tmux_scratch/status" ] || tmux_fail "skvset ended on Ctrl-Z (status $(cat "$tmux_scratch/status"))"
      [ "$SECONDS" -lt "$end" ] || tmux_fail "the job did not stop on Ctrl-Z"
      sleep 0.1
    done
    [ "$(ps -o stat= -p "$pid" | cut -c1)" = T ] || tmux_fail "skvset (pid $pid) is not stopped"
    tmux_wait_format "while stopped, the terminal given back" \
      'alternate=#{alternate_on} cursor=#{cursor_flag} mouse=#{mouse_any_flag}#{mouse_standard_flag}#{mouse_button_flag}#{mouse_sgr_flag}' \
      "alternate=0 cursor=1 mouse=0000"
    tmux_check_paste_mode off
    cmp -s "$tmux_scratch/stty.before" "$tmux_scratch/stty.stopped" || {
      diff "$tmux_scratch/stty.before-all" "$tmux_scratch/stty.stopped-all" >&2
      tmux_fail "while stopped the line settings differ from before skvset"
    }

    step "fg, round $round"
    touch "$tmux_scratch/resume"
    tmux_expect "the sheet drawn again as it was" "row:1:スキャナ設定ツール" "tab:読取ｺｰﾄﾞ" \
      "has:[ ] Code39" "count:[ ]:1"
    tmux_wait_format "after fg, the alternate screen and mouse reports again" \
      'alternate=#{alternate_on} mouse=#{mouse_standard_flag}#{mouse_sgr_flag}' "alternate=1 mouse=11"
    tmux_check_paste_mode on
    local settings
    settings=$(line_settings) || tmux_fail "cannot read the pane's line settings"
    [[ " $settings " == *" -icanon "* && " $settings " == *" -echo "* ]] ||
      tmux_fail "after fg the terminal is not in skvset's mode: $settings"
  done

  step "keys after fg"
  keys Space
  tmux_expect "Code39 ticked again" "has:[x] Code39" "lacks:[ ]"
  tmux_close_and_end
  expect_nothing_saved
}

phase_no_window() {
  local why="skvset: the driver's settings could not be loaded (result -1); skvread check and skvread journal tell why"
  mkdir -m 700 "$tmux_home" || tmux_fail "cannot make the driver's state folder"
  printf '[options]\nenabledSymbologies = banana\n' >"$tmux_home/settings.ini"
  tmux_start
  tmux_wait_ended_ok
  tmux_check_restored
  # The line is longer than the pane is wide: read with wrapped lines joined.
  local lines
  lines=$(tmx capture-pane -p -J -t "$tmux_pane" | grep -v '^[[:space:]]*$')
  [ "$(printf '%s\n' "$lines" | tail -n 2)" = "$why"$'\n'"skvset ended with status 0" ] ||
    tmux_fail "the reason is not the line above the shell's: $lines"
  [[ "$lines" != *スキャナ設定ツール* ]] || tmux_fail "a window was drawn: $lines"
}

# Each way a terminal cannot be used, in one pane: skvset's status and standard error are noted.
phase_unusable() {
  local dir skvset
  printf -v dir '%q' "$tmux_scratch"
  printf -v skvset '%q' "$tmux_skvset"
  {
    tmux_pane_prelude
    cat <<PANE
timeout 10 $skvset </dev/null 2>no-input.err; echo \$? >no-input.status
TERM=skv-no-such-terminal timeout 10 $skvset 2>unknown.err; echo \$? >unknown.status
TERM=dumb timeout 10 $skvset 2>dumb.err; echo \$? >dumb.status
TERM=$(printf 'x%.0s' {1..5000}) timeout 10 $skvset 2>long.err; echo \$? >long.status
echo done >status
exec sleep 100000
PANE
  } >"$tmux_scratch/pane.sh"
  tmux_pane=$(tmx new-session -d -P -F '#{pane_id}' -s skv -x 80 -y 24 "exec bash $dir/pane.sh" \
    2>>"$tmux_scratch/tmux.err") || tmux_fail "cannot start a tmux server with a session"
  local end=$((SECONDS + tmux_deadline))
  until [ -e "$tmux_scratch/status" ]; do
    [ "$SECONDS" -lt "$end" ] || tmux_fail "the pane did not get through the four starts"
    sleep 0.1
  done
  local way status err
  for way in "no-input:must be a terminal" "unknown:\"skv-no-such-terminal\" is unknown" \
    "dumb:\"dumb\" cannot move its cursor" \
    "long:\"$(printf 'x%.0s' {1..64})...\" (5000 bytes) is unknown"; do
    status=$(cat "$tmux_scratch/${way%%:*}.status")
    err=$(cat "$tmux_scratch/${way%%:*}.err")
    step "${way%%:*}: status $status, $err"
    [ "$status" != 0 ] && [ "$status" != 124 ] ||
      tmux_fail "${way%%:*}: skvset ended with status $status"
    [[ "$err" == "skvset: "*"${way#*:}"* ]] ||
      tmux_fail "${way%%:*}: standard error is '$err', without '${way#*:}'"
  done
  [ ! -e "$tmux_home/journal.log" ] || tmux_fail "the driver was called: $(cat "$tmux_home/journal.log")"
}

case $phase in
  second-start) phase_second_start "" ;;
  raise-repaint) phase_second_start spoil ;;
  resize) phase_resize ;;
  sigterm) phase_signal TERM question ;;
  sighup) phase_signal HUP sheet ;;
  ctrl-backslash) phase_signal ctrl-backslash sheet ;;
  ctrl-c) phase_signal ctrl-c question ;;
  signal-keys) phase_signal_keys ;;
  sigpipe) phase_signal PIPE question ;;
  sigsegv) phase_signal SEGV question 139 ;;
  winch-storm) phase_winch_storm ;;
  ending-storm) phase_ending_storm ;;
  read-mutex) phase_read_mutex ;;
  suspend) phase_suspend ;;
  paste) phase_paste ;;
  no-window) phase_no_window ;;
  unusable) phase_unusable ;;
  *)
    tmux_log "no phase '$phase'"
    exit 2
    ;;
esac
tmux_log "PASS"
