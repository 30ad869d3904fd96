#!/usr/bin/env bash
# The release tree has a folder of its own: the release command
# (scripts/release.sh) and the release preset configure a folder of the
# build folder that the native tree does not use, so that making the
# package never overwrites part of the tested tree (its release/ folder
# holds the package test). cmake and cpack are stand-ins here: where the
# tree goes is what is tested.
#   release-folder.sh SOURCE SCRATCH
set -uo pipefail
src=$1 scratch=$2
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"
check_scratch "$scratch"
# shellcheck disable=SC2016 # expanded by the stand-ins
{
  printf '#!/usr/bin/env bash\necho "cmake $*" >>"%s/calls"\n' "$scratch"
  printf 'while [ $# -gt 0 ]; do\n'
  printf '  [ "$1" != -B ] || { echo "$2" >>"%s/trees"; mkdir -p "$2"; : >"$2/CMakeCache.txt"; }\n' "$scratch"
  printf '  shift\ndone\n'
} >"$scratch/bin/cmake"
printf '#!/bin/sh\nsleep 0.05; : >mirero-1.00-win32.zip\n' >"$scratch/bin/cpack"
chmod +x "$scratch/bin/cmake" "$scratch/bin/cpack"

# What the native tree makes of its own in the build folder: a folder for
# each folder of the source tree, the Windows tree and its fetched sources.
native=(win deps CMakeFiles Testing)
for d in "$src"/*/; do native+=("$(basename "$d")"); done
own() { # WHAT FOLDER: FOLDER is a folder of the build folder of its own
  local name
  name=$(basename "$2")
  for n in "${native[@]}"; do
    [ "$name" != "$n" ] || fail "$1 goes to $2, the native tree's folder for $n/"
  done
}

build="$scratch/build"
out=$(MIRERO_BUILD=$build PATH="$scratch/bin:$PATH" bash "$src/scripts/release.sh" 2>&1 </dev/null)
status=$?
expect_eq "release.sh's status (said: $out)" "$status" 0
tree=$(head -n 1 "$scratch/trees" 2>/dev/null)
expect_eq "release.sh's tree ($(tr '\n' ';' <"$scratch/calls"))" "$(dirname "$tree")" "$build"
own "release.sh's tree" "$tree"
expect_eq "release.sh's last line" "$(tail -n 1 <<<"$out")" "release: $tree/mirero-1.00-win32.zip"

preset=$(python3 -c 'import json, sys
for p in json.load(open(sys.argv[1]))["configurePresets"]:
    if p["name"] == "release":
        print(p["binaryDir"])' "$src/CMakePresets.json")
# shellcheck disable=SC2016 # the preset's own macro
expect_eq "the release preset's folder" "$(dirname "$preset")" '${sourceDir}/build'
own "the release preset's tree" "$preset"

check_done
