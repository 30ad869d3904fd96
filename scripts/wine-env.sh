# shellcheck shell=bash
# Sourced by the scripts that run Windows programs: prepares the Wine prefix
# named by WINEPREFIX and a display. Also gives what scripts/script-env.sh
# gives (the build folder, the settings that count).
#
#   mirero_wine ARG...   runs wine in the Japanese locale (code page 932)
#   mirero_exec_wine ARG...
#                        the same in place of the calling shell
#   mirero_wine_tool TOOL ARG...
#                        the same for another of Wine's programs (wineserver,
#                        wineboot)
#   mirero_prefix_current
#                        true when the prefix exists with the current set-up
#   mirero_wine_prefix   creates the prefix on first use (code page 932, no
#                        installer prompts, the dialog font mapped to a
#                        Japanese font, Wine drawing the window frames), and
#                        brings an older prefix's set-up up to date
#   mirero_display       uses $DISPLAY when set (and fails with a message
#                        when nothing answers there), else starts (once) a
#                        private Xvfb for the prefix, shared by all its
#                        users and stopped after the last of them; the
#                        server picks its own free number, which is kept
#                        beside the prefix
#   mirero_wine_server   keeps the prefix's wine server up for a session
#   mirero_wine_stop     stops the private display and the wine server
#
# A relative WINEPREFIX is taken from the current folder.

# shellcheck source=script-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/script-env.sh"

MIRERO_LOCALE=ja_JP.UTF-8
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEDEBUG="${WINEDEBUG:--all}"

# The prefix set-up's version, kept in the stamp: a prefix made with an
# older set-up gets the current one on its next use.
MIRERO_PREFIX_VERSION=2

# The Japanese fonts that stand in for the Windows ones (fonts-vlgothic):
# a gothic face with fixed-pitch Latin letters like the dialog's font, and
# its proportional sibling. Both draw every glyph inside their line, the
# underscore and the descenders included, so an edit one line high shows
# them all.
MIRERO_FONT_FIXED="VL Gothic"
MIRERO_FONT_PROPORTIONAL="VL PGothic"

mirero_absolute_prefix() {
  : "${WINEPREFIX:?WINEPREFIX is not set}"
  case $WINEPREFIX in /*) ;; *) WINEPREFIX=$(realpath -m "$WINEPREFIX") ;; esac
  export WINEPREFIX
}

# LC_ALL is passed through `env` rather than assigned, since the Linux side
# need not have the locale installed.
mirero_wine_tool() {
  env LC_ALL="$MIRERO_LOCALE" "$@"
}

mirero_wine() {
  mirero_wine_tool wine "$@"
}

# The same in place of the calling shell, as a wrapper's last step: whoever
# stops the shell (ctest, timeout, a kill of its process) stops wine itself.
mirero_exec_wine() {
  exec env LC_ALL="$MIRERO_LOCALE" wine "$@"
}

mirero_prefix_current() {
  mirero_absolute_prefix
  [ "$(cat "$WINEPREFIX/.mirero-ready" 2>/dev/null)" = "version $MIRERO_PREFIX_VERSION" ]
}

mirero_wine_prefix() {
  mirero_absolute_prefix
  mirero_prefix_current && return 0
  local stamp="$WINEPREFIX/.mirero-ready"
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    mirero_prefix_current && exit 0
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      mirero_wine_tool wineboot -i >/dev/null 2>&1 9>&- || true
    fi
    # Wine draws the caption buttons and scroll-bar arrows with its Marlett
    # font, but reads the fonts of its own data folder (fonts-wine) only from
    # the prefix's font folder.
    local fonts="$WINEPREFIX/drive_c/windows/Fonts"
    mkdir -p "$fonts"
    if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
      cp -f /usr/share/wine/fonts/marlett.ttf "$fonts/"
    fi
    local reg="$WINEPREFIX/.mirero.reg"
    # The dialog's font and the usual Japanese UI fonts are drawn with the
    # fonts above; Wine draws the caption itself and manages the windows
    # itself (there is no window manager on a virtual display).
    {
      printf 'REGEDIT4\r\n\r\n'
      printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
      for f in 'ＭＳ ゴシック' 'MS Gothic'; do
        printf '"%s"="%s"\r\n' "$f" "$MIRERO_FONT_FIXED"
      done
      for f in 'ＭＳ Ｐゴシック' 'MS PGothic' 'MS UI Gothic' 'MS Shell Dlg' 'MS Shell Dlg 2' 'Tahoma'; do
        printf '"%s"="%s"\r\n' "$f" "$MIRERO_FONT_PROPORTIONAL"
      done
      printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Decorated"="N"\r\n'
      # Unmanaged windows: with no window manager to answer, Wine would
      # wait two seconds for each window to be hidden or destroyed.
      printf '"Managed"="N"\r\n'
    } | iconv -f UTF-8 -t CP932 > "$reg"
    mirero_wine regedit "$(winepath -w "$reg" 2>/dev/null)" >/dev/null 2>&1 9>&-
    mirero_wine_tool wineserver -w
    echo "version $MIRERO_PREFIX_VERSION" > "$stamp"
  ) 9>"$WINEPREFIX.lock"
}

# How long a virtual display may take to start, in seconds: Xvfb answers
# within a second on a quiet machine, within a few under load.
MIRERO_DISPLAY_START_LIMIT=30

# True when the private display recorded in STATE is still there: the Xvfb
# started for it runs and answers on its number (the socket files may have
# been cleaned away; clients reach the server without them).
mirero_display_alive() {
  local state=$1 n pid
  n=$(cat "$state" 2>/dev/null) && pid=$(cat "$state.pid" 2>/dev/null) || return 1
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ] &&
    xdpyinfo -display ":$n" >/dev/null 2>&1
}

mirero_display() {
  if [ -n "${DISPLAY:-}" ]; then
    if ! xdpyinfo >/dev/null 2>&1; then
      echo "cannot open the display $DISPLAY (no X server answers there);" \
        "unset DISPLAY to run on a virtual display" >&2
      return 1
    fi
    return 0
  fi
  mirero_absolute_prefix
  local state="$WINEPREFIX.display"
  # Everyone who uses the private display holds this lock shared, and so do
  # the Wine processes they start, which inherit it; a watcher started with
  # the display takes it exclusively, that is once the last of them (the
  # wine server included) has ended, and stops the display.
  exec {MIRERO_DISPLAY_USERS}>>"$state.users"
  flock -s "$MIRERO_DISPLAY_USERS"
  if ! (
    flock 9
    mirero_display_alive "$state" && exit 0
    rm -f "$state" "$state.pid"
    # The server chooses its number itself: the first one it can listen on,
    # whatever files other servers left or removed. It writes the number to
    # the pipe once it accepts connections, and the pipe closes without one
    # when it fails to start.
    local xvfb n="" ready
    exec {ready}< <(exec setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
      3>&1 </dev/null >/dev/null 2>"$state.log" 9>&- {MIRERO_DISPLAY_USERS}>&-)
    xvfb=$!
    local status=0
    read -r -t "$MIRERO_DISPLAY_START_LIMIT" n <&"$ready" || status=$?
    exec {ready}<&-
    if [ "$status" -gt 128 ]; then
      kill "$xvfb" 2>/dev/null
      echo "could not start a virtual display: Xvfb did not answer within" \
        "$MIRERO_DISPLAY_START_LIMIT s" >&2
      exit 1
    fi
    if [ -z "$n" ]; then
      echo "could not start a virtual display: Xvfb ended without starting, saying:" >&2
      sed 's/^/  /' "$state.log" >&2
      exit 1
    fi
    echo "$xvfb" > "$state.pid"
    echo "$n" > "$state"
    # shellcheck disable=SC2016 # the watcher's own arguments
    setsid bash -c 'exec 9>>"$1"; flock -x 9
      if [ "$(cat "$2.pid" 2>/dev/null)" = "$3" ]; then kill "$3"; rm -f "$2" "$2.pid"; fi' \
      mirero-display-watch "$state.users" "$state" "$xvfb" </dev/null >/dev/null 2>&1 \
      9>&- {MIRERO_DISPLAY_USERS}>&- &
  ) 9>"$WINEPREFIX.display.lock"; then
    exec {MIRERO_DISPLAY_USERS}>&-
    return 1
  fi
  DISPLAY=":$(cat "$state")"
  export DISPLAY
}

# Keeps the prefix's wine server up between the many short runs of a test
# session (it ends by itself a minute after the last program).
mirero_wine_server() {
  mirero_wine_tool wineserver -p60 </dev/null >/dev/null 2>&1 || true
  # Wine's own background processes (services, the desktop window) outlive
  # the program that starts them and keep its output streams open, so a
  # caller reading the program's output through a pipe (ctest) would wait
  # for them. Start them here, with no streams of the caller's.
  mirero_wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

# Stops the private display and the prefix's wine server.
mirero_wine_stop() {
  mirero_absolute_prefix
  local state="$WINEPREFIX.display"
  if [ -f "$state.pid" ]; then
    local pid
    pid=$(cat "$state.pid")
    # A number left from before a restart may name another program by now.
    if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ]; then kill "$pid" 2>/dev/null || true; fi
    rm -f "$state" "$state.pid"
  fi
  if [ -d "$WINEPREFIX" ]; then
    mirero_wine_tool wineserver -k 2>/dev/null || true
  fi
}
