#!/usr/bin/env bash
# The tree in a folder whose path has spaces and Japanese characters, built
# in a build folder named so too (MIRERO_BUILD="ビルド 先"): both trees
# configure and build there, native, device-library and end-to-end tests
# are found and pass there (the Windows ones through the Wine wrapper, in a
# prefix below that path), failure lines name sources by their path in the tree, and a second
# build with nothing changed does nothing.
#   spaced-path.sh SOURCE DEPS
# DEPS is the build's folder of fetched sources (minizip), copied so that
# nothing is fetched again. The copy goes to a new folder in $TMPDIR (or
# /tmp), which keeps the program's paths short wherever this tree is; it is
# removed when everything passed, and kept for a look otherwise.
set -uo pipefail
src=$1 deps=$2
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/mirero-clone.XXXXXX") || exit 1
clone="$scratch/sp ace/日本 語/ミレロ clone"
mkdir -p "$clone"
# The sources: everything at the top of the tree but its history and its
# build folders.
for entry in "$src"/* "$src"/.[!.]*; do
  [ -e "$entry" ] || continue
  [ "${entry##*/}" = .git ] && continue
  [ -f "$entry/CMakeCache.txt" ] && continue
  cp -a "$entry" "$clone/"
done

cd "$clone" || exit 1
export MIRERO_BUILD="ビルド 先"
# shellcheck source=../../scripts/wine-env.sh
source "$clone/scripts/wine-env.sh"
build=$(mirero_build_dir "$clone")
expect_eq "the build folder" "$build" "$clone/ビルド 先"
if [ -d "$deps/minizip" ]; then
  mkdir -p "$build/deps"
  cp -a "$deps/minizip" "$build/deps/"
fi
stop_prefixes() {
  for prefix in "$build"/win/*prefix; do
    if [ -d "$prefix" ]; then WINEPREFIX=$prefix mirero_wine_stop; fi
  done
}
trap stop_prefixes EXIT

# Runs a step with its output in the log; a failed step ends the test.
log="$scratch/steps.log"
step() {
  echo "+ $*" >>"$log"
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    fail "$* failed (the whole log: $log)"
    check_done
  fi
}

native_targets=(test_common test_logreader test_tools.pfitool)
windows_targets=(test_e2e test_pieceif pfitool_beside_test_pieceif handheld_pieceif emulator_copy)
step cmake -S . -B "$build" -G Ninja
step cmake --build "$build" --target "${native_targets[@]}" windows-configure
step cmake --build "$build/win" --target "${windows_targets[@]}"

# A second build of each tree has nothing to do.
for tree in "$build" "$build/win"; do
  if [ "$tree" = "$build" ]; then targets=("${native_targets[@]}"); else targets=("${windows_targets[@]}"); fi
  again=$(cmake --build "$tree" --target "${targets[@]}" 2>&1)
  expect_in "the second build of $tree" "$again" "ninja: no work to do."
done

# The tests' own names of their sources: in the tree's terms, never the
# clone's path in the literals' code page (which a terminal shows garbled).
sources=$(iconv -f UTF-8 -t CP932 <<<"$clone/tests/" | tr -d '\n')
for exe in "$build/tests/common/test_common" "$build/win/tests/e2e/test_e2e.exe"; do
  if grep -qaF "$sources" "$exe"; then fail "$exe names a source by the clone's path in code page 932"; fi
done
grep -qaF "tests/common/PathPartsTest.cpp" "$build/tests/common/test_common" ||
  fail "test_common does not name tests/common/PathPartsTest.cpp"
# The native tool test starts pfitool by its path, which it holds in the file
# system's bytes (UTF-8), not in the literals' code page.
tool="$build/tools/pfitool/pfitool"
tool_test="$build/tests/tools/pfitool/test_tools.pfitool"
grep -qaF "$tool" "$tool_test" || fail "$tool_test does not hold the path $tool"
if grep -qaF "$(iconv -f UTF-8 -t CP932 <<<"$tool" | tr -d '\n')" "$tool_test"; then
  fail "$tool_test holds the path of pfitool in code page 932"
fi

# Native tests (pfitool's among them, which start the tool by its path),
# the device library's tests (whose settings name files below the
# path; the program beside the handheld's own library, and two writers at
# once under Wine and natively, there too), and end-to-end scenarios: the real program and library copied to
# scratch folders below the path, in a Wine prefix below it too; both
# copies, whose working file and image lie there.
scenarios='FirstStartWithoutSettings|PlainCopyOfThreeLogs|CompressedCopyOfTwoLogs|EscDuringLongCompressedCopy|CloseAndRestart'
ran=$(ctest --test-dir "$build" --no-tests=error --output-on-failure -j 4 \
  -R "^(native\\.(common|logreader|tools\\.pfitool)\\.|wine\\.pieceif\\.|wine\\.e2e\\.(Platform\\.|E2E\\.($scenarios)\$))" 2>&1)
status=$?
echo "$ran" >>"$log"
if [ "$status" -ne 0 ]; then
  echo "$ran" | tail -n 60 >&2
  fail "the tests in the clone failed (status $status; the clone: $clone)"
fi
expect_in "the tests in the clone" "$ran" "100% tests passed"
for kind in native.common native.logreader native.tools.pfitool wine.pieceif wine.e2e.Platform \
  wine.e2e.E2E.FirstStartWithoutSettings wine.e2e.E2E.EscDuringLongCompressedCopy; do
  expect_in "the tests in the clone" "$ran" "$kind"
done

if [ "$check_failed" = 0 ]; then
  stop_prefixes
  trap - EXIT
  cd / && rm -rf "$scratch"
fi
check_done
