#!/usr/bin/env bash
# Times Refresh on the real dialog against the least a folder scan has to do,
# both under the same Wine, on the same generated log folders.
#
#   scripts/bench-scan.sh                (MIRERO_BUILD: the build folder, default build)
#
# Prints, from one run: the bare walk, the scan without the dialog, the
# hidden Refresh and the shown Refresh of a tree of LOGS logs (default
# 20000) with their ratios, and the shown Refresh of a tree of 999 logs (no
# "carry on?" question) against the bare walk of that tree.
#
# Environment: LOGS (default 20000); REPS (default 5) rounds, each running
# the bare walk, the scan alone and the hidden Refresh of the large tree and the bare walk
# and the shown Refresh of the small one one after the other; SHOWN_REPS
# (default 2) shown Refreshes of the large tree. The fastest run of each
# figure counts: the machine's other work only ever adds time, and it comes
# and goes within seconds, so single runs of the same program differ by a
# fifth or more.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench-env.sh
source "$root/scripts/bench-env.sh"
build=$(mirero_build_dir "$root" "${1:-}")
logs=$(mirero_whole_number LOGS 20000 1 1000000)
reps=$(mirero_whole_number REPS 5)
shown_reps=$(mirero_whole_number SHOWN_REPS 2)
small=999

# Only the two benchmark programs are built here.
win=$(mirero_windows_tree "$root" "$build")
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
small_tree="$build/bench-scan-tree-$small"
echo "bench-scan: log folders $tree ($logs logs) and $small_tree ($small logs)"
python3 "$root/bench/scan/make_bench_tree.py" "$tree" --logs "$logs"
python3 "$root/bench/scan/make_bench_tree.py" "$small_tree" --logs "$small"
wintree=$(bench_winpath "$tree")
winsmall=$(bench_winpath "$small_tree")

# "... ms N" -> N (the programs end their lines with CR LF)
ms() { sed -n 's/.* ms \([0-9.]*\)$/\1/p'; }
# One run of a program; its line goes to the log, its time to stdout.
timed() {
  local label=$1
  shift
  local line
  line=$("$run" "$@" | tr -d '\r')
  printf '  %-14s %s\n' "$label" "$line" >&2
  ms <<<"$line"
}

"$run" "$baseline" "$wintree" >/dev/null # warms the file cache
"$run" "$baseline" "$winsmall" >/dev/null
bare_runs=() alone_runs=() hidden_runs=() small_bare_runs=() small_shown_runs=() shown_runs=()
for _ in $(seq "$reps"); do
  bare_runs+=("$(timed "bare walk:" "$baseline" "$wintree")")
  alone_runs+=("$(timed "scan alone:" "$bench" "$wintree" --reps 1 --alone)")
  hidden_runs+=("$(timed "hidden:" "$bench" "$wintree" --reps 1)")
  small_bare_runs+=("$(timed "bare walk $small:" "$baseline" "$winsmall")")
  small_shown_runs+=("$(timed "shown $small:" "$bench" "$winsmall" --reps 3 --visible)")
done
for _ in $(seq "$shown_reps"); do
  shown_runs+=("$(timed "shown:" "$bench" "$wintree" --reps 1 --visible)")
done

best() { printf '%s\n' "$@" | bench_min; }
bare=$(best "${bare_runs[@]}")
alone=$(best "${alone_runs[@]}")
hidden=$(best "${hidden_runs[@]}")
shown=$(best "${shown_runs[@]}")
small_bare=$(best "${small_bare_runs[@]}")
small_shown=$(best "${small_shown_runs[@]}")

echo
echo "$logs logs (fastest of $reps runs; shown: of $shown_reps):"
printf '  bare walk (enumerate, first 3071 bytes of each log): %10.1f ms\n' "$bare"
printf '  the scan alone, without the dialog:                  %10.1f ms\n' "$alone"
printf '  Refresh, dialog hidden:                              %10.1f ms\n' "$hidden"
printf '  Refresh, dialog shown:                               %10.1f ms\n' "$shown"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
r=$(ratio "$hidden" "$bare")
printf '  scan alone / bare walk:                              %10.2f\n' "$(ratio "$alone" "$bare")"
printf '  hidden / bare walk:                                  %10.2f (%s)\n' "$r" \
  "$(bench_target "hidden Refresh of $logs logs" "$r" 1.15)"
r=$(ratio "$shown" "$hidden")
printf '  shown / hidden:                                      %10.2f (%s)\n' "$r" \
  "$(bench_target "shown Refresh of $logs logs" "$r" 1.50)"
echo "$small logs (fastest of $reps runs):"
printf '  bare walk:                                           %10.1f ms\n' "$small_bare"
printf '  Refresh, dialog shown:                               %10.1f ms\n' "$small_shown"
r=$(ratio "$small_shown" "$small_bare")
printf '  shown / bare walk:                                   %10.2f (%s)\n' "$r" \
  "$(bench_target "shown Refresh of $small logs" "$r" 3.00)"
bench_end
