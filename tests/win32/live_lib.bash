# shellcheck shell=bash
# A live session of the Windows build: skvset.exe on its real windows, on an X display and a Wine
# prefix of the session's own, driven by the X server's own keyboard and mouse (xdotool's XTEST
# events, as a person's keys and clicks reach Wine). Source it, then call live_setup BUILD once
# and live_start for each session.
#
# What the tool shows is read from the Windows side by skvset_live_probe.exe (the page, the active
# window, the focus, the windows and the controls) and from the screen itself: Xvfb keeps its
# framebuffer in a file (-fbdir), which is what a person would see. (xwd -root is no substitute:
# under Wine it draws the later windows of one process, an open list or a dialog over the sheet,
# black, whatever they hold.)
#
# Every step waits for its effect, each wait bounded by live_deadline seconds: after a key or a
# click the tool must come to rest (live_settle), and a look at the tool polls until it holds.

live_log() { printf '%s: %s\n' "$live_name" "$*" >&2; }

live_fail() {
  live_log "FAIL: $*"
  if [ -n "${live_tool:-}" ] && [ -d "/proc/$live_tool" ]; then
    live_log "the tool shows:"
    live_probe >&2 || true
  fi
  if [ -n "${live_home:-}" ] && [ -s "$live_home/journal.log" ]; then
    live_log "the driver's journal ends with:"
    tail -n 5 "$live_home/journal.log" >&2
  fi
  exit 1
}

# What the script does next, in the log.
step() { live_log "$*"; }

live_cleanup() {
  local status=$?
  live_stop
  if [ -n "${WINEPREFIX:-}" ] && [ -n "${live_xvfb:-}" ]; then
    wineserver -k 2>/dev/null || true
  fi
  if [ -n "${live_xvfb:-}" ]; then
    kill "$live_xvfb" 2>/dev/null || true
  fi
  if [ -n "${live_scratch:-}" ] && [ -d "$live_scratch" ]; then
    rm -rf "$live_scratch"
  fi
  exit "$status"
}

# live_setup NAME BUILD: an X display with its framebuffer in a file, and the Wine prefix
# BUILD/live-prefix, for the programs of BUILD/bin.
live_setup() {
  live_name=$1
  live_build=$(realpath -e -- "$2") || { echo "$1: no build folder '$2'" >&2; exit 2; }
  live_deadline=${SKV_LIVE_DEADLINE:-20}
  local tool
  for tool in Xvfb wine wineserver winepath xdotool xwdtopnm pamcut ppmhist; do
    command -v "$tool" >/dev/null 2>&1 ||
      live_fail "$tool is not installed (scripts/install-deps win32 installs it)"
  done
  for tool in skvset.exe skvread.exe skvset_live_probe.exe; do
    [ -f "$live_build/bin/$tool" ] || live_fail "no $tool in $live_build/bin"
  done
  live_scratch=$(mktemp -d)
  trap live_cleanup EXIT
  mkdir -p "$live_scratch/screen"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -fbdir "$live_scratch/screen" -nolisten tcp \
    3>"$live_scratch/display" 2>/dev/null &
  live_xvfb=$!
  wait_for "the X display" test -s "$live_scratch/display"
  export DISPLAY=":$(cat "$live_scratch/display")"
  # shellcheck source=../../scripts/lib/wine-prefix.bash
  source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/wine-prefix.bash"
  wine_prefix_prepare "$live_build/live-prefix"
}

# wait_for WHAT COMMAND...: runs COMMAND until it succeeds, for at most live_deadline seconds.
wait_for() {
  local what=$1
  shift
  local tries=$((live_deadline * 10))
  until "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || live_fail "$what: not within $live_deadline s"
    sleep 0.1
  done
}

# live_start: skvset.exe on a fresh driver state, once its sheet shows and it has come to rest.
live_start() {
  live_home="$live_scratch/state.$RANDOM"
  mkdir -p "$live_home"
  SKVREAD_HOME="$(winepath -w "$live_home")" SKV_FRONTEND=windows \
    wine "$live_build/bin/skvset.exe" >"$live_scratch/tool.out" 2>&1 &
  live_tool=$!
  wait_for "the sheet to show" shows active '"#32770" "スキャナ設定ツール"'
  live_settle
}

# live_stop: ends the session's tool if it still runs.
live_stop() {
  if [ -n "${live_tool:-}" ] && [ -d "/proc/$live_tool" ]; then
    kill "$live_tool" 2>/dev/null || true
    wait "$live_tool" 2>/dev/null || true
  fi
  live_tool=""
}

# live_probe: what the tool shows now, as skvset_live_probe.exe prints it.
live_probe() {
  timeout "$live_deadline" wine "$live_build/bin/skvset_live_probe.exe" 2>/dev/null | tr -d '\r'
}

# shows KIND TEXT: the probe's lines of KIND (page, active, focus, capture, window or control) that
# hold TEXT, to standard output; fails when there is none.
shows() { live_probe | grep "^$1 " | grep -F -- "$2"; }

# expect KIND TEXT: waits until the tool shows it.
expect() { wait_for "expected '$1 $2'" shows "$1" "$2"; }

# expect_no KIND TEXT: waits until the tool no longer shows it.
expect_no() { wait_for "expected no '$1 $2'" not_shown "$1" "$2"; }
not_shown() { ! shows "$1" "$2"; }

# The focused control, as "CLASS" ID "TEXT" shown|hidden, and what it holds (checked=N, sel=...).
focused() { live_probe | sed -n 's/^focus //p'; }

# The sheet's page that shows, from 0.
current_page() { live_probe | sed -n 's/^page //p'; }

# expect_page N: waits until page N shows.
expect_page() { wait_for "page $1 to show" page_is "$1"; }
page_is() { [ "$(current_page)" = "$1" ]; }

# cpu_ticks: the tool's processor time so far, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$live_tool/stat" 2>/dev/null; }

# live_settle: waits until the tool spends a second next to no processor time (at most
# live_idle_ticks clock ticks; an idle message loop takes none), and fails if it keeps busy.
live_idle_ticks=${SKV_LIVE_IDLE_TICKS:-5}
live_settle() {
  local rounds=$live_deadline before after
  while [ "$rounds" -gt 0 ]; do
    [ -d "/proc/$live_tool" ] || return 0
    before=$(cpu_ticks) || return 0
    sleep 1
    after=$(cpu_ticks) || return 0
    [ $((after - before)) -le "$live_idle_ticks" ] && return 0
    rounds=$((rounds - 1))
  done
  live_fail "the tool keeps busy: $((after - before)) clock ticks in a second"
}

# key KEY...: each key pressed and released as xdotool names it (Tab, space, Escape, ctrl+Tab,
# F5, ...), then the tool comes to rest.
key() {
  local k
  for k in "$@"; do
    xdotool key "$k"
    live_settle
  done
}

# click_control TEXT: a left click in the middle of the active window's first control whose probe
# line holds TEXT ('"Button" "LABEL"', or by its ID '1003 "ComboBox"'), then the tool comes to rest.
click_control() {
  local place
  place=$(shows control "$1" | head -n 1 | grep -oE ' -?[0-9]+,-?[0-9]+,-?[0-9]+,-?[0-9]+( |$)') ||
    true
  [ -n "$place" ] || live_fail "no control $1 to click"
  local l t r b
  IFS=, read -r l t r b <<<"$place"
  xdotool mousemove $(((l + r) / 2)) $(((t + b) / 2)) click 1
  live_settle
}

# black_share L T R B: the per cent of black pixels the screen shows in that rectangle.
black_share() {
  local width=$(($3 - $1)) height=$(($4 - $2))
  local black
  black=$(xwdtopnm "$live_scratch/screen/Xvfb_screen0" 2>/dev/null |
    pamcut "$1" "$2" "$width" "$height" | ppmhist -noheader |
    awk '$1 == 0 && $2 == 0 && $3 == 0 { print $5 }')
  echo $((${black:-0} * 100 / (width * height)))
}

# expect_painted: no window of the tool is mostly black on the screen.
expect_painted() {
  local line place share
  while read -r line; do
    place=${line##* }
    share=$(black_share ${place//,/ })
    [ "$share" -lt 50 ] || live_fail "$share% of this window is black on the screen: $line"
  done < <(live_probe | grep '^window ')
}

# expect_ended: the tool has ended, within the deadline.
expect_ended() {
  wait_for "the tool to end" test ! -d "/proc/$live_tool"
  wait "$live_tool" 2>/dev/null || true
  live_tool=""
}

# running_value NAME: the running driver's value NAME as `skvread show running` prints it.
running_value() {
  SKVREAD_HOME="$(winepath -w "$live_home")" wine "$live_build/bin/skvread.exe" show running |
    tr -d '\r' | sed -n "s/^;\{0,1\} *$1 = //p"
}

# expect_running NAME VALUE: waits until the running driver's NAME is VALUE.
expect_running() { wait_for "running $1 = $2" running_is "$1" "$2"; }
running_is() { [ "$(running_value "$1")" = "$2" ]; }
