#!/usr/bin/env bash
# Times Refresh on the real dialog against the least a folder scan has to do,
# both under the same Wine, on the same generated log folder.
#
#   scripts/bench-scan.sh                (MIRERO_BUILD: the build folder, default build)
#
# Environment: LOGS (default 20000) logs in the tree, REPS (default 3) runs
# of each program (the fastest counts), VISIBLE=0 skips the run with the
# dialog shown (about a minute under Xvfb).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/wine-env.sh"
build=$(mirero_build_dir "$root" "${1:-}")
logs=${LOGS:-20000}
reps=${REPS:-3}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
win="$build/win"
# The Windows tree is configured by the top-level build; only the two
# benchmark programs are built here.
[ -f "$win/build.ninja" ] || cmake --build "$build" >/dev/null
cmake --build "$win" --target scan_bench scan_baseline >/dev/null

# A Wine prefix of its own, whose display and wine server stop at the end.
export MIRERO_WINEPREFIX=$win/bench-prefix
trap 'WINEPREFIX=$MIRERO_WINEPREFIX mirero_wine_stop' EXIT
run="$win/wine-run.sh"
bench="$win/bench/scan/scan_bench.exe"
baseline="$win/bench/scan/scan_baseline.exe"
for f in "$run" "$bench" "$baseline"; do
  [ -e "$f" ] || { echo "bench-scan: $f is missing" >&2; exit 1; }
done

tree="$build/bench-scan-tree"
echo "bench-scan: log folder $tree ($logs logs)"
python3 "$root/bench/scan/make_bench_tree.py" "$tree" --logs "$logs"
wintree="Z:${tree//\//\\}"

# "... ms N" -> N (the programs end their lines with CR LF)
ms() { tr -d '\r' | sed -n 's/.* ms \([0-9.]*\)$/\1/p'; }
min() { awk 'NR == 1 || $1 < m { m = $1 } END { print m }'; }

"$run" "$baseline" "$wintree" >/dev/null # warms the file cache
base_all=() scan_all=()
for _ in $(seq "$reps"); do
  b=$("$run" "$baseline" "$wintree" | tr -d '\r')
  s=$("$run" "$bench" "$wintree" --reps 1 | tr -d '\r')
  echo "  baseline: $b"
  echo "  refresh:  $s"
  base_all+=("$(ms <<<"$b")")
  scan_all+=("$(ms <<<"$s")")
done
base=$(printf '%s\n' "${base_all[@]}" | min)
scan=$(printf '%s\n' "${scan_all[@]}" | min)

echo
printf 'baseline (walk + first 3071 bytes of each log): %10.1f ms\n' "$base"
printf 'refresh, dialog hidden:                          %10.1f ms\n' "$scan"
awk -v s="$scan" -v b="$base" 'BEGIN { printf "ratio refresh / baseline:                        %10.2f (target <= 1.50)\n", s / b }'

if [ "${VISIBLE:-1}" != 0 ]; then
  v=$("$run" "$bench" "$wintree" --reps 1 --visible | tr -d '\r')
  echo "  visible:  $v"
  printf 'refresh, dialog shown (list painted per row):    %10.1f ms (Wine redraws the scroll bar on every row)\n' "$(ms <<<"$v")"
fi
