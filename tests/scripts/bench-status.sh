#!/usr/bin/env bash
# A benchmark run says in its last line whether it met every target it
# printed, and its exit status tells a script: 0 every target met, 3 one or
# more missed (1 stays a run that failed). Through the benchmarks' own
# helper (scripts/bench-env.sh), in a script like theirs.
#   bench-status.sh SOURCE SCRATCH
set -uo pipefail
src=$1 scratch=$2
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"
check_scratch "$scratch"

# One benchmark's targets: "VALUE LIMIT" pairs; its last line and status.
cat >"$scratch/bench-demo.sh" <<SCRIPT
#!/usr/bin/env bash
set -euo pipefail
source "$src/scripts/bench-env.sh"
for pair in "\$@"; do
  read -r value limit <<<"\$pair"
  # as the scripts judge: in a command substitution, inside a printed line
  printf 'figure %s: %s\n' "\$value" "\$(bench_target "figure \$value" "\$value" "\$limit")"
done
bench_end
SCRIPT

# values | the last line | status
cases=(
  "1.20 1.50|bench-demo: every target met (1)|0"
  "1.50 1.50;0.3 1|bench-demo: every target met (2)|0"
  "1.51 1.50|bench-demo: 1 of 1 targets missed: figure 1.51|3"
  "1.2 1.5;3.26 3;2 1|bench-demo: 2 of 3 targets missed: figure 3.26; figure 2|3"
  "|bench-demo: every target met (0)|0"
)
for row in "${cases[@]}"; do
  IFS='|' read -r values last want <<<"$row"
  IFS=';' read -r -a pairs <<<"$values"
  out=$(cd "$scratch" && TMPDIR=$scratch bash "$scratch/bench-demo.sh" "${pairs[@]}" 2>&1)
  status=$?
  expect_eq "status with '$values'" "$status" "$want"
  expect_eq "last line with '$values'" "$(tail -n 1 <<<"$out")" "$last"
  case $values in *" 3"*) expect_in "a missed target's line" "$out" "target <= 3: OVER TARGET" ;; esac
done
left=$(find "$scratch" -name 'mirero-bench-*')
expect_eq "targets files left behind" "$left" ""

check_done
