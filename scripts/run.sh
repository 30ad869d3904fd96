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
# With a display ($DISPLAY set) the window opens there and the script ends
# when the program does. Without one, the script starts a virtual display,
# waits until the program has listed the sample threads, saves a picture of
# the window (build/mirero-screenshot.png, or $MIRERO_SCREENSHOT), closes
# the program and stops the display again.
#
# What the program wrote to the handheld stays in the image; see README.md
# for listing and extracting it with pfitool.
set -euo pipefail

src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${MIRERO_BUILD_DIR:-$src/build}

bash "$src/scripts/install-deps.sh"
cmake -S "$src" -B "$build" -G Ninja
cmake --build "$build"

win=$build/win
exe=$win/app/mirero.exe
pfitool=$build/tools/pfitool/pfitool
snapshot=$win/tests/e2e/e2e_snapshot.exe
for f in "$exe" "$win/pieceif/pieceif.dll" "$pfitool"; do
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
# shellcheck source=wine-env.sh
source "$src/scripts/wine-env.sh"
echo "run: preparing the Wine prefix $WINEPREFIX (the first time takes a while)"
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

shot=${MIRERO_SCREENSHOT:-$build/mirero-screenshot.png}
case $shot in /*) ;; *) shot=$PWD/$shot ;; esac
echo "run: no display (DISPLAY is not set): starting a virtual one (Xvfb);"
echo "run: the program runs there until its list is filled, then a screenshot is saved"
mirero_display
# The prefix's Wine processes end before their display goes away.
stop_virtual_display() {
  env LC_ALL=$MIRERO_LOCALE wineserver -k >/dev/null 2>&1 || true
  env LC_ALL=$MIRERO_LOCALE wineserver -w >/dev/null 2>&1 || true
  mirero_wine_stop >/dev/null 2>&1
}
trap stop_virtual_display EXIT
rm -f "$shot"
(cd "$win/app" && mirero_wine "$exe") &
app=$!
status=0
mirero_wine "$snapshot" "$shot" 120 || status=$?
wait "$app" || true
if [ "$status" -ne 0 ] || [ ! -f "$shot" ]; then
  echo "run: the program did not finish its listing; no screenshot" >&2
  exit 1
fi
echo "run: screenshot saved to $shot"
