# shellcheck shell=bash
# Sourced by the benchmark scripts (scripts/bench-*.sh): what
# scripts/wine-env.sh gives, and the few helpers every benchmark shares.
#
#   bench_winpath PATH   the Linux path PATH as a Windows program under Wine
#                        sees it (Z:\...)
#   bench_min            the smallest of the numbers on standard input, one
#                        a line
#   bench_field TEXT KEY [N]
#                        T of the line "KEY <word> N ms T" of TEXT, or with
#                        no N of the line "KEY ... ms T" (the benchmark
#                        programs' result lines)
#   bench_target LABEL VALUE LIMIT [UNIT]
#                        "target <= LIMIT UNIT: ok", or "target <= LIMIT
#                        UNIT: OVER TARGET" when VALUE is above LIMIT, which
#                        is kept as a miss (also from a command
#                        substitution)
#   bench_base_program ROOT BUILD WIN REV
#                        builds the program (mirero.exe) of the git revision
#                        REV in BUILD/bench-base, configured as the Windows
#                        tree WIN is, and prints its path
#   bench_end            the run's last line, "NAME: every target met (K)" or
#                        "NAME: M of K targets missed: LABEL; ...", and the
#                        exit: 0 when every target was met, 3 when one was
#                        missed (a run that fails exits 1 before it gets
#                        here)

# shellcheck source=wine-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

bench_name=${0##*/}
bench_name=${bench_name%.sh}
# The targets judged so far, one line each ("ok LABEL" or "missed LABEL"),
# in a file, so that a judgement made in a command substitution counts too
# ($$ is the script's own process there as well).
bench_targets="${TMPDIR:-/tmp}/mirero-bench-$$.targets"

bench_winpath() { # PATH
  local p=$1
  echo "Z:${p//\//\\}"
}

bench_min() {
  awk 'NR == 1 || $1 < m { m = $1 } END { print m }'
}

bench_field() { # TEXT KEY [N]
  if [ $# -ge 3 ]; then
    sed -n "s/^$2 [a-z]* $3 ms \([0-9.]*\)$/\1/p" <<<"$1"
  else
    sed -n "s/^$2 .* ms \([0-9.]*\)$/\1/p" <<<"$1"
  fi
}

bench_target() { # LABEL VALUE LIMIT [UNIT]
  local limit=$3${4:+ $4}
  if awk -v v="$2" -v t="$3" 'BEGIN { exit !(v <= t) }'; then
    echo "ok $1" >>"$bench_targets"
    echo "target <= $limit: ok"
  else
    echo "missed $1" >>"$bench_targets"
    echo "target <= $limit: OVER TARGET"
  fi
}

bench_base_program() { # ROOT BUILD WIN REV
  local rev dir=$2/bench-base
  rev=$(git -C "$1" rev-parse --verify --quiet "$4^{commit}") ||
    { echo "$bench_name: BASE=$4 is no revision" >&2; return 1; }
  if [ "$(cat "$dir/rev" 2>/dev/null)" != "$rev" ]; then
    rm -rf "$dir"
    mkdir -p "$dir/src"
    git -C "$1" archive "$rev" | tar -x -C "$dir/src"
    echo "$rev" >"$dir/rev"
  fi
  echo "$bench_name: building the program of $4 (${rev:0:10})" >&2
  cmake -S "$dir/src" -B "$dir/win" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$dir/src/cmake/i686-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE="$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$3/CMakeCache.txt")" \
    -DMIRERO_DEPS_DIR="$2/deps" >/dev/null
  cmake --build "$dir/win" --target mirero >/dev/null
  echo "$dir/win/app/mirero.exe"
}

bench_end() {
  local all=0 missed=
  if [ -f "$bench_targets" ]; then
    all=$(wc -l <"$bench_targets")
    missed=$(sed -n 's/^missed //p' "$bench_targets")
    rm -f "$bench_targets"
  fi
  echo
  if [ -z "$missed" ]; then
    echo "$bench_name: every target met ($all)"
    exit 0
  fi
  echo "$bench_name: $(wc -l <<<"$missed") of $all targets missed: $(paste -sd ';' <<<"$missed" | sed 's/;/; /g')"
  exit 3
}
