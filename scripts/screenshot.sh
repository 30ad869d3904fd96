#!/usr/bin/env bash
# Starts the built program under Wine on a virtual display and saves a PNG
# of the screen with its dialog, so that the controls and their Japanese
# texts can be looked at.
#
#   scripts/screenshot.sh [OUT.png]          (default: mirero.png)
#
# MIRERO_BUILD names the top build folder (default build/; the Windows tree
# is MIRERO_BUILD/win); an older call with the build folder as the first
# argument (screenshot.sh BUILD_DIR [OUT.png]) still works. The program runs
# from a scratch copy so that no settings file is left in the build tree, in
# a Wine prefix of its own (MIRERO_BUILD/screenshot-prefix, or
# $MIRERO_WINEPREFIX) whose display and wine server stop at the end. The PNG
# is cropped to the dialog unless CROP=0.
# With MIRERO_INI=FILE the program starts with FILE as its settings file
# (copied); SETTLE=SECONDS (default 1.5) is the wait after the dialog
# appears, for a first listing to finish.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=wine-env.sh
source "$root/scripts/wine-env.sh"
settle=${SETTLE:-1.5}
if [[ ! $settle =~ ^[0-9]{1,4}(\.[0-9]+)?$ ]]; then
  echo "screenshot: SETTLE must be a number of seconds (like 1.5), not '$settle'" >&2
  exit 1
fi
crop=${CROP:-1}
if [ "$crop" != 0 ] && [ "$crop" != 1 ]; then
  echo "screenshot: CROP must be 0 or 1, not '$crop'" >&2
  exit 1
fi
if [ $# -ge 1 ] && [ -d "$1" ]; then
  build=$(mirero_build_dir "$root" "$1")
  shift
else
  build=$(mirero_build_dir "$root")
fi
out=$(realpath -m "${1:-mirero.png}")
win="$build/win"
[ -d "$win" ] || win="$build"
exe=$(find "$win" -name mirero.exe -not -path '*prefix/*' | head -n 1)
[ -n "$exe" ] || { echo "screenshot: no mirero.exe under $win" >&2; exit 1; }
ini=""
if [ -n "${MIRERO_INI:-}" ]; then ini=$(realpath "$MIRERO_INI"); fi

export WINEPREFIX="${MIRERO_WINEPREFIX:-$build/screenshot-prefix}"
unset DISPLAY
mirero_wine_prefix
mirero_display

work=$(mktemp -d)
pid=""
finish() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  mirero_wine_stop >/dev/null 2>&1
  if [ -n "$pid" ]; then wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap finish EXIT
cp "$exe" "$work/"
cp "$(dirname "$exe")"/*.dll "$work/" 2>/dev/null || true
if [ -n "$ini" ]; then cp "$ini" "$work/mirero.ini"; fi

(cd "$work" && mirero_exec_wine mirero.exe) </dev/null >/dev/null 2>&1 &
pid=$!

# Wait for the dialog: the top-level window whose title is the program's
# name ("ミレロ"), as the X server lists it.
geometry=""
for _ in $(seq 150); do
  geometry=$(xwininfo -root -tree 2>/dev/null |
    sed -n 's/^ *0x[0-9a-f]* "ミレロ": (.*) *\([0-9]*x[0-9]*+-*[0-9]*+-*[0-9]*\) .*/\1/p' | head -n 1)
  [ -n "$geometry" ] && break
  sleep 0.2
done
[ -n "$geometry" ] || { echo "screenshot: the dialog did not appear" >&2; exit 1; }
sleep "$settle"

import -window root "$out"
if [ "$crop" = 1 ]; then
  convert "$out" -crop "$geometry" +repage "$out"
fi
echo "screenshot: $out"
