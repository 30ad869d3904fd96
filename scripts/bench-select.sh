#!/usr/bin/env bash
# Times select all and deselect all on the shown dialog against one
# list-wide selection message on a bare list box of the same rows, and the
# start of the real program with a long remembered selection against the
# start with none, all under the same Wine in one run.
#
#   scripts/bench-select.sh              (MIRERO_BUILD: the build folder, default build)
#
# Environment: ROWS (default 999,20000) rows for select all; REMEMBERED
# (default 0,5000,20000,50000) remembered paths at start, the first the
# baseline;
# LOGS (default 999, at most 999) logs in the folder listed at start; REPS
# (default 3) rounds of each figure, the fastest counts; SCREENSHOT (default
# <build>/select-all.png) the picture of the dialog right after the first
# select all on the largest ROWS, empty for none; LIMIT (default 1800)
# seconds for each of the two programs. BASE=REV (for example 57bcdc3) also
# builds the program of the git revision REV and starts it in the same
# rounds.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench-env.sh
source "$root/scripts/bench-env.sh"
build=$(mirero_build_dir "$root" "${1:-}")
rows=$(mirero_whole_numbers ROWS 999,20000 1 1000000)
remembered=$(mirero_whole_numbers REMEMBERED 0,5000,20000,50000 0 1000000)
logs=$(mirero_whole_number LOGS 999 1 999)
reps=$(mirero_whole_number REPS 3)
screenshot=${SCREENSHOT-$build/select-all.png}
limit=$(mirero_whole_number LIMIT 1800)

win=$(mirero_windows_tree "$root" "$build")
cmake --build "$win" --target select_bench start_bench mirero >/dev/null

run="$win/wine-run.sh"
select="$win/bench/select/select_bench.exe"
start="$win/bench/select/start_bench.exe"
program="$win/app/mirero.exe"
for f in "$run" "$select" "$start" "$program"; do
  [ -e "$f" ] || { echo "bench-select: $f is missing" >&2; exit 1; }
done
base_args=()
if [ -n "${BASE:-}" ]; then
  base_args=(--base "$(bench_winpath "$(bench_base_program "$root" "$build" "$win" "$BASE")")")
fi

# A Wine prefix of its own, whose display and wine server stop at the end.
export MIRERO_WINEPREFIX=$win/bench-select-prefix
trap 'WINEPREFIX=$MIRERO_WINEPREFIX mirero_wine_stop' EXIT

tree="$build/bench-select-tree"
echo "bench-select: log folder $tree ($logs logs)"
python3 "$root/bench/settings/make_tree.py" "$tree" --logs "$logs"
scratch="$build/bench-select-scratch"

args=(--rows "$rows" --reps "$reps")
if [ -n "$screenshot" ]; then
  mkdir -p "$(dirname "$screenshot")"
  args+=(--screenshot "$(bench_winpath "$(cd "$(dirname "$screenshot")" && pwd)/$(basename "$screenshot")")")
fi
if ! out=$(timeout "$limit" "$run" "$select" "${args[@]}" | tr -d '\r'); then
  echo "bench-select: select_bench failed or did not end within $limit s" >&2
  exit 1
fi
if ! more=$(timeout "$limit" "$run" "$start" "$(bench_winpath "$program")" "$(bench_winpath "$tree")" "$(bench_winpath "$scratch")" \
  --remembered "$remembered" --reps "$reps" "${base_args[@]}" | tr -d '\r'); then
  echo "bench-select: start_bench failed or did not end within $limit s" >&2
  exit 1
fi
out+=$'\n'$more
while IFS= read -r line; do printf '  %s\n' "$line"; done <<<"$out"

# "KEY rows|remembered N ms T" -> T
field() { bench_field "$out" "$1" "$2"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo
echo "select all / deselect all, dialog shown (fastest of $reps):"
IFS=, read -r -a row_counts <<<"$rows"
for n in "${row_counts[@]}"; do
  for what in select deselect; do
    dialog=$(field "$what-all" "$n")
    bare=$(field "bare-$what" "$n")
    verdict=
    if [ "$what" = select ]; then
      limit=$([ "$n" -le 999 ] && echo 300 || echo 1000)
      verdict="; $(bench_target "select all on $n rows" "$dialog" "$limit" ms)"
    fi
    printf '  %-8s all, %6d rows: %9.1f ms; bare list, one message: %7.1f ms; ratio %8s%s\n' \
      "$what" "$n" "$dialog" "$bare" "$(ratio "$dialog" "$bare")" "$verdict"
  done
done
if [ -n "$screenshot" ]; then
  shot=$(sed -n 's/^screenshot-select rows \([0-9]*\) ms \([0-9.]*\)$/\1 rows, \2 ms/p' <<<"$out")
  echo "  screenshot right after select all ($shot): $screenshot"
fi

echo
echo "start with remembered paths, $logs logs in the folder (fastest of $reps):"
IFS=, read -r -a counts <<<"$remembered"
for who in "" base-; do
  base_shown=$(field "${who}start-shown" "${counts[0]}")
  base_listed=$(field "${who}start-listed" "${counts[0]}")
  [ -n "$base_shown" ] || continue
  [ -z "$who" ] || echo "the program of $BASE:"
  for n in "${counts[@]}"; do
    shown=$(field "${who}start-shown" "$n")
    listed=$(field "${who}start-listed" "$n")
    r_shown=$(ratio "$shown" "$base_shown") r_listed=$(ratio "$listed" "$base_listed")
    printf '  %6d remembered: dialog shown %8.1f ms (%5s), rows listed and selected %8.1f ms (%5s), then closed in %.1f ms\n' \
      "$n" "$shown" "$r_shown" "$listed" "$r_listed" "$(field "${who}start-close" "$n")"
    if [ "$n" != "${counts[0]}" ] && [ "$n" -le 50000 ] && [ -z "$who" ]; then
      echo "    shown: $(bench_target "dialog shown with $n remembered" "$r_shown" 1.20)," \
        "listed: $(bench_target "rows listed with $n remembered" "$r_listed" 1.20)" \
        "(times the start with ${counts[0]} remembered)"
    fi
  done
done
bench_end
