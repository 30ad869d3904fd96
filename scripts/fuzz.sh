#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan, UBSan) in a build folder
# of their own and runs them for a bounded time.
#
#   scripts/fuzz.sh [--all] [build-dir]     build, then every target side by
#                                           side, and a table of the results
#   scripts/fuzz.sh --build [build-dir]     build only
#   scripts/fuzz.sh --run TARGET [build-dir]
#                                           one target, one process, no build
#                                           (the test command's short runs)
#
#   FUZZ_SECONDS   time per target (default 30)
#   FUZZ_FORKS     with --all: processes per target, as TARGET=N words
#                  (default "parse_message=1 line_index=2 device_name=1
#                  pfi_image=2", 6 cores in all); a bare N gives every
#                  target N. With the default, FUZZ_SECONDS=2400 takes
#                  parse_message, line_index and device_name past 10
#                  million executions and pfi_image to about 9 million;
#                  pfi_image alone with 8 processes passes 10 million in
#                  about 10 minutes.
#
# Targets: parse_message, line_index, device_name, pfi_image. The default
# build folder is $MIRERO_BUILD/fuzz (default build/fuzz). The committed seeds in
# tests/fuzz/corpus/<target> stay untouched: each target works on a copy in
# <build-dir>/corpus/<target>, and its findings (crashing, leaking or slow
# inputs) land in <build-dir>/findings/<target>. Each --all run keeps its
# logs in <build-dir>/logs; its table counts every file in a target's
# findings folder as a finding (an earlier run's too), and the run fails
# while there is one.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=script-env.sh
source "$root/scripts/script-env.sh"
seconds=$(mirero_whole_number FUZZ_SECONDS 30)
targets=(parse_message line_index device_name pfi_image)
# Most processes a target may have in a --all run.
max_forks=256

mode=all
target=""
case "${1:-}" in
  --all) mode=all; shift ;;
  --build) mode=build; shift ;;
  --run) mode=run; target="${2:?--run needs a target}"; shift 2 ;;
  -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
esac
if [ -n "${1:-}" ]; then
  build=$(realpath -m "$1")
else
  build=$(mirero_build_dir "$root")/fuzz
fi

max_len() {
  case "$1" in
    device_name) echo 1024 ;;
    line_index) echo 16384 ;;
    pfi_image) echo 24576 ;;
    *) echo 8192 ;;
  esac
}

known() {
  local t
  for t in "${targets[@]}"; do
    [ "$t" = "$1" ] && return 0
  done
  return 1
}

do_build() {
  cmake -S "$root" -B "$build" -G Ninja \
    -DMIRERO_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$build"
}

# The working corpus and findings folder of target $1.
prepare() {
  mkdir -p "$build/corpus/$1" "$build/findings/$1"
  cp -n "$root/tests/fuzz/corpus/$1"/* "$build/corpus/$1/" 2>/dev/null || true
}

run_one() {
  local t="$1"
  known "$t" || { echo "fuzz.sh: no target $t (${targets[*]})" >&2; exit 2; }
  local exe="$build/tests/fuzz/${t}_fuzz"
  [ -x "$exe" ] || { echo "fuzz.sh: $exe is not built (scripts/fuzz.sh --build)" >&2; exit 2; }
  prepare "$t"
  "$exe" -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=10 \
    -artifact_prefix="$build/findings/$t/" "$build/corpus/$t"
}

fork_spec="${FUZZ_FORKS:-parse_message=1 line_index=2 device_name=1 pfi_image=2}"

# FUZZ_FORKS as a bare N or TARGET=N words, each N from 1 to max_forks and
# each TARGET a known one; anything else is refused before the build.
check_forks() {
  local w n ok=1 words=()
  read -r -a words <<<"$fork_spec"
  if [[ $fork_spec =~ ^[0-9]+$ ]]; then words=("${targets[0]}=$fork_spec"); fi
  [ "${#words[@]}" -gt 0 ] || ok=0
  for w in "${words[@]}"; do
    n=${w#*=}
    if [ "$w" = "$n" ] || ! known "${w%%=*}" || ! [[ $n =~ ^[0-9]{1,9}$ ]] ||
      ((10#$n < 1 || 10#$n > max_forks)); then
      ok=0
    fi
  done
  if [ "$ok" = 0 ]; then
    echo "fuzz: FUZZ_FORKS must be N or TARGET=N words, each N a whole number from 1 to $max_forks" \
      "(targets: ${targets[*]}), not '$fork_spec'" >&2
    exit 2
  fi
}

forks_of() {
  local w
  if [[ $fork_spec =~ ^[0-9]+$ ]]; then
    echo $((10#$fork_spec))
    return
  fi
  for w in $fork_spec; do
    if [ "${w%%=*}" = "$1" ]; then
      echo $((10#${w#*=}))
      return
    fi
  done
  echo 1
}

run_all() {
  mkdir -p "$build/logs"
  local t pids=()
  for t in "${targets[@]}"; do
    prepare "$t"
    # Fork mode: the parent keeps one corpus and adds up the children's
    # executions; a finding is counted and kept, and the run goes on.
    "$build/tests/fuzz/${t}_fuzz" -fork="$(forks_of "$t")" -ignore_crashes=1 \
      -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=10 \
      -artifact_prefix="$build/findings/$t/" "$build/corpus/$t" \
      >"$build/logs/$t.log" 2>&1 &
    pids+=($!)
  done
  local status=0 i
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || status=1
  done

  # The parent's last status line: "#N: cov: C ft: F corp: K exec/s: E
  # oom/timeout/crash: a/b/c time: Ts ...". Its counts are the parent's
  # alone; the findings are the files in findings/<target>, this run's and
  # any an earlier run left there.
  printf '%-14s %14s %8s %8s %8s %8s\n' target executions cov ft corpus findings
  local found=0 line execs cov ft corp fails files unreported=()
  for t in "${targets[@]}"; do
    line=$(grep -E '^#[0-9]+: cov:' "$build/logs/$t.log" | tail -n 1 || true)
    execs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$line")
    cov=$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$line")
    ft=$(sed -E 's/.* ft: ([0-9]+).*/\1/' <<<"$line")
    corp=$(sed -E 's/.* corp: ([0-9]+).*/\1/' <<<"$line")
    fails=$(sed -E 's/.* oom\/timeout\/crash: ([0-9\/]+).*/\1/' <<<"$line")
    files=$(find "$build/findings/$t" -type f | wc -l)
    printf '%-14s %14s %8s %8s %8s %8s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$files"
    found=$((found + files))
    if [ -z "$line" ] || { [ "${fails:-0/0/0}" != "0/0/0" ] && [ "$files" -eq 0 ]; }; then
      unreported+=("$t")
    fi
  done
  if [ "$found" -gt 0 ]; then
    echo "fuzz.sh: $found finding(s); remove each once it is dealt with:" >&2
    find "$build/findings" -type f | sort | sed 's/^/  /' >&2
  fi
  for t in "${unreported[@]}"; do
    echo "fuzz.sh: $t: no status, or failures without a file (see $build/logs/$t.log)" >&2
  done
  [ "$status" -eq 0 ] && [ "$found" -eq 0 ] && [ "${#unreported[@]}" -eq 0 ]
}

case "$mode" in
  build) do_build ;;
  run) run_one "$target" ;;
  all) check_forks; do_build; run_all ;;
esac
