#!/usr/bin/env bash
# Builds ミレロ and starts it under Wine, ready to try out:
#
#   scripts/run.sh
#
# 1. installs what is missing (scripts/install-deps.sh; asks for sudo only
#    when something has to be installed),
# 2. builds the project (build/, the Windows programs in build/win),
# 3. gives the emulated handheld a blank flash image beside pieceif.dll
#    (build/win/app/piece.pfi) unless one is there already,
# 4. prepares a Wine prefix of its own (build/run-prefix, apart from the
#    tests' prefix) with sample thread logs in C:\Program Files\gikoNavi,
#    the browser folder that the program looks in on its first start,
# 5. starts build/win/app/mirero.exe.
#
# MIRERO_BUILD names the build folder (default build/; relative to the
# current folder).
#
# With a display ($DISPLAY set) the window opens there and the script ends
# when the program does; a display that does not answer is an error. Without
# one, the script starts a virtual display, waits (at most MIRERO_WAIT
# seconds, a whole number, default 45) until the program has listed its
# threads or shows a message box, saves a picture of what it shows
# (build/mirero-screenshot.png, or $MIRERO_SCREENSHOT), answers the box,
# closes the program and stops the display again. The last line says how
# it went; the exit code is 0 only when the threads were listed.
#
# What the program wrote to the handheld stays in the image; see README.md
# for listing and extracting it with pfitool.
set -euo pipefail

src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=wine-env.sh
source "$src/scripts/wine-env.sh"
build=$(mirero_build_dir "$src")
wait_s=$(mirero_whole_number MIRERO_WAIT 45)

# A display that nobody answers on is an error now, not after the build.
if [ -n "${DISPLAY:-}" ]; then
  mirero_display || { echo "run: stopped" >&2; exit 1; }
fi

bash "$src/scripts/install-deps.sh"
cmake -S "$src" -B "$build" -G Ninja
cmake --build "$build"

win=$build/win
exe=$win/app/mirero.exe
pfitool=$build/tools/pfitool/pfitool
snapshot=$win/tests/e2e/e2e_snapshot.exe
for f in "$exe" "$win/pieceif/pieceif.dll" "$pfitool" "$snapshot"; do
  if [ ! -f "$f" ]; then
    echo "run: $f was not built" >&2
    exit 1
  fi
done

# The program imports pieceif.dll from its own folder; the emulated
# handheld keeps its flash in piece.pfi beside the library.
cp -u "$win/pieceif/pieceif.dll" "$win/app/pieceif.dll"
image=$win/app/piece.pfi
if [ -f "$image" ]; then
  echo "run: using the existing flash image $image"
else
  "$pfitool" create "$image"
  echo "run: created a blank flash image $image"
fi

export WINEPREFIX=$build/run-prefix
if ! mirero_prefix_current; then
  if [ -d "$WINEPREFIX" ]; then
    echo "run: bringing the Wine prefix $WINEPREFIX up to date"
  else
    echo "run: preparing the Wine prefix $WINEPREFIX (the first time takes a while)"
  fi
fi
mirero_wine_prefix

logs="$WINEPREFIX/drive_c/Program Files/gikoNavi"
if [ -d "$logs" ]; then
  echo "run: keeping the logs in $logs"
else
  python3 "$src/scripts/make-samples.py" "$logs"
fi

if [ -n "${DISPLAY:-}" ]; then
  echo "run: starting mirero.exe on display $DISPLAY"
  cd "$win/app"
  mirero_wine "$exe"
  exit 0
fi

shot=$(realpath -m "${MIRERO_SCREENSHOT:-$build/mirero-screenshot.png}")
echo "run: no display (DISPLAY is not set): starting a virtual one (Xvfb);"
echo "run: the program runs there until it has listed its threads or shows a message, then a screenshot is saved"
mirero_display
# The prefix's Wine processes end before their display goes away.
trap 'mirero_wine_stop >/dev/null 2>&1' EXIT
# Wine's background processes start here, holding none of this script's
# streams (the snapshot's output is read through a pipe).
mirero_wine_server
rm -f "$shot"
(cd "$win/app" && mirero_exec_wine "$exe" </dev/null >/dev/null 2>&1) &
app=$!
status=0
said=$(mirero_wine "$snapshot" "$shot" "$wait_s" | tr -d '\r') || status=$?
# With a message box the picture is of the whole screen: cut out the part
# with the dialog and the box.
area=$(sed -n 's/^e2e_snapshot: area //p' <<<"$said")
if [ -n "$area" ] && [ -f "$shot" ]; then
  convert "$shot" -crop "$area" +repage "$shot"
fi
sed '/^e2e_snapshot: area /d; s/^/run: /' <<<"$said"
# The program ends once its dialog is closed; one that does not is stopped
# with the display.
for _ in $(seq 100); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$app" 2>/dev/null; then
  echo "run: the program did not end after its dialog was closed; stopping it" >&2
fi
mirero_wine_stop >/dev/null 2>&1
wait "$app" 2>/dev/null || true
trap - EXIT

if [ ! -f "$shot" ]; then
  echo "run: no screenshot: the program showed nothing within ${wait_s} s" >&2
  exit 1
fi
case $status in
  0) echo "run: done; screenshot of the listed threads saved to $shot" ;;
  3) echo "run: the program stopped at the message above; screenshot saved to $shot" >&2
     exit 1 ;;
  *) echo "run: the program did not finish its listing within ${wait_s} s; screenshot saved to $shot" >&2
     exit 1 ;;
esac
