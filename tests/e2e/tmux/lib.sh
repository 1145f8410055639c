# shellcheck shell=bash
# Shared by the tmux scripts: a private tmux server with one 80x24 pane that runs skvset with its
# own driver state, and waits on what the pane shows. Source it; then call tmux_usage and
# tmux_setup.
#
# Every look at the screen is a wait: tmux draws what skvset writes as it arrives, so one capture
# may hold half a frame. A check on the screen therefore polls until all its parts hold on one
# capture, and fails with the part that did not once the deadline has passed.

tmux_log() { printf '%s: %s\n' "$tmux_name" "$*" >&2; }

tmux_fail() {
  tmux_log "FAIL: $*"
  if [ -n "${tmux_scratch:-}" ] && [ -s "$tmux_scratch/tmux.err" ]; then
    tmux_log "tmux said:"
    cat "$tmux_scratch/tmux.err" >&2
  fi
  if [ -n "${tmux_socket:-}" ] && tmx has-session -t skv 2>/dev/null; then
    if [ -n "${tmux_pane:-}" ]; then
      tmux_log "the pane shows:"
      tmx capture-pane -p -t "$tmux_pane" >&2 || true
    fi
  fi
  if [ -n "${tmux_scratch:-}" ] && [ -e "$tmux_scratch/status" ]; then
    tmux_log "skvset ended with status $(cat "$tmux_scratch/status")"
  fi
  if [ -n "${tmux_home:-}" ] && [ -s "$tmux_home/journal.log" ]; then
    tmux_log "the driver's journal ends with:"
    tail -n 5 "$tmux_home/journal.log" >&2
  fi
  exit 1
}

tmx() { tmux -u -L "$tmux_socket" -f /dev/null "$@"; }

# tmux_usage N USAGE ARGS...: ends the script with its usage unless it was given N arguments.
tmux_usage() {
  local want=$1 usage=$2
  shift 2
  if [ $# -ne "$want" ]; then
    echo "usage: $0 $usage" >&2
    exit 2
  fi
}

# What the script does next, in the log.
step() { tmux_log "$*"; }

# Keys to the pane, by tmux's names for them.
keys() { tmx send-keys -t "$tmux_pane" "$@"; }

tmux_cleanup() {
  local status=$?
  if [ -n "${tmux_socket:-}" ]; then
    tmx kill-server >/dev/null 2>&1 || true
  fi
  if [ -n "${tmux_scratch:-}" ] && [ -d "$tmux_scratch" ]; then
    if [ "$status" -eq 0 ] || [ -z "${SKV_TMUX_KEEP:-}" ]; then
      rm -rf "$tmux_scratch"
    else
      tmux_log "scratch kept in $tmux_scratch"
    fi
  fi
  exit "$status"
}

# tmux_setup NAME SKVSET SKVREAD: checks the tools and makes the scratch folder with a fresh driver
# state and runtime folder.
tmux_setup() {
  tmux_name=$1
  if ! command -v tmux >/dev/null 2>&1; then
    tmux_log "FAIL: tmux is not installed (scripts/install-deps installs it)"
    exit 1
  fi
  tmux_skvset=$(realpath -e -- "$2" 2>/dev/null) || tmux_skvset=$2
  tmux_skvread=$(realpath -e -- "$3" 2>/dev/null) || tmux_skvread=$3
  # How long any one step may take; generous, since the machine may be busy.
  tmux_deadline=${SKV_TMUX_DEADLINE:-60}
  [ -x "$tmux_skvset" ] || tmux_fail "no skvset program at '$tmux_skvset'"
  [ -x "$tmux_skvread" ] || tmux_fail "no skvread program at '$tmux_skvread'"
  trap tmux_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM HUP
  tmux_scratch=$(mktemp -d "${TMPDIR:-/tmp}/skvset-tmux.XXXXXX") || tmux_fail "no scratch folder"
  # A socket path has room for about 100 bytes; a long TMPDIR would not leave it that.
  if [ "${#tmux_scratch}" -gt 60 ]; then
    rm -rf "$tmux_scratch"
    tmux_scratch=$(mktemp -d /tmp/skvset-tmux.XXXXXX) || tmux_fail "no scratch folder in /tmp"
  fi
  chmod 700 "$tmux_scratch"
  mkdir -m 700 "$tmux_scratch/run" "$tmux_scratch/tmux"
  tmux_home=$tmux_scratch/home  # left to the driver to create
  # The server's socket folder is this run's own, so that no other server, no shared
  # /tmp/tmux-UID and no tmux this test was started from can get in the way.
  export TMUX_TMPDIR=$tmux_scratch/tmux
  unset TMUX TMUX_PANE
  tmux_socket=skvset-$$
  tmux_pane=""
  unset tmux_status
}

# The terminal and locale skvset finds in the pane. A script may set these before tmux_start:
#   tmux_term    TERM (xterm-256color)
#   tmux_lang    LANG (C.UTF-8); set but empty leaves LANG unset
#   tmux_lc_all  LC_ALL; unset or empty leaves LC_ALL unset
#   tmux_no_alternate  non-empty for a TERM without an alternate screen: skvset's last screen
#                stays when it ends, and tmux_check_restored looks for the shell's line below it
# Prints the shell lines that set them up, after the usual clean-up of the locale.
tmux_pane_env() {
  local term lang lc_all
  printf -v term '%q' "${tmux_term:-xterm-256color}"
  printf 'unset LC_ALL LC_CTYPE LC_MESSAGES LANGUAGE SKV_FRONTEND LANG\n'
  printf 'export SKV_FRONTEND=terminal TERM=%s\n' "$term"
  if [ -n "${tmux_lang-C.UTF-8}" ]; then
    printf -v lang '%q' "${tmux_lang-C.UTF-8}"
    printf 'export LANG=%s\n' "$lang"
  fi
  if [ -n "${tmux_lc_all:-}" ]; then
    printf -v lc_all '%q' "$tmux_lc_all"
    printf 'export LC_ALL=%s\n' "$lc_all"
  fi
}

# The lines a pane's script starts with: tmux_pane_env, then this run's driver state and runtime
# folder, and the scratch folder as the current one.
tmux_pane_prelude() {
  local home run dir
  printf -v home '%q' "$tmux_home"
  printf -v run '%q' "$tmux_scratch/run"
  printf -v dir '%q' "$tmux_scratch"
  tmux_pane_env
  printf 'export SKVREAD_HOME=%s XDG_RUNTIME_DIR=%s\n' "$home" "$run"
  printf 'cd %s || exit 99\n' "$dir"
}

# tmux_start: runs skvset in a new 80x24 pane, with the NAME=VALUE words of the array
# tmux_skvset_env added to its environment as it starts (the pane's shell would set COLUMNS and
# LINES anew after each command it runs). Everything written to the pane's terminal is kept in
# $tmux_scratch/pane.out. The pane's shell notes skvset's process id and the
# terminal's settings before and after, writes skvset's exit status to $tmux_scratch/status and
# then stays, so that the pane can still be looked at once skvset has gone (the server's end
# takes it down).
#
# With tmux_job_control set the pane's shell runs skvset as a job, as an interactive shell
# would: when the job stops (Ctrl-Z) the shell notes the terminal's settings in stty.stopped,
# makes the file `stopped`, waits for the file `resume` and then brings the job back with fg.
# The words of tmux_stty, when set, change the terminal's settings (stty) before skvset starts.
tmux_start() {
  local dir skvset attempt assignment environment=""
  printf -v dir '%q' "$tmux_scratch"
  printf -v skvset '%q' "$tmux_skvset"
  for assignment in ${tmux_skvset_env[@]+"${tmux_skvset_env[@]}"}; do
    printf -v assignment '%q' "$assignment"
    environment+=" $assignment"
  done
  {
    tmux_pane_prelude
    cat <<PANE
${tmux_job_control:+set -m}
# skvset starts once everything the pane is sent is kept, its first words included.
until [ -e piped ]; do sleep 0.05; done
${tmux_stty:+stty $tmux_stty}
stty -g >stty.before
stty -a >stty.before-all
bash -c 'echo \$\$ >skvset.pid.tmp && mv skvset.pid.tmp skvset.pid && exec env${environment} "\$0"' $skvset
rc=\$?
# A job that stops breaks the shell out of any loop it runs, so this goes on by recursion.
stopped() {
  stty -g >stty.stopped
  stty -a >stty.stopped-all
  echo stopped >stopped.tmp && mv stopped.tmp stopped
  until [ -e resume ]; do sleep 0.1; done
  rm -f resume stopped
  fg >/dev/null
  rc=\$?
  [ "\$rc" -ne 148 ] || stopped
}
# 148 is 128 + SIGTSTP: the job stopped.
[ -z "${tmux_job_control:-}" ] || [ "\$rc" -ne 148 ] || stopped
stty -g >stty.after
stty -a >stty.after-all
echo "skvset ended with status \$rc"
echo \$rc >status.tmp && mv status.tmp status
exec sleep 100000
PANE
  } >"$tmux_scratch/pane.sh"
  # A server that is still coming up or has just gone can refuse a client; try again a few times.
  for attempt in 1 2 3; do
    tmux_pane=$(tmx start-server \; set-option -g remain-on-exit on \; \
      new-session -d -P -F '#{pane_id}' -s skv -x 80 -y 24 "exec bash $dir/pane.sh" \
      2>>"$tmux_scratch/tmux.err") && [ -n "$tmux_pane" ] && break
    tmux_log "tmux server start, attempt $attempt, failed: $(tail -n 1 "$tmux_scratch/tmux.err")"
    tmx kill-server >/dev/null 2>&1
    tmux_pane=""
    sleep 1
  done
  [ -n "$tmux_pane" ] || tmux_fail "cannot start a tmux server with a session"
  tmx pipe-pane -O -t "$tmux_pane" "exec cat >>$dir/pane.out" 2>>"$tmux_scratch/tmux.err" ||
    tmux_fail "cannot keep what the pane is sent"
  touch "$tmux_scratch/piped"
  local end=$((SECONDS + tmux_deadline))
  until [ "$(tmx display -p -t "$tmux_pane" '#{pane_width}x#{pane_height}' 2>>"$tmux_scratch/tmux.err")" = 80x24 ]; do
    [ "$SECONDS" -lt "$end" ] || tmux_fail "the tmux pane $tmux_pane is not there at 80x24"
    sleep 0.1
  done
}

# skvset's process id in the pane, once the pane's shell has started it.
tmux_skvset_pid() {
  local end=$((SECONDS + tmux_deadline))
  until [ -s "$tmux_scratch/skvset.pid" ]; do
    [ "$SECONDS" -lt "$end" ] || tmux_fail "skvset was not started within ${tmux_deadline}s"
    sleep 0.1
  done
  cat "$tmux_scratch/skvset.pid"
}

# The bytes skvset has read so far. While it waits it reads nothing but its terminal and its
# signal pipe, so this tells when keys sent to it have been taken in.
tmux_bytes_read() { sed -n 's/^rchar: //p' "/proc/$1/io"; }

# tmux_wait_read PID COUNT: waits until skvset (process PID) has read COUNT bytes in all.
tmux_wait_read() {
  local end=$((SECONDS + tmux_deadline)) got
  while got=$(tmux_bytes_read "$1") && [ "${got:-0}" -lt "$2" ]; do
    [ "$SECONDS" -lt "$end" ] || tmux_fail "skvset has read $got bytes, not the $2 expected"
    sleep 0.1
  done
}

# The skvread console on this run's driver state.
tmux_skvread() {
  SKVREAD_HOME=$tmux_home XDG_RUNTIME_DIR=$tmux_scratch/run "$tmux_skvread" "$@"
}

# The driver state is one the console finds sound.
tmux_check_state() {
  tmux_skvread check >/dev/null || tmux_fail "skvread check finds fault with the driver state"
}

# tmux_expect_value WHAT KEY WANT: `skvread show WHAT` (settings, running) has the line
# "KEY = WANT", the value written as the console writes it.
tmux_expect_value() {
  local line
  line=$(tmux_skvread show "$1" | grep -m 1 "^$2 = ") || tmux_fail "no $2 in skvread show $1"
  [ "$line" = "$2 = $3" ] || tmux_fail "skvread show $1 has '$line', wanted '$2 = $3'"
}

tmux_screen() { tmx capture-pane -p -t "$tmux_pane"; }

# Waits until two captures a little apart, with the cursor's place, are the same, so that a
# redraw is not caught halfway. The last capture is then in tmux_last.
tmux_wait_still() {
  local end=$((SECONDS + tmux_deadline)) before now
  before=$(tmux_screen; tmx display -p -t "$tmux_pane" '#{cursor_x},#{cursor_y}')
  while :; do
    sleep 0.2
    now=$(tmux_screen; tmx display -p -t "$tmux_pane" '#{cursor_x},#{cursor_y}')
    if [ "$now" = "$before" ]; then
      tmux_last=$(tmux_screen)
      return 0
    fi
    [ "$SECONDS" -lt "$end" ] || tmux_fail "the screen does not settle"
    before=$now
  done
}

# The terminal's cursor and the cell under it, as "X Y SHOWN REVERSE UNDERLINE" (0 or 1 each of
# the last three), read from tmux's capture of the cursor's row with its attributes.
tmux_cursor_cell() {
  local x y shown line rest seg width col=0 reverse=0 underline=0 code codes
  read -r x y shown < <(tmx display -p -t "$tmux_pane" '#{cursor_x} #{cursor_y} #{cursor_flag}')
  line=$(tmx capture-pane -p -e -t "$tmux_pane" -S "$y" -E "$y")
  rest=$line
  while [ -n "$rest" ]; do
    if [[ $rest =~ ^$'\e'\[([0-9\;]*)m ]]; then
      IFS=';' read -ra codes <<<"${BASH_REMATCH[1]:-0}"
      for code in "${codes[@]}"; do
        case $code in
          0 | "") reverse=0 underline=0 ;;
          7) reverse=1 ;;
          27) reverse=0 ;;
          4) underline=1 ;;
          24) underline=0 ;;
        esac
      done
      rest=${rest:${#BASH_REMATCH[0]}}
      continue
    fi
    seg=${rest%%$'\e'*}
    [ -n "$seg" ] || seg=${rest:0:1}  # an escape that sets no attribute
    width=$(printf '%s' "$seg" | LC_ALL=C.UTF-8 wc -L)
    [ "$x" -ge $((col + width)) ] || break
    col=$((col + width))
    rest=${rest:${#seg}}
  done
  [ -n "$rest" ] || reverse=0 underline=0  # past the row's text: a blank
  echo "$x $y $shown $reverse $underline"
}

# True when the cursor stands in the control drawn as the focus (reverse video), shown as a
# caret in a text field (the underlined cells) and hidden elsewhere; tmux_cursor has its place.
_tmux_cursor_on_focus() {
  local x y shown reverse underline
  read -r x y shown reverse underline < <(tmux_cursor_cell)
  tmux_cursor="$x,$y"
  tmux_why="the cursor at $x,$y (shown=$shown) stands on a cell with reverse=$reverse underline=$underline"
  [ "$reverse" = 1 ] && [ "$shown" = "$underline" ]
}

# Row N (1-based) of a screen text.
tmux_row() { printf '%s\n' "$1" | sed -n "${2}p"; }

# The current tab's title: the one the tab row puts in brackets.
tmux_current_tab() {
  tmux_row "$1" 2 | sed -n 's/^[^[]*\[\([^]]*\)\].*$/\1/p'
}

# tmux_wait WHAT FN [ARGS...]: polls until `FN SCREEN ARGS...` succeeds, or fails with WHAT and
# the reason FN left in tmux_why after the deadline. Until skvset has been seen to end (by
# tmux_wait_ended), its end is a failure too.
tmux_wait() {
  local what=$1 test_fn=$2
  shift 2
  local end=$((SECONDS + tmux_deadline))
  tmux_why=""
  while :; do
    if tmux_last=$(tmux_screen 2>/dev/null); then
      if "$test_fn" "$tmux_last" "$@"; then
        return 0
      fi
    elif ! tmx has-session -t skv 2>/dev/null; then
      tmux_fail "the tmux session is gone while waiting for $what"
    else
      tmux_why="the pane cannot be captured"
    fi
    if [ -z "${tmux_status+set}" ] && [ -e "$tmux_scratch/status" ]; then
      tmux_fail "skvset ended (status $(cat "$tmux_scratch/status")) while waiting for $what${tmux_why:+ ($tmux_why)}"
    fi
    if [ "$SECONDS" -ge "$end" ]; then
      tmux_fail "waited ${tmux_deadline}s for $what: $tmux_why"
    fi
    sleep 0.1
  done
}

# One check on a screen text; on failure tmux_why says what is wrong.
#   has:TEXT       the screen shows TEXT
#   lacks:TEXT     it does not
#   row:N:TEXT     row N shows TEXT
#   tab:TITLE      the current tab is TITLE
#   count:TEXT:N   TEXT is on the screen exactly N times
#   last:TEXT      the last row that is not blank shows TEXT
_tmux_check() {
  local screen=$1 check=$2 rest n text got
  case $check in
    has:*)
      text=${check#has:}
      [[ "$screen" == *"$text"* ]] || tmux_why="'$text' is not on the screen"
      ;;
    lacks:*)
      text=${check#lacks:}
      [[ "$screen" != *"$text"* ]] || tmux_why="'$text' is still on the screen"
      ;;
    row:*)
      rest=${check#row:}
      n=${rest%%:*}
      text=${rest#*:}
      got=$(tmux_row "$screen" "$n")
      [[ "$got" == *"$text"* ]] || tmux_why="row $n is '$got', without '$text'"
      ;;
    tab:*)
      text=${check#tab:}
      got=$(tmux_current_tab "$screen")
      [ "$got" = "$text" ] || tmux_why="the current tab is '$got', not '$text'"
      ;;
    count:*)
      rest=${check#count:}
      n=${rest##*:}
      text=${rest%:*}
      got=$(printf '%s\n' "$screen" | grep -oF -- "$text" | wc -l)
      [ "$got" -eq "$n" ] || tmux_why="'$text' is on the screen $got times, not $n"
      ;;
    last:*)
      text=${check#last:}
      got=$(printf '%s\n' "$screen" | grep -v '^[[:space:]]*$' | tail -n 1)
      [[ "$got" == *"$text"* ]] || tmux_why="the last row that is not blank is '$got', without '$text'"
      ;;
    *)
      tmux_fail "unknown screen check '$check'"
      ;;
  esac
  [ -z "$tmux_why" ]
}

_tmux_all() {
  local screen=$1 check
  shift
  tmux_why=""
  for check in "$@"; do
    _tmux_check "$screen" "$check" || return 1
  done
}

# tmux_expect WHAT CHECK...: waits until one capture passes every check (see _tmux_check).
tmux_expect() {
  local what=$1
  shift
  tmux_wait "$what" _tmux_all "$@"
}

# Waits until the screen contains `text`.
tmux_wait_text() { tmux_expect "$1" "has:$2"; }

# Waits until the tab row shows `title` as the current tab.
tmux_wait_tab() { tmux_expect "the tab row with '$1' current" "tab:$1"; }

# tmux_goto_page N TITLE: PgDn from the first page to page N (0-based), waiting for its tab.
tmux_goto_page() {
  local i
  for ((i = 0; i < $1; i++)); do
    keys NPage
  done
  tmux_wait_tab "$2"
}

# tmux_wait_format WHAT FORMAT WANT [TARGET]: waits until tmux expands FORMAT to WANT for the
# pane (or TARGET).
tmux_wait_format() {
  local what=$1 format=$2 want=$3 target=${4:-$tmux_pane} got
  local end=$((SECONDS + tmux_deadline))
  while :; do
    got=$(tmx display -p -t "$target" "$format" 2>/dev/null) || got="(no answer from tmux)"
    [ "$got" != "$want" ] || return 0
    if [ "$SECONDS" -ge "$end" ]; then
      tmux_fail "$what: tmux shows '$got', wanted '$want'"
    fi
    sleep 0.1
  done
}

# Waits until skvset has ended; its exit status is then in tmux_status.
tmux_wait_ended() {
  local end=$((SECONDS + tmux_deadline))
  while [ ! -e "$tmux_scratch/status" ]; do
    if ! tmx has-session -t skv 2>/dev/null; then
      tmux_fail "the tmux session is gone before skvset ended"
    fi
    if [ "$(tmx display -p -t "$tmux_pane" '#{pane_dead}')" = 1 ]; then
      tmux_fail "the pane's shell died before skvset ended"
    fi
    if [ "$SECONDS" -ge "$end" ]; then
      tmux_fail "skvset did not end within ${tmux_deadline}s"
    fi
    sleep 0.1
  done
  tmux_status=$(cat "$tmux_scratch/status")
}

# The same, and the status is 0.
tmux_wait_ended_ok() {
  tmux_wait_ended
  [ "$tmux_status" = 0 ] || tmux_fail "skvset ended with status $tmux_status"
}

# tmux_check_paste_mode on|off: the last word skvset sent on bracketed paste (mode 2004) turned
# it on or off (tmux has no format that shows the mode); off holds too where none was sent, as a
# start that ends before it takes the screen sends none. Waits for what tmux passes on to reach
# pane.out.
tmux_check_paste_mode() {
  local end=$((SECONDS + tmux_deadline)) last want=$'\e[?2004l'
  [ "$1" = off ] || want=$'\e[?2004h'
  while :; do
    last=$(LC_ALL=C grep -ao $'\e\\[?2004[hl]' "$tmux_scratch/pane.out" 2>/dev/null | tail -n 1)
    [ "$last" != "$want" ] || return 0
    [ "$1" != off ] || [ -n "$last" ] || return 0
    [ "$SECONDS" -lt "$end" ] ||
      tmux_fail "bracketed paste is not $1: the last switch of it sent was '${last:1}' (empty: none)"
    sleep 0.1
  done
}

# After tmux_wait_ended: the terminal as skvset left it is the one it found. Main screen, cursor
# shown, no mouse reports, normal keypad, and the same line settings.
tmux_check_restored() {
  # The shell's line comes after everything skvset wrote, so once it shows, tmux has taken in
  # skvset's last words to the terminal too.
  if [ -n "${tmux_no_alternate:-}" ]; then
    tmux_expect "the shell's line below skvset's last screen" \
      "last:skvset ended with status $tmux_status"
  else
    tmux_expect "the shell's line after skvset" "has:skvset ended with status $tmux_status" \
      "lacks:スキャナ設定ツール"
  fi
  tmux_wait_format "the terminal was not given back" \
    'alternate=#{alternate_on} cursor=#{cursor_flag} mouse=#{mouse_any_flag}#{mouse_standard_flag}#{mouse_button_flag}#{mouse_sgr_flag} keypad=#{keypad_cursor_flag}#{keypad_flag}' \
    "alternate=0 cursor=1 mouse=0000 keypad=00"
  tmux_check_paste_mode off
  [ -s "$tmux_scratch/stty.after" ] || tmux_fail "the pane's shell noted no terminal settings after skvset"
  cmp -s "$tmux_scratch/stty.before" "$tmux_scratch/stty.after" || {
    diff "$tmux_scratch/stty.before-all" "$tmux_scratch/stty.after-all" >&2
    tmux_fail "the terminal's line settings differ from before skvset"
  }
  local flag
  for flag in icanon echo icrnl opost isig; do
    tr ' ;' '\n\n' <"$tmux_scratch/stty.after-all" | grep -qx -- "$flag" ||
      tmux_fail "the terminal is left without '$flag' (stty -a: $(tr '\n' ' ' <"$tmux_scratch/stty.after-all"))"
  done
}

# Esc on the sheet ends the program, and the terminal is given back as it was.
tmux_close_and_end() {
  step "Esc: close the sheet"
  keys Escape
  tmux_wait_ended_ok
  tmux_check_restored
}

# True once the tab row shows a current tab other than $2.
_tmux_tab_moved() {
  local now
  now=$(tmux_current_tab "$1")
  tmux_why="the current tab is still '$now'"
  [ -n "$now" ] && [ "$now" != "$2" ]
}
