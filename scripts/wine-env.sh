# Sourced by the scripts that run Windows programs: prepares the Wine prefix
# named by WINEPREFIX and a display.
#
#   mirero_wine_prefix   creates the prefix on first use (code page 932, no
#                        installer prompts, the dialog font mapped to a
#                        Japanese font, Wine drawing the window frames)
#   mirero_display       uses $DISPLAY when set, else starts (once) a private
#                        Xvfb whose number is kept beside the prefix
#
# LC_ALL is passed through `env` rather than assigned, since the Linux side
# need not have the locale installed.

MIRERO_LOCALE=ja_JP.UTF-8
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEDEBUG="${WINEDEBUG:--all}"

mirero_wine() {
  env LC_ALL=$MIRERO_LOCALE wine "$@"
}

mirero_wine_prefix() {
  local stamp="$WINEPREFIX/.mirero-ready"
  [ -f "$stamp" ] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    [ -f "$stamp" ] && exit 0
    env LC_ALL=$MIRERO_LOCALE wineboot -i >/dev/null 2>&1 9>&- || true
    local reg="$WINEPREFIX/.mirero.reg"
    # The dialog's font and the usual Japanese UI fonts are drawn with IPA
    # Gothic; Wine draws the caption itself and manages the windows itself
    # (there is no window manager on a virtual display).
    {
      printf 'REGEDIT4\r\n\r\n'
      printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
      for f in 'ＭＳ ゴシック' 'ＭＳ Ｐゴシック' 'MS Gothic' 'MS PGothic' 'MS UI Gothic' 'MS Shell Dlg' 'MS Shell Dlg 2' 'Tahoma'; do
        printf '"%s"="IPAGothic"\r\n' "$f"
      done
      printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Decorated"="N"\r\n'
      # Unmanaged windows: with no window manager to answer, Wine would
      # wait two seconds for each window to be hidden or destroyed.
      printf '"Managed"="N"\r\n'
    } | iconv -f UTF-8 -t CP932 > "$reg"
    env LC_ALL=$MIRERO_LOCALE wine regedit "$(winepath -w "$reg" 2>/dev/null)" >/dev/null 2>&1 9>&-
    env LC_ALL=$MIRERO_LOCALE wineserver -w
    touch "$stamp"
  ) 9>"$WINEPREFIX.lock"
}

mirero_display() {
  if [ -n "${DISPLAY:-}" ]; then return 0; fi
  local state="$WINEPREFIX.display"
  (
    flock 9
    if [ -f "$state" ]; then
      local n; n=$(cat "$state")
      if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$(cat "$state.pid" 2>/dev/null)" 2>/dev/null; then
        exit 0
      fi
    fi
    local n=90
    exec 8>/tmp/.mirero-xvfb.lock
    flock 8
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    setsid Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 8>&- 9>&- &
    echo $! > "$state.pid"
    for _ in $(seq 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    echo "$n" > "$state"
    flock -u 8
  ) 9>"$WINEPREFIX.display.lock"
  DISPLAY=":$(cat "$state")"
  export DISPLAY
}

# Keeps the prefix's wine server up between the many short runs of a test
# session (it ends by itself a minute after the last program).
mirero_wine_server() {
  env LC_ALL=$MIRERO_LOCALE wineserver -p60 </dev/null >/dev/null 2>&1 || true
  # Wine's own background processes (services, the desktop window) outlive
  # the program that starts them and keep its output streams open, so a
  # caller reading the program's output through a pipe (ctest) would wait
  # for them. Start them here, with no streams of the caller's.
  env LC_ALL=$MIRERO_LOCALE wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

# Stops the private display and the prefix's wine server.
mirero_wine_stop() {
  local state="$WINEPREFIX.display"
  if [ -f "$state.pid" ]; then
    kill "$(cat "$state.pid")" 2>/dev/null || true
    rm -f "$state" "$state.pid"
  fi
  [ -d "$WINEPREFIX" ] && env LC_ALL=$MIRERO_LOCALE wineserver -k 2>/dev/null || true
}
