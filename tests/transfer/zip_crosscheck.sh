#!/usr/bin/env bash
# Has the Windows test program pack a set of logs through the compressed
# copy, then reads the archive it sent to the handheld with Python's zipfile
# and with Info-ZIP's unzip.
#   zip_crosscheck.sh WINE_RUN TEST_EXE OUT_DIR
set -euo pipefail
run=$1 exe=$2 out=$3
if [ ! -f "$exe" ]; then
  echo "zip_crosscheck: $exe has not been built" >&2
  exit 77
fi
rm -rf "$out"
mkdir -p "$out"
# Wine shows the Linux root as drive Z:.
export MIRERO_ZIP_CROSSCHECK_DIR="Z:${out//\//\\}"
"$run" "$exe" --gtest_filter=ZipCopyTest.EntriesKeepTheLogsNamesBytesAndOrder
[ -f "$out/archive.zip" ] || { echo "zip_crosscheck: no archive was written" >&2; exit 1; }
python3 "$(dirname "$0")/check_zip.py" "$out"
if command -v unzip >/dev/null; then
  unzip -tq "$out/archive.zip"
fi
