#!/usr/bin/env bash
# The test command (scripts/test.sh) exits with ctest's status, whatever
# Wine prefixes the build folder holds, and hands its arguments to ctest.
# cmake and ctest are stand-ins here: the build is not what is tested.
#   test-status.sh SOURCE SCRATCH
set -uo pipefail
src=$1 scratch=$2
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"
check_scratch "$scratch"
printf '#!/bin/sh\nexit 0\n' >"$scratch/bin/cmake"
# shellcheck disable=SC2016 # expanded by the stand-in
printf '#!/bin/sh\necho "ctest $*" >>"%s/calls"\nexit "$CTEST_STATUS"\n' "$scratch" >"$scratch/bin/ctest"
chmod +x "$scratch/bin/cmake" "$scratch/bin/ctest"

# ctest's status | the prefixes in the build folder's win/ | test.sh's status
cases=(
  "0||0"
  "8||8"
  "0|wineprefix|0"
  "8|wineprefix e2e-prefix|8"
)
for row in "${cases[@]}"; do
  IFS='|' read -r ctest prefixes want <<<"$row"
  build="$scratch/build-$ctest-${prefixes// /-}"
  mkdir -p "$build"
  for p in $prefixes; do mkdir -p "$build/win/$p"; done
  rm -f "$scratch/calls"
  CTEST_STATUS=$ctest MIRERO_BUILD=$build PATH="$scratch/bin:$PATH" \
    bash "$src/scripts/test.sh" -R 'native\.' >"$scratch/out" 2>&1 </dev/null
  status=$?
  expect_eq "test.sh's status when ctest gives $ctest (prefixes: ${prefixes:-none})" "$status" "$want"
  expect_in "ctest's arguments" "$(cat "$scratch/calls" 2>/dev/null)" "--no-tests=error -R native\\."
done

check_done
