#!/usr/bin/env bash
# Starts the built program under Wine on a virtual display and saves a PNG
# of the screen with its dialog, so that the controls and their Japanese
# texts can be looked at.
#
#   scripts/screenshot.sh BUILD_DIR [OUT.png]
#
# BUILD_DIR is the top build folder (the Windows tree is BUILD_DIR/win). The
# program runs from a scratch copy so that no settings file is left in the
# build tree. The PNG is cropped to the dialog unless CROP=0.
# With MIRERO_INI=FILE the program starts with FILE as its settings file
# (copied); SETTLE=SECONDS (default 1.5) is the wait after the dialog
# appears, for a first listing to finish.
set -euo pipefail

build=${1:?usage: screenshot.sh BUILD_DIR [OUT.png]}
out=${2:-mirero.png}
win="$build/win"
[ -d "$win" ] || win="$build"
exe=$(find "$win" -name mirero.exe -not -path '*/wineprefix/*' | head -n 1)
[ -n "$exe" ] || { echo "screenshot: no mirero.exe under $win" >&2; exit 1; }

export WINEPREFIX="${MIRERO_WINEPREFIX:-$win/wineprefix}"
source "$(dirname "$0")/wine-env.sh"
mirero_wine_prefix
mirero_display

work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$exe" "$work/"
cp "$(dirname "$exe")"/*.dll "$work/" 2>/dev/null || true
if [ -n "${MIRERO_INI:-}" ]; then cp "$MIRERO_INI" "$work/mirero.ini"; fi

(cd "$work" && exec env LC_ALL=$MIRERO_LOCALE wine mirero.exe) >/dev/null 2>&1 &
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
sleep "${SETTLE:-1.5}"

import -window root "$out"
if [ "${CROP:-1}" != 0 ]; then
  convert "$out" -crop "$geometry" +repage "$out"
fi
echo "screenshot: $out"
