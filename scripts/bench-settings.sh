#!/usr/bin/env bash
# Times closing the dialog with every one of 20,000 listed logs selected
# against closing it with none selected, on the same generated log folder.
#
#   scripts/bench-settings.sh            (MIRERO_BUILD: the build folder, default build)
#
# Environment: LOGS (default 20000) logs in the tree, REPS (default 3)
# rounds of each (the fastest counts), PER_KEY (default 2000) keys written
# one profile write each for comparison, 0 to skip; LIMIT (default 900)
# seconds for each of the two programs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
here=$root/bench/settings
# shellcheck source=bench-env.sh
source "$root/scripts/bench-env.sh"
build=$(mirero_build_dir "$root" "${1:-}")
logs=$(mirero_whole_number LOGS 20000 1 1000000)
reps=$(mirero_whole_number REPS 3)
perkey=$(mirero_whole_number PER_KEY 2000 0 1000000)
limit=$(mirero_whole_number LIMIT 900)

win=$(mirero_windows_tree "$root" "$build")
cmake --build "$win" --target settings_bench close_bench >/dev/null

run="$win/wine-run.sh"
bench="$win/bench/settings/settings_bench.exe"
close="$win/bench/settings/close_bench.exe"
program="$win/app/mirero.exe"
for f in "$run" "$bench" "$close" "$program"; do
  [ -e "$f" ] || { echo "bench-settings: $f is missing" >&2; exit 1; }
done

# A Wine prefix of its own, whose display and wine server stop at the end.
export MIRERO_WINEPREFIX=$build/win/bench-prefix
trap 'WINEPREFIX=$MIRERO_WINEPREFIX mirero_wine_stop' EXIT

tree="$build/bench-settings-tree"
echo "bench-settings: log folder $tree ($logs logs)"
python3 "$here/make_tree.py" "$tree" --logs "$logs"
wintree=$(bench_winpath "$tree")

scratch="$build/bench-settings-scratch"
winscratch=$(bench_winpath "$scratch")
winprogram=$(bench_winpath "$program")
# Each program gets a bounded time: a run that stalls says so and fails.
if ! out=$(timeout "$limit" "$run" "$close" "$winprogram" "$wintree" "$winscratch" --reps "$reps" | tr -d '\r'); then
  echo "bench-settings: close_bench failed or did not end within $limit s" >&2
  exit 1
fi
if ! more=$(timeout "$limit" "$run" "$bench" "$wintree" --reps "$reps" --per-key "$perkey" | tr -d '\r'); then
  echo "bench-settings: settings_bench failed or did not end within $limit s" >&2
  exit 1
fi
out+=$'\n'$more
mapfile -t lines <<<"$out"
printf '  %s\n' "${lines[@]}"
field() { bench_field "$out" "$1"; }
none=$(field process-close-none)
all=$(field process-close-all)
save=$(field save-all)

echo
printf 'close until the program ended, no log selected:    %10.1f ms\n' "$none"
printf 'close until the program ended, every log selected: %10.1f ms\n' "$all"
r=$(awk -v a="$all" -v n="$none" 'BEGIN { printf "%.2f", a / n }')
printf 'ratio every / none:                                 %10.2f (%s)\n' "$r" \
  "$(bench_target "close with every log selected" "$r" 1.50)"
printf 'window destroyed (in process), no log selected:    %10.1f ms\n' "$(field close-none)"
printf 'window destroyed (in process), every log selected: %10.1f ms\n' "$(field close-all)"
printf 'save of every selected log:                        %10.1f ms (%s)\n' "$save" \
  "$(bench_target "save of every selected log" "$save" 1000 ms)"
if [ "$perkey" != 0 ]; then
  printf 'one write per key, %6d keys:                     %10.1f ms (the former way of saving)\n' "$perkey" "$(field per-key)"
fi
bench_end
