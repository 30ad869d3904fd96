#!/usr/bin/env bash
# Times closing the real program with 0, 5,000 and 50,000 listed logs
# selected, with and without a comment line in the settings file's
# [default], kills it at random moments of its close and judges the
# settings file each kill leaves, all on the same generated log folder.
#
#   scripts/bench-settings.sh            (MIRERO_BUILD: the build folder, default build)
#
# Environment: LOGS (default 50000) logs in the tree; SELECTED (default
# 0,5000,50000) rows selected at the timed closes, each at most LOGS, the
# first the baseline; REPS (default 3) rounds of each (the fastest counts);
# KILLS (default 24) killed closes with KILL_SELECTED (default 5000) rows
# selected, 0 for none; PER_KEY (default 2000) keys written one profile
# write each in process, the former way of saving, 0 to skip; LIMIT
# (default 3600) seconds for each program run. BASE=REV (for example
# 57bcdc3) also builds the program of the git revision REV and times its
# closes of BASE_SELECTED (default 0,5000) rows and kills it BASE_KILLS
# (default 8) times, in the same run.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
here=$root/bench/settings
# shellcheck source=bench-env.sh
source "$root/scripts/bench-env.sh"
build=$(mirero_build_dir "$root" "${1:-}")
logs=$(mirero_whole_number LOGS 50000 1 1000000)
selected=$(mirero_whole_numbers SELECTED 0,5000,50000 0 1000000)
reps=$(mirero_whole_number REPS 3)
kills=$(mirero_whole_number KILLS 24 0 10000)
kill_selected=$(mirero_whole_number KILL_SELECTED 5000 0 1000000)
perkey=$(mirero_whole_number PER_KEY 2000 0 1000000)
limit=$(mirero_whole_number LIMIT 3600)
base=${BASE:-}
base_selected=$(mirero_whole_numbers BASE_SELECTED 0,5000 0 1000000)
base_kills=$(mirero_whole_number BASE_KILLS 8 0 10000)

win=$(mirero_windows_tree "$root" "$build")
cmake --build "$win" --target settings_bench close_bench >/dev/null

run="$win/wine-run.sh"
bench="$win/bench/settings/settings_bench.exe"
close="$win/bench/settings/close_bench.exe"
program="$win/app/mirero.exe"
for f in "$run" "$bench" "$close" "$program"; do
  [ -e "$f" ] || { echo "bench-settings: $f is missing" >&2; exit 1; }
done
base_program=
if [ -n "$base" ]; then
  base_program=$(bench_base_program "$root" "$build" "$win" "$base")
fi

# A Wine prefix of its own, whose display and wine server stop at the end.
export MIRERO_WINEPREFIX=$build/win/bench-prefix
trap 'WINEPREFIX=$MIRERO_WINEPREFIX mirero_wine_stop' EXIT

tree="$build/bench-settings-tree"
echo "bench-settings: log folder $tree ($logs logs)"
python3 "$here/make_tree.py" "$tree" --logs "$logs"
wintree=$(bench_winpath "$tree")
scratch=$(bench_winpath "$build/bench-settings-scratch")

# Each program gets a bounded time: a run that stalls says so and fails.
bounded() { # WHAT COMMAND...
  local what=$1 said
  shift
  if ! said=$(timeout "$limit" "$@" | tr -d '\r'); then
    echo "bench-settings: $what failed or did not end within $limit s" >&2
    exit 1
  fi
  printf '%s\n' "$said"
}
out=$(bounded close_bench "$run" "$close" "$(bench_winpath "$program")" "$wintree" "$scratch" --reps "$reps" \
  --selected "$selected" --kills "$kills" --kill-selected "$kill_selected")
if [ -n "$base_program" ]; then
  out+=$'\n'$(bounded "close_bench of $base" "$run" "$close" "$(bench_winpath "$program")" "$wintree" "$scratch" \
    --base "$(bench_winpath "$base_program")" --only-base --reps "$reps" --selected "$base_selected" \
    --kills "$base_kills" --kill-selected "$kill_selected")
fi
out+=$'\n'$(bounded settings_bench "$run" "$bench" "$wintree" --reps "$reps" --per-key "$perkey")
mapfile -t lines <<<"$out"
printf '  %s\n' "${lines[@]}"

IFS=, read -r -a counts <<<"$selected"
first=${counts[0]} last=${counts[${#counts[@]} - 1]}
close_line() { # PREFIX KIND N
  local ms
  ms=$(bench_field "$out" "$1close-$2" "$3")
  [ -n "$ms" ] || return 0
  printf '  %-7s %6d selected: %9.1f ms\n' "$2" "$3" "$ms"
}
echo
echo "close until the program ended (fastest of $reps):"
for kind in plain comment; do
  for n in "${counts[@]}"; do close_line "" "$kind" "$n"; done
done
for kind in plain comment; do
  later=$(awk -v a="$(bench_field "$out" "close-$kind" "$last")" -v b="$(bench_field "$out" "close-$kind" "$first")" \
    'BEGIN { printf "%.1f", a - b }')
  printf '  %s: %d selected %s ms later than %d (%s)\n' "$kind" "$last" "$later" "$first" \
    "$(bench_target "close of $last selected, $kind" "$later" 50 ms)"
done
for n in "${counts[@]}"; do
  if [ "$n" = 5000 ]; then
    r=$(awk -v a="$(bench_field "$out" close-comment 5000)" -v b="$(bench_field "$out" close-plain 5000)" \
      'BEGIN { printf "%.2f", a / b }')
    printf '  5000 selected, comment / plain: %s (%s)\n' "$r" "$(bench_target "close of 5000 with a comment" "$r" 1.50)"
  fi
done
if [ -n "$base_program" ]; then
  echo "the program of $base:"
  IFS=, read -r -a base_counts <<<"$base_selected"
  for kind in plain comment; do
    for n in "${base_counts[@]}"; do close_line base- "$kind" "$n"; done
  done
fi

kill_line() { # PREFIX WHO
  local l
  l=$(sed -n "s/^$1kills \([0-9]*\) selected \([0-9]*\) old \([0-9]*\) new \([0-9]*\) damaged \([0-9]*\) leftovers \([0-9]*\)$/\1 \2 \3 \4 \5 \6/p" <<<"$out")
  [ -n "$l" ] || return 0
  read -r k n o w d t <<<"$l"
  printf '  %s: %d kills of closes with %d selected: %d left the old file, %d the whole new one, %d a damaged one (%d a working file)\n' \
    "$2" "$k" "$n" "$o" "$w" "$d" "$t"
  [ -n "$1" ] || echo "    $(bench_target "settings files damaged by a kill" "$d" 0)"
}
if [ "$kills" != 0 ] || [ -n "$base_program" ]; then
  echo
  echo "kills at random moments of the close (comment and plain in turn):"
  kill_line "" "this program"
  kill_line base- "the program of $base"
fi

echo
printf 'window destroyed (in process), no log selected:    %10.1f ms\n' "$(bench_field "$out" close-none)"
printf 'window destroyed (in process), every log selected: %10.1f ms\n' "$(bench_field "$out" close-all)"
save=$(bench_field "$out" save-all)
printf 'save of every selected log (in process):           %10.1f ms (%s)\n' "$save" \
  "$(bench_target "save of every selected log" "$save" 1000 ms)"
if [ "$perkey" != 0 ]; then
  printf 'one write per key, %6d keys:                     %10.1f ms (the former way of saving)\n' "$perkey" \
    "$(bench_field "$out" per-key)"
fi
bench_end
