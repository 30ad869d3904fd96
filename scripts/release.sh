#!/usr/bin/env bash
# Builds the release package for Windows users:
#
#   scripts/release.sh
#
# configures the Windows tree in MIRERO_BUILD/win-release (default
# build/win-release; a folder of its own, since build/release is the native
# tree's folder for release/) in its release configuration (optimised, stripped, with the
# win32 thread model so that it starts on Windows XP SP3), builds the
# program, the device library and pfitool for the emulator's users and the
# readme.txt, and makes mirero-<version>-win32.zip there with CPack. Prints
# the package's path as its last line.
# MIRERO_DEPS_DIR names the folder of fetched dependency sources (default
# MIRERO_BUILD/deps, shared with the test build).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=script-env.sh
source "$root/scripts/script-env.sh"
build=$(mirero_build_dir "$root")
out=$build/win-release
deps=$(realpath -m "${MIRERO_DEPS_DIR:-$build/deps}")

bash "$root/scripts/install-deps.sh"
# Configured afresh every time: a tree configured before keeps the compiler
# it found then, whatever toolchain file is named now.
cmake --fresh -S "$root" -B "$out" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i686-w64-mingw32-win32.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DMIRERO_DEPS_DIR="$deps"
cmake --build "$out" --target mirero pieceif pfitool mirero_readme
(cd "$out" && cpack -G ZIP)
zip=$(find "$out" -maxdepth 1 -name 'mirero-*-win32.zip' -newer "$out/CMakeCache.txt" | head -n 1)
[ -n "$zip" ] || { echo "release: no package was made" >&2; exit 1; }
echo "release: $zip"
