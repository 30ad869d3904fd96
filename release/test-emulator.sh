#!/usr/bin/env bash
# The released program with the released device library, set up as
# readme.txt tells an owner of the handheld's emulator: the unpacked
# package's mirero.exe, emulator/pieceif.dll beside it, an image made by
# pfitool as piece.pfi beside that, and a log folder that mirero.ini names.
# A plain copy of the one log (emulator_copy, under Wine); then pfitool
# lists the image with the log under its short name, and gives it back
# byte for byte; and the released pfitool.exe (emulator/, under Wine) lists
# the same image as pfitool does.
#
#   test-emulator.sh UNPACKED SCRATCH WINE_RUN EMULATOR_COPY PFITOOL
#
# SCRATCH is made anew and kept for inspection.
set -euo pipefail
unpacked=$1 scratch=$2 wine_run=$3 driver=$4 pfitool=$5

fail() {
  echo "test-emulator: $*" >&2
  exit 1
}

rm -rf "$scratch"
app=$scratch/app
logs=$scratch/logs
mkdir -p "$app" "$logs/2ch/pda"
cp "$unpacked/mirero.exe" "$unpacked/emulator/pieceif.dll" "$app/" ||
  fail "the package lacks mirero.exe or emulator/pieceif.dll"
"$pfitool" create "$app/piece.pfi"

log=$logs/2ch/pda/1039205118.dat
printf '%s\n' '名無しさん<>sage<>2002/12/17 12:34<>本文 <>エミュレータで読むスレ' |
  iconv -f UTF-8 -t CP932 >"$log"
# The folder as the program sees it under Wine, in its code page.
folder="Z:${logs//\//\\}"
printf '[default]\r\nfolder=%s\r\nzfname=2chlog\r\ncount=0\r\n' "$folder" |
  iconv -f UTF-8 -t CP932 >"$app/mirero.ini"

"$wine_run" "$driver" "$app" 1 || fail "the released program did not copy the log (above)"

list=$("$pfitool" list "$app/piece.pfi") || fail "pfitool cannot list the image: $list"
echo "$list"
size=$(stat -c %s "$log")
grep -qE "^10392051\.dat +$size\$" <<<"$list" ||
  fail "the image does not hold 10392051.dat of $size bytes"
"$pfitool" extract "$app/piece.pfi" 10392051.dat "$scratch/10392051.dat"
cmp "$log" "$scratch/10392051.dat" || fail "the log on the image differs from the original"

# The released pfitool.exe, as an emulator's user runs it in the folder of
# the image (its lines end in CR LF).
[ -f "$unpacked/emulator/pfitool.exe" ] || fail "the package lacks emulator/pfitool.exe"
cp "$unpacked/emulator/pfitool.exe" "$app/"
released=$(cd "$app" && "$wine_run" "$app/pfitool.exe" list piece.pfi) ||
  fail "the released pfitool.exe cannot list the image: $released"
released=${released//$'\r'/}
[ "$released" = "$list" ] ||
  fail "the released pfitool.exe lists the image otherwise:"$'\n'"$released"
echo "test-emulator: the released pfitool.exe lists it alike"
echo "test-emulator: the released program wrote the log into the emulator's image"
