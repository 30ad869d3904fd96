#!/usr/bin/env bash
# Packing benchmark (see bench/README.md).
#
#   scripts/bench-pack.sh                (MIRERO_BUILD: the build folder, default build)
#
# Builds bench_pack, generates 50 MB of thread logs, packs them with the
# compressed copy's own code under Wine and with Info-ZIP's `zip -9` in the
# same run, and prints both times, their ratio and both archive sizes. Then
# packs one 200 MB log and one 1 MB log, each in a process of its own, and
# prints the difference of their peak working sets.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench-env.sh
source "$root/scripts/bench-env.sh"
build=$(mirero_build_dir "$root" "${1:-}")
[ -d "$build" ] || cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target windows >/dev/null
bench=$build/win/bench/pack/bench_pack.exe
run=$build/win/wine-run.sh
[ -f "$bench" ] || { echo "bench-pack: $bench was not built" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/mirero-bench-pack.XXXXXX")
# A Wine prefix of its own, whose display and wine server stop at the end.
export MIRERO_WINEPREFIX=$build/win/bench-prefix
trap 'rm -rf "$work"; WINEPREFIX=$MIRERO_WINEPREFIX mirero_wine_stop' EXIT
value() { sed -n "s/^$1=//p" | tr -d '\r'; }

echo "bench-pack: generating logs in $work"
python3 "$root/bench/pack/make_logs.py" set "$work/logs" 50 100
python3 "$root/bench/pack/make_logs.py" one "$work/big.dat" 200
python3 "$root/bench/pack/make_logs.py" one "$work/small.dat" 1

# Warm the file cache and the Wine server so that neither side pays for it.
cat "$work"/logs/*.dat > /dev/null
"$run" "$bench" memory "$(bench_winpath "$work/warm.zip")" "$(bench_winpath "$work/small.dat")" > /dev/null

ours=$("$run" "$bench" time "$(bench_winpath "$work/ours.zip")" "$(bench_winpath "$work/logs")")
ours_s=$(value seconds <<<"$ours")
ours_size=$(value archive_bytes <<<"$ours")
input=$(value input_bytes <<<"$ours")

start=$(date +%s.%N)
(cd "$work/logs" && zip -9 -q -X "$work/infozip.zip" ./*.dat)
end=$(date +%s.%N)
zip_size=$(stat -c %s "$work/infozip.zip")

big=$("$run" "$bench" memory "$(bench_winpath "$work/big.zip")" "$(bench_winpath "$work/big.dat")")
small=$("$run" "$bench" memory "$(bench_winpath "$work/small.zip")" "$(bench_winpath "$work/small.dat")")

python3 - "$bench_targets" "$input" "$ours_s" "$ours_size" "$start" "$end" "$zip_size" \
  "$(value peak_working_set <<<"$big")" "$(value peak_working_set <<<"$small")" \
  "$(value input_bytes <<<"$big")" "$(value seconds <<<"$big")" <<'PY'
import sys
(targets, input_bytes, ours_s, ours_size, start, end, zip_size, peak_big, peak_small,
 big_bytes, big_s) = sys.argv[1:]
ours_s, zip_s = float(ours_s), float(end) - float(start)
ours_size, zip_size, input_bytes = int(ours_size), int(zip_size), int(input_bytes)
peak_big, peak_small = int(peak_big), int(peak_small)
time_ratio, size_ratio = ours_s / zip_s, ours_size / zip_size
diff = peak_big - peak_small
def verdict(label, ok):
    # kept beside the script's other targets (bench_end in bench-env.sh)
    with open(targets, "a") as f:
        f.write(("ok " if ok else "missed ") + label + "\n")
    return "ok" if ok else "OVER TARGET"
print(f"input:              {input_bytes / 2**20:.1f} MiB in 100 logs")
print(f"program (Wine):     {ours_s:.2f} s, archive {ours_size} bytes")
print(f"zip -9 (native):    {zip_s:.2f} s, archive {zip_size} bytes")
print(f"time ratio:         {time_ratio:.3f}  (target <= 1.2, {verdict('time ratio', time_ratio <= 1.2)})")
print(f"size ratio:         {size_ratio:.5f}  (target <= 1.001, {verdict('size ratio', size_ratio <= 1.001)})")
print(f"peak working set:   {peak_big / 2**20:.2f} MiB packing {int(big_bytes) / 2**20:.0f} MiB "
      f"({float(big_s):.1f} s), {peak_small / 2**20:.2f} MiB packing 1 MiB")
print(f"difference:         {diff / 2**20:.3f} MiB  "
      f"(target < 2 MiB, {verdict('peak working set', diff < 2 * 2**20)})")
PY
bench_end
