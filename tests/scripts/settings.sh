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
  "bench-scan.sh|REPS|0|a whole number from 1"
  "bench-scan.sh|LOGS|20k|a whole number from 1"
  "bench-settings.sh|PER_KEY|-1|a whole number from 0"
  "bench-settings.sh|LIMIT| |a whole number from 1"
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

# variable | value | MIN MAX | the number taken (empty: the default)
# shellcheck source=../../scripts/wine-env.sh
source "$src/scripts/wine-env.sh"
taken=(
  "45|1 86400|45"
  "007|1 86400|7"
  "86400|1 86400|86400"
  "0|0 10|0"
  "|1 86400|12"
)
for row in "${taken[@]}"; do
  IFS='|' read -r value range number <<<"$row"
  # shellcheck disable=SC2086 # MIN and MAX as two words
  got=$(SOME_SETTING=$value mirero_whole_number SOME_SETTING 12 $range 2>&1)
  expect_eq "SOME_SETTING='$value' from $range" "$got" "$number"
done

check_done
