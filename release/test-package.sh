#!/usr/bin/env bash
# Makes the release package from a clean configure in SCRATCH (removed
# first) with the release command, checks what it holds, and unpacks it
# into SCRATCH/unpacked for the checks that run its programs.
#
#   test-package.sh SCRATCH DEPS_DIR
set -euo pipefail
here="@CMAKE_CURRENT_SOURCE_DIR@"
scratch=$(realpath -m "$1")
rm -rf "$scratch"
out=$(MIRERO_BUILD="$scratch" MIRERO_DEPS_DIR="$2" bash "$here/../scripts/release.sh")
zip=$(sed -n 's/^release: //p' <<<"$out" | tail -n 1)
[ -f "$zip" ] || { echo "$out"; echo "test-package: the release command made no package" >&2; exit 1; }
[ "$(basename "$zip")" = "mirero-@MIRERO_VERSION@-win32.zip" ] ||
  { echo "test-package: the package is named $(basename "$zip")" >&2; exit 1; }
python3 "$here/check-package.py" "$zip"
unzip -q "$zip" -d "$scratch/unpacked"
