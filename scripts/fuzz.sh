#!/usr/bin/env bash
# Builds the message parser's fuzz target (clang, libFuzzer, ASan, UBSan) in
# a build folder of its own and runs it for a bounded time.
#
#   scripts/fuzz.sh                    in $MIRERO_BUILD/fuzz (default build/fuzz)
#   FUZZ_SECONDS=300 scripts/fuzz.sh   run longer (default 30 seconds)
#
# The committed seeds in tests/fuzz/corpus stay untouched: the fuzzer works on
# a copy in <build-dir>/corpus, and any crashing input lands in <build-dir>.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/wine-env.sh"
if [ -n "${1:-}" ]; then
  build=$(realpath -m "$1")
else
  build=$(mirero_build_dir "$root")/fuzz
fi
seconds="${FUZZ_SECONDS:-30}"

cmake -S "$root" -B "$build" -G Ninja \
  -DMIRERO_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target parse_message_fuzz

mkdir -p "$build/corpus"
cp -n "$root"/tests/fuzz/corpus/* "$build/corpus/"
# One seed longer than a line piece (3071 bytes), with a double-byte
# character cut by the piece's end, which the fuzzer would be slow to grow.
{
  printf 'n<>m<>d<>b<>'
  head -c 3058 /dev/zero | tr '\0' 't'
  printf '\x82\xa0 title\r\nn<>m<>d<>b<>next\n'
} > "$build/corpus/seed-long-line"

"$build/tests/fuzz/parse_message_fuzz" \
  -max_total_time="$seconds" \
  -max_len=8192 \
  -artifact_prefix="$build/" \
  "$build/corpus"
