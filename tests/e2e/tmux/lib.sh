# Shared by the tmux scripts: a private tmux server with one 80x24 pane that runs skvset with its
# own driver state, and waits on what the pane shows. Source it; then call tmux_setup.

tmux_log() { printf '%s: %s\n' "$tmux_name" "$*" >&2; }

tmux_fail() {
  tmux_log "FAIL: $*"
  if [ -n "${tmux_socket:-}" ] && tmx has-session -t skv 2>/dev/null; then
    tmux_log "the pane shows:"
    tmx capture-pane -p -t skv >&2 || true
  fi
  exit 1
}

tmx() { tmux -u -L "$tmux_socket" -f /dev/null "$@"; }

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
  chmod 700 "$tmux_scratch"
  mkdir -m 700 "$tmux_scratch/run"
  tmux_home=$tmux_scratch/home  # left to the driver to create
  # The server's socket lives in the scratch folder too, under a name of this run.
  export TMUX_TMPDIR=$tmux_scratch
  unset TMUX TMUX_PANE
  tmux_socket=skvset-$$-${RANDOM}
}

# tmux_start: runs skvset in a new 80x24 pane. The pane's shell notes the terminal's settings
# before and after, writes skvset's exit status to $tmux_scratch/status and then stays, so that
# the pane can still be looked at once skvset has gone (the server's end takes it down).
tmux_start() {
  local home run dir skvset
  printf -v home '%q' "$tmux_home"
  printf -v run '%q' "$tmux_scratch/run"
  printf -v dir '%q' "$tmux_scratch"
  printf -v skvset '%q' "$tmux_skvset"
  cat >"$tmux_scratch/pane.sh" <<PANE
unset LC_ALL LC_CTYPE LC_MESSAGES LANGUAGE SKV_FRONTEND
export SKVREAD_HOME=$home XDG_RUNTIME_DIR=$run
export SKV_FRONTEND=terminal TERM=xterm-256color LANG=C.UTF-8
cd $dir || exit 99
stty -g >stty.before
stty -a >stty.before-all
$skvset
rc=\$?
stty -g >stty.after
stty -a >stty.after-all
echo "skvset ended with status \$rc"
echo \$rc >status.tmp && mv status.tmp status
exec sleep 100000
PANE
  tmx start-server \; set-option -g remain-on-exit on \; \
    new-session -d -s skv -x 80 -y 24 "exec bash $dir/pane.sh" ||
    tmux_fail "cannot start a tmux server"
}

# The skvread console on this run's driver state.
tmux_skvread() {
  SKVREAD_HOME=$tmux_home XDG_RUNTIME_DIR=$tmux_scratch/run "$tmux_skvread" "$@"
}

tmux_screen() { tmx capture-pane -p -t skv; }

# Polls until `test_fn` succeeds on the screen text, or fails with `what` after the deadline.
tmux_wait() {
  local what=$1 test_fn=$2
  local end=$((SECONDS + tmux_deadline))
  while :; do
    tmux_last=$(tmux_screen 2>/dev/null) || tmux_fail "the tmux session is gone while waiting for $what"
    if "$test_fn" "$tmux_last"; then
      return 0
    fi
    if [ -e "$tmux_scratch/status" ]; then
      tmux_fail "skvset ended (status $(cat "$tmux_scratch/status")) while waiting for $what"
    fi
    if [ "$SECONDS" -ge "$end" ]; then
      tmux_fail "no $what within ${tmux_deadline}s"
    fi
    sleep 0.1
  done
}

# Waits until the screen contains `text`.
tmux_wait_text() {
  tmux_wait_want=$2
  tmux_wait "$1" _tmux_has_text
}
_tmux_has_text() { [[ "$1" == *"$tmux_wait_want"* ]]; }

# Row N (1-based) of a screen text.
tmux_row() { printf '%s\n' "$1" | sed -n "${2}p"; }

# The current tab's title: the one the tab row puts in brackets.
tmux_current_tab() {
  tmux_row "$1" 2 | sed -n 's/^[^[]*\[\([^]]*\)\].*$/\1/p'
}

# Waits until the tab row shows `title` as the current tab.
tmux_wait_tab() {
  tmux_wait_want=$1
  tmux_wait "the tab row with '$1' current" _tmux_tab_is
}
_tmux_tab_is() { [ "$(tmux_current_tab "$1")" = "$tmux_wait_want" ]; }

# Waits until skvset has ended; its exit status is then in tmux_status.
tmux_wait_ended() {
  local end=$((SECONDS + tmux_deadline))
  while [ ! -e "$tmux_scratch/status" ]; do
    if ! tmx has-session -t skv 2>/dev/null; then
      tmux_fail "the tmux session is gone before skvset ended"
    fi
    if [ "$(tmx display -p -t skv '#{pane_dead}')" = 1 ]; then
      tmux_fail "the pane's shell died before skvset ended"
    fi
    if [ "$SECONDS" -ge "$end" ]; then
      tmux_fail "skvset did not end within ${tmux_deadline}s"
    fi
    sleep 0.1
  done
  tmux_status=$(cat "$tmux_scratch/status")
}

# True once the tab row shows a current tab other than $tmux_wait_want.
_tmux_tab_moved() {
  local now
  now=$(tmux_current_tab "$1")
  [ -n "$now" ] && [ "$now" != "$tmux_wait_want" ]
}
