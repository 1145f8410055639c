#!/usr/bin/env bash
# skvset.exe on its real windows, worked with the X server's keyboard and mouse as a person works
# it: the sheet's page keys and the focus after them, a list opened by a click, the calibration
# dialog opened and closed, and F5 in it as the trigger key. After every step the tool is at rest
# (live_settle), each of its windows is painted on the screen, and Escape still closes what is
# open.
#   tests/win32/live_session_test.sh BUILD   (BUILD: the Windows build folder, build/win32)
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD" >&2
  exit 2
fi
source "$(dirname "$0")/live_lib.bash"
live_setup live_session "$1"

readonly sheet='"#32770" "スキャナ設定ツール"'
readonly calibration='"#32770" "SKVｷｬﾘﾌﾞﾚｰｼｮﾝ"'
readonly calibration_button='"Button" "SKVｷｬﾘﾌﾞﾚｰｼｮﾝ"'
readonly success_box='"#32770" "スキャナ設定"'
readonly others_page=6

# The focus is on a control a person sees, not on one of a hidden page.
expect_focus_shown() {
  local focus
  focus=$(focused)
  [[ "$focus" == *'" shown'* ]] || live_fail "the focus is on no control that shows: $focus"
}

# Escape on the sheet closes it, and with it the tool.
close_sheet() {
  step "Escape closes the sheet"
  expect active "$sheet"
  key Escape
  expect_ended
}

page_keys_move_the_focus_along() {
  live_start
  expect_focus_shown
  local keys
  for keys in ctrl+Tab ctrl+Page_Down ctrl+shift+Tab ctrl+Page_Up; do
    step "$keys changes the page; the focus goes with it"
    local page_before
    page_before=$(current_page)
    key "$keys"
    [ "$(current_page)" != "$page_before" ] || live_fail "$keys left the page as it was"
    expect_focus_shown
    expect_painted
  done
  step "ctrl+Tab, then Space, Tab, Space: the keys reach the page that shows"
  key ctrl+Tab
  expect focus '"読取有効" shown checked=1'
  key space
  expect focus '"読取有効" shown checked=0'
  local before
  before=$(focused)
  key Tab
  expect_focus_shown
  [ "$(focused)" != "$before" ] || live_fail "Tab left the focus on $before"
  key space
  expect_focus_shown
  expect capture none
  expect_painted
  close_sheet
}

a_list_opened_by_a_click() {
  live_start
  key ctrl+Tab
  expect_page 1
  step "a click on the symbology list opens it"
  click_control '1003 "ComboBox"'
  expect window '"ComboLBox"'
  expect_painted
  step "Escape closes the list, not the sheet"
  key Escape
  expect_no window '"ComboLBox"'
  expect active "$sheet"
  expect_painted
  close_sheet
}

open_calibration() {
  step "the calibration button opens the dialog, which switches the scanning key off"
  click_control "$calibration_button"
  expect active "$calibration"
  expect_painted
  expect_running scanningKey 0
}

the_calibration_dialog() {
  live_start
  expect_running scanningKey 1
  step "back round from the first page to その他"
  key ctrl+Page_Up ctrl+Page_Up
  expect_page "$others_page"
  open_calibration
  step "Escape closes the dialog and puts the scanning key back"
  key Escape
  expect active "$sheet"
  expect_running scanningKey 1
  expect_running calibrationCount 0
  expect_painted
  open_calibration
  step "F5 is a trigger key: the calibration runs and its success shows"
  key F5
  expect active "$success_box"
  expect control '"Static" "設定が成功しました"'
  expect_running calibrationCount 1
  expect_painted
  step "the box's OK closes it, and the dialog with it, which puts the scanning key back"
  key Return
  expect active "$sheet"
  expect_running scanningKey 1
  expect_painted
  close_sheet
}

page_keys_move_the_focus_along
a_list_opened_by_a_click
the_calibration_dialog
live_log "passed"
