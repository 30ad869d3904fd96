#!/usr/bin/env bash
# Times both copy commands on the real dialog, shown, from the click to the
# end of the busy state, against the same work done by native tools, on the
# same generated logs in one run (see bench/README.md).
#
#   scripts/bench-copy.sh                (MIRERO_BUILD: the build folder, default build)
#
# Prints, with their ratios: the compressed copy of 999 logs (8 MB) and of
# 2,000 logs (20.7 MB) against `zip -9` of the same files plus `pfitool add`
# of the archive into an image; the plain copy of 90 logs against `pfitool
# add --device-name` of the same files, in one process and one process each.
# Then the compressed copy's steps, each timed on its own.
#
# Environment: ROUNDS (default 2) rounds of every figure, the program's
# clicked REPS (default 3) times in each; the fastest counts, since the
# machine's other work only ever adds time. BASE=REV (for example main) also
# builds the benchmark with the program's code of the git revision REV, times
# it in the same rounds beside the current code, and checks that both put the
# same archive and the same image on the handheld. STEPS=0 leaves the steps
# out (STEPS is 0 or 1).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench-env.sh
source "$root/scripts/bench-env.sh"
build=$(mirero_build_dir "$root" "${1:-}")
rounds=$(mirero_whole_number ROUNDS 2)
reps=$(mirero_whole_number REPS 3)
base=${BASE:-}
steps=$(mirero_whole_number STEPS 1 0 1)

win=$(mirero_windows_tree "$root" "$build")
cmake --build "$build" --target pfitool copy_baseline >/dev/null
cmake --build "$win" --target copy_bench copy_steps >/dev/null
pfitool="$build/tools/pfitool/pfitool"
baseline="$build/bench/copy/copy_baseline"
bench="$win/bench/copy/copy_bench.exe"
steps_exe="$win/bench/copy/copy_steps.exe"
run="$win/wine-run.sh"
for f in "$pfitool" "$baseline" "$bench" "$steps_exe" "$run"; do
  [ -e "$f" ] || { echo "bench-copy: $f is missing" >&2; exit 1; }
done

# The same benchmark over the program's code of another revision: that
# revision's sources with this benchmark's folder put in, its Windows tree
# configured as the top-level build configures this one.
base_bench=
if [ -n "$base" ]; then
  rev=$(git -C "$root" rev-parse --verify --quiet "$base^{commit}") ||
    { echo "bench-copy: BASE=$base is no revision" >&2; exit 1; }
  base_dir="$build/bench-copy-base"
  if [ "$(cat "$base_dir/rev" 2>/dev/null)" != "$rev" ]; then
    rm -rf "$base_dir"
    mkdir -p "$base_dir/src"
    git -C "$root" archive "$rev" | tar -x -C "$base_dir/src"
    echo "$rev" >"$base_dir/rev"
  fi
  rm -rf "$base_dir/src/bench/copy"
  cp -r "$root/bench/copy" "$base_dir/src/bench/copy"
  cp "$root"/bench/*.h "$base_dir/src/bench/"
  echo "bench-copy: building the benchmark with the code of $base (${rev:0:10})"
  cmake -S "$base_dir/src" -B "$base_dir/win" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$base_dir/src/cmake/i686-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE="$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$win/CMakeCache.txt")" \
    -DMIRERO_DEPS_DIR="$build/deps" >/dev/null
  cmake --build "$base_dir/win" --target copy_bench >/dev/null
  base_bench="$base_dir/win/bench/copy/copy_bench.exe"
fi

# A Wine prefix of its own, whose display and wine server stop at the end.
export MIRERO_WINEPREFIX=$win/bench-prefix
work=$(mktemp -d "${TMPDIR:-/tmp}/mirero-bench-copy.XXXXXX")
trap 'rm -rf "$work"; WINEPREFIX=$MIRERO_WINEPREFIX mirero_wine_stop' EXIT

logs="$build/bench-copy-logs"
echo "bench-copy: logs in $logs"
python3 "$root/bench/copy/make_copy_logs.py" "$logs/999" 999 8
python3 "$root/bench/copy/make_copy_logs.py" "$logs/2000" 2000 20.6
python3 "$root/bench/copy/make_copy_logs.py" "$logs/90" 90 0.9
cat "$logs"/*/*.dat >/dev/null # warms the file cache
"$pfitool" create --2mb --force "$work/blank.pfi" >/dev/null

now() { date +%s.%N; }
# Seconds since $1.
since() { awk -v s="$1" -v e="$(now)" 'BEGIN { printf "%.4f\n", e - s }'; }
declare -A best titles

keep() { # KEY SECONDS [CAPTIONS]: keeps the fastest, and its captions
  if [ -z "${best[$1]:-}" ] || awk -v a="$2" -v b="${best[$1]}" 'BEGIN { exit !(a < b) }'; then
    best[$1]=$2
    titles[$1]=${3:-}
  fi
}

# The program: one process, REPS clicks; the fastest click, its captions.
program() { # KEY EXE zip|plain SET
  local key=$1 exe=$2 mode=$3 set=$4 out last
  out=$("$run" "$exe" "$mode" "$(bench_winpath "$logs/$set")" "$(bench_winpath "$work/blank.pfi")" \
    "$(bench_winpath "$work/$key.pfi")" --reps "$reps" | tr -d '\r') ||
    { echo "bench-copy: $key failed:" >&2; echo "$out" >&2; exit 1; }
  last=$(tail -n 1 <<<"$out")
  keep "$key" "$(awk '{ print $NF / 1000 }' <<<"$last")" "$(awk '{ print $4 }' <<<"$last")"
  printf '  %-12s %s\n' "$key" "$last"
}

# zip -9 of the same files in list order, then the archive into an image.
zip_baseline() { # SET
  local set=$1 start
  rm -f "$work/base.zip"
  cp "$work/blank.pfi" "$work/base.pfi"
  start=$(now)
  (cd "$logs/$set" && zip -9 -q -X "$work/base.zip" ./*.dat)
  "$pfitool" add "$work/base.pfi" "$work/base.zip" 2chlog.zip
  keep "ref-zip-$set" "$(since "$start")"
}

plain_baseline() {
  local start f
  cp "$work/blank.pfi" "$work/base.pfi"
  keep "ref-adds" "$("$baseline" "$work/base.pfi" "$logs"/90/*.dat | awk '{ print $2 / 1000 }')"
  cp "$work/blank.pfi" "$work/base.pfi"
  start=$(now)
  for f in "$logs"/90/*.dat; do
    "$pfitool" add --device-name "$work/base.pfi" "$f"
  done
  keep "ref-pfitool-90" "$(since "$start")"
}

digest() { sha256sum | cut -c1-16; }
archive_digest() { "$pfitool" extract "$work/$1.pfi" 2chlog.zip - | digest; }

for r in $(seq "$rounds"); do
  echo "round $r:"
  for set in 999 2000; do
    for _ in 1 2 3; do zip_baseline "$set"; done
    program "zip-$set" "$bench" zip "$set"
    [ -z "$base_bench" ] || program "zip-$set-base" "$base_bench" zip "$set"
  done
  for _ in 1 2 3; do plain_baseline; done
  program "plain-90" "$bench" plain 90
  [ -z "$base_bench" ] || program "plain-90-base" "$base_bench" plain 90
done

same=yes
if [ -n "$base_bench" ]; then
  for set in 999 2000; do
    a=$(archive_digest "zip-$set") b=$(archive_digest "zip-$set-base")
    echo "archive of $set logs: $a, with $base: $b"
    [ "$a" = "$b" ] || same=no
  done
  a=$(digest <"$work/plain-90.pfi") b=$(digest <"$work/plain-90-base.pfi")
  echo "image after the plain copy: $a, with $base: $b"
  [ "$a" = "$b" ] || same=no
fi

size() { du -cb "$logs/$1"/*.dat | tail -n 1 | awk '{ printf "%.1f MB", $1 / 1e6 }'; }
line() { # LABEL KEY BASELINE-KEY [TARGET-LABEL TARGET]
  local label=$1 key=$2 ref=$3 ratio verdict=
  ratio=$(awk -v p="${best[$key]}" -v b="${best[$ref]}" 'BEGIN { printf "%.2f", p / b }')
  [ $# -lt 5 ] || verdict="  $(bench_target "$4" "$ratio" "$5")"
  printf '  %-44s %8.3f s  %6.2f x  (%s captions)%s\n' "$label" "${best[$key]}" "$ratio" "${titles[$key]}" "$verdict"
}

echo
echo "fastest of $rounds rounds (program: of $((rounds * reps)) clicks):"
for set in 999 2000; do
  echo "compressed copy, $set logs ($(size "$set")):"
  printf '  %-44s %8.3f s\n' "zip -9, then pfitool add of the archive" "${best[ref-zip-$set]}"
  line "the program (ratio to zip -9 + pfitool add)" "zip-$set" "ref-zip-$set" "compressed copy of $set logs" 1.75
  [ -z "$base_bench" ] || line "the program at $base" "zip-$set-base" "ref-zip-$set"
done
echo "plain copy, 90 logs ($(size 90)):"
printf '  %-44s %8.3f s\n' "pfitool add's work, 90 files in one process" "${best[ref-adds]}"
printf '  %-44s %8.3f s\n' "pfitool add, 90 processes" "${best[ref-pfitool-90]}"
line "the program (ratio to one process)" "plain-90" "ref-adds"
[ -z "$base_bench" ] || line "the program at $base" "plain-90-base" "ref-adds"
if [ -n "$base_bench" ]; then
  echo "archives and image the same as with $base: $same"
fi

if [ "$steps" != 0 ]; then
  for set in 999 2000; do
    echo
    echo "the compressed copy's steps, $set logs (ms, fastest of 5):"
    "$run" "$steps_exe" "$(bench_winpath "$logs/$set")" "$(bench_winpath "$work/blank.pfi")" \
      "$(bench_winpath "$work/steps.pfi")" | tr -d '\r' | sed 's/^/  /'
  done
fi
if [ "$same" != yes ]; then
  echo
  echo "bench-copy: the archives or the image differ from those of $base"
  exit 1
fi
bench_end
