#!/usr/bin/env bash
# Builds both trees and runs every test (the README's test command).
#
#   scripts/test.sh [ctest arguments...]
#
# MIRERO_BUILD names the build folder (default build/; relative to the
# current folder).
# Installs what is missing, builds the native tree (build/) and the Windows
# tree beside it (build/win), and runs one CTest session: the native tests
# directly, the Windows tests under Wine on a private virtual display, and a
# short run of each fuzz target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=wine-env.sh
source "$root/scripts/wine-env.sh"
build=$(mirero_build_dir "$root")
# The fuzz tests run each target this long (scripts/fuzz.sh reads it).
FUZZ_SECONDS=$(mirero_whole_number FUZZ_SECONDS 10)
export FUZZ_SECONDS

bash "$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja
cmake --build "$build"

# The Windows tests press keys and look at window focus: they get a display
# of their own, never the user's desktop.
unset DISPLAY
# Every prefix of the Windows tree (the tests' and the end-to-end tests')
# has its own display and wine server; none outlives the run, and the
# script's exit status stays the one it was leaving with (ctest's).
stop_all() {
  local status=$? prefix
  for prefix in "$build"/win/*prefix; do
    if [ -d "$prefix" ]; then WINEPREFIX=$prefix mirero_wine_stop || true; fi
  done
  exit "$status"
}
trap stop_all EXIT
export WINEPREFIX="$build/win/wineprefix"

ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --no-tests=error "$@"
