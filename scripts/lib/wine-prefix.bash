# The Wine prefix the Windows build runs in, one set-up for scripts/test-win32 and
# scripts/start-win32: source this file, then `wine_prefix_prepare FOLDER`.

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine takes its locale from the environment: the system's own buttons (OK, Cancel, Yes, No) read
# in Japanese, as on the terminal.
export LANG=ja_JP.UTF-8
unset LC_ALL

# Makes the prefix FOLDER or brings it up to date with this file, and exports WINEPREFIX. A prefix
# set up by this very file is left as it is, and so are the programs running in it.
wine_prefix_prepare() {
  export WINEPREFIX="$1"
  local done_mark="$WINEPREFIX/.skvset-prepared"
  local this_setup
  this_setup="$(sha256sum "${BASH_SOURCE[0]}" | cut -d' ' -f1)"
  if [ -f "$WINEPREFIX/system.reg" ] && [ "$(cat "$done_mark" 2>/dev/null)" = "$this_setup" ]; then
    # Wine's services up once, not again for each program that follows.
    wineboot >/dev/null 2>&1
    return 0
  fi
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  # Wine's own faces (Marlett draws the captions' buttons), which Debian installs beside Wine
  # and the prefix does not find there.
  cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
  # One desktop window for every top-level window: no window manager is needed, nothing waits
  # for one (without it Wine waits about two seconds whenever a top-level window goes away), and
  # a photograph is one picture.
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 800x600 /f >/dev/null 2>&1
  # The terminal's "System" font reaches the dialogs as "MS UI Gothic", a proportional face:
  # IPA's proportional Gothic stands in for it (the fixed-width IPA Gothic clips the labels).
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS UI Gothic' /d 'IPAPGothic' /f \
    >/dev/null 2>&1
  # The desktop is chosen when Wine starts: start it again with these settings.
  wineserver -k 2>/dev/null || true
  wineserver -w
  wineboot >/dev/null 2>&1
  echo "$this_setup" >"$done_mark"
}
