#!/usr/bin/env bash
# The scripts' settings that count something (seconds, rounds, logs): a
# value that is no whole number in range is refused at once, with a message
# that names the variable, before anything is installed, built or started;
# a good one is taken as the number it says.
#   settings.sh SOURCE SCRATCH
set -uo pipefail
src=$1 scratch=$2
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"
check_scratch "$scratch"

# Stand-ins that only say they were called: nothing may get that far.
for tool in cmake ctest wine Xvfb; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\nexit 1\n' "$tool" "$scratch" >"$scratch/bin/$tool"
  chmod +x "$scratch/bin/$tool"
done

# script | variable | value | what the message says the value must be
refused=(
  "run.sh|MIRERO_WAIT|0|a whole number from 1"
  "run.sh|MIRERO_WAIT|abc|a whole number from 1"
  "run.sh|MIRERO_WAIT|-5|a whole number from 1"
  "run.sh|MIRERO_WAIT|2.5|a whole number from 1"
  "run.sh|MIRERO_WAIT|86401|a whole number from 1 to 86400"
  "run.sh|MIRERO_WAIT|99999999999999999999|a whole number from 1"
  "test.sh|FUZZ_SECONDS|ten|a whole number from 1"
  "fuzz.sh|FUZZ_SECONDS|1.5|a whole number from 1"
  "fuzz.sh|FUZZ_FORKS|pfi_image=x|N or TARGET=N words"
  "fuzz.sh|FUZZ_FORKS|0|N or TARGET=N words"
  "bench-scan.sh|REPS|0|a whole number from 1"
  "bench-scan.sh|LOGS|20k|a whole number from 1"
  "bench-settings.sh|PER_KEY|-1|a whole number from 0"
  "bench-settings.sh|LIMIT| |a whole number from 1"
  "bench-copy.sh|ROUNDS|0|a whole number from 1"
  "bench-copy.sh|REPS|3x|a whole number from 1"
  "bench-copy.sh|STEPS|2|a whole number from 0 to 1"
  "bench-select.sh|LOGS|1000|a whole number from 1 to 999"
  "bench-select.sh|REPS|-1|a whole number from 1"
  "bench-select.sh|LIMIT|1e3|a whole number from 1"
  "bench-select.sh|ROWS|999,,20000|a whole number from 1"
  "bench-select.sh|ROWS|999,20k|a whole number from 1"
  "bench-select.sh|REMEMBERED|0,-5|a whole number from 0"
  "screenshot.sh|SETTLE|soon|a number of seconds"
  "screenshot.sh|CROP|yes|0 or 1"
)
for row in "${refused[@]}"; do
  IFS='|' read -r script name value must <<<"$row"
  rm -f "$scratch/calls"
  said=$(cd "$scratch" && env -u DISPLAY "$name=$value" PATH="$scratch/bin:$PATH" \
    MIRERO_BUILD="$scratch/build" timeout 60 bash "$src/scripts/$script" 2>&1 </dev/null)
  status=$?
  [ "$status" -ne 0 ] || fail "$script with $name='$value' ended with status 0"
  expect_in "$script with $name='$value'" "$said" "$name must be $must"
  expect_in "$script with $name='$value'" "$said" "'$value'"
  if [ -e "$scratch/calls" ]; then
    fail "$script with $name='$value' went on to: $(tr '\n' ';' <"$scratch/calls")"
  fi
done

# The helpers without Wine's set-up: what they take from a good value.
# shellcheck source=../../scripts/script-env.sh
source "$src/scripts/script-env.sh"
# helper | value | MIN MAX | the number taken (empty value: the default,
# 12 or 3,4)
taken=(
  "mirero_whole_number|45|1 86400|45"
  "mirero_whole_number|007|1 86400|7"
  "mirero_whole_number|86400|1 86400|86400"
  "mirero_whole_number|0|0 10|0"
  "mirero_whole_number||1 86400|12"
  "mirero_whole_numbers|999,020000|1 1000000|999,20000"
  "mirero_whole_numbers|0|0 10|0"
  "mirero_whole_numbers||1 10|3,4"
)
for row in "${taken[@]}"; do
  IFS='|' read -r helper value range number <<<"$row"
  default=12
  [ "$helper" = mirero_whole_number ] || default=3,4
  # shellcheck disable=SC2086 # MIN and MAX as two words
  got=$(SOME_SETTING=$value "$helper" SOME_SETTING "$default" $range 2>&1)
  expect_eq "$helper with SOME_SETTING='$value' from $range" "$got" "$number"
done

# MIRERO_BUILD | the script's argument | the build folder of a tree at /r,
# from a current folder $scratch
builds=(
  "||/r/build"
  "|/x/y|/x/y"
  "b 2|/x/y|$scratch/b 2"
  "/abs/ビルド 先/||/abs/ビルド 先"
)
for row in "${builds[@]}"; do
  IFS='|' read -r build arg want <<<"$row"
  got=$(cd "$scratch" && MIRERO_BUILD=$build mirero_build_dir /r "$arg")
  expect_eq "the build folder with MIRERO_BUILD='$build' and '$arg'" "$got" "$want"
done

check_done
