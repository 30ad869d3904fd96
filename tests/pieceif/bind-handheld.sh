#!/usr/bin/env bash
# A program beside the handheld's own library, as an owner of the handheld
# has it (tests/pieceif/handheld: only the decorated names, and no handheld
# that answers): every import from pieceif.dll is bound, by the import
# table against the library's export table and by Wine's loader, which
# warns of each one it cannot bind; and a plain copy reaches the library and
# shows "P/ECEに接続できません。".
#
#   bind-handheld.sh PROGRAM LIBRARY SCRATCH WINE_RUN EMULATOR_COPY
#
# SCRATCH is made anew and kept for inspection (wine.log holds what the
# loader said).
set -euo pipefail
program=$1 library=$2 scratch=$3 wine_run=$4 driver=$5

fail() {
  echo "bind-handheld: $*" >&2
  exit 1
}

python3 "$(dirname "$0")/check-binding.py" "$program" "$library" ||
  fail "$program imports from pieceif.dll what the handheld's library does not export"

rm -rf "$scratch"
app=$scratch/app
logs=$scratch/logs
mkdir -p "$app" "$logs"
cp "$program" "$app/mirero.exe"
cp "$library" "$app/pieceif.dll"
printf '%s\n' '名無しさん<>sage<>2002/12/17 12:34<>本文 <>本体に送るスレ' |
  iconv -f UTF-8 -t CP932 >"$logs/1039205118.dat"
folder="Z:${logs//\//\\}"
printf '[default]\r\nfolder=%s\r\nzfname=2chlog\r\ncount=0\r\n' "$folder" |
  iconv -f UTF-8 -t CP932 >"$app/mirero.ini"

status=0
WINEDEBUG=warn+module "$wine_run" "$driver" "$app" 1 --no-connection 2>"$scratch/wine.log" || status=$?
if grep -a 'No implementation for' "$scratch/wine.log"; then
  fail "Wine's loader left imports of the program unbound (above)"
fi
[ "$status" -eq 0 ] || fail "the copy did not end with the library's answer (above; the loader in $scratch/wine.log)"
echo "bind-handheld: $program runs beside the handheld's library and reaches it"
