#!/usr/bin/env bash
# The private virtual display of a Wine prefix (mirero_display in
# scripts/wine-env.sh): shared by the prefix's users and stopped after the
# last of them, on a number the server chose itself, found again when its
# socket files have been cleaned away, and a clear error at once when the
# server cannot start.
#   display.sh SOURCE SCRATCH
set -uo pipefail
src=$1 scratch=$2
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"
# shellcheck source=../../scripts/wine-env.sh
source "$src/scripts/wine-env.sh"
check_scratch "$scratch"

holder=""
# shellcheck disable=SC2317 # run on exit
cleanup() {
  if [ -n "$holder" ]; then kill "$holder" 2>/dev/null; fi
  for prefix in "$scratch"/p-*.display.pid; do
    if [ -e "$prefix" ]; then WINEPREFIX=${prefix%.display.pid} mirero_wine_stop; fi
  done
}
trap cleanup EXIT

# One user of PREFIX's display: takes it, prints its number and keeps it
# for SECONDS in a background process, as a Wine program started through
# the wrapper does; fails as mirero_display does.
user() {
  bash -c 'source "$1/scripts/wine-env.sh"; unset DISPLAY; export WINEPREFIX=$2
    mirero_display || exit 1
    echo "${DISPLAY#:}"
    sleep "$3" </dev/null >/dev/null 2>&1 &' user "$src" "$1" "$2"
}

answers() { xdpyinfo -display ":$1" >/dev/null 2>&1; }

# True while process PID runs (an ended one may wait a while to be reaped).
running() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) && [ "${state#Z}" = "$state" ]
}

# Waits at most 10 s until the display of PREFIX has been stopped: its
# server has ended and the prefix no longer names it.
stopped() {
  local pid=$2
  for _ in $(seq 100); do
    if ! running "$pid" && [ ! -e "$1.display" ]; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Shared by the prefix's users, stopped once the last one has ended.
p=$scratch/p-shared
first=$(user "$p" 3)
second=$(user "$p" 0)
expect_eq "the second user's display" "$second" "$first"
answers "$first" || fail "display :$first does not answer while it is used"
xvfb=$(cat "$p.display.pid")
running "$xvfb" || fail "the Xvfb of display :$first (process $xvfb) does not run"
sleep 3
stopped "$p" "$xvfb" || fail "display :$first still runs after its last user has ended"

# Another server holds a number without its socket and lock files (they were
# cleaned away): the display comes up on a number of its own.
exec {held}< <(exec Xvfb -displayfd 3 -screen 0 64x64x8 -nolisten tcp 3>&1 </dev/null >/dev/null 2>&1)
holder=$!
read -r -t 30 number <&"$held" || fail "the other server did not start"
exec {held}<&-
rm -f "/tmp/.X11-unix/X$number" "/tmp/.X$number-lock"
p=$scratch/p-held
if got=$(user "$p" 2); then
  [ "$got" != "$number" ] || fail "display :$got is the one the other server holds"
  answers "$got" || fail "display :$got does not answer"
else
  fail "no display while another server holds :$number without its files"
fi
kill "$holder"
holder=""

# The display's socket files cleaned away while it is used: its users still
# reach it, and so the prefix keeps its one display.
p=$scratch/p-cleaned
got=$(user "$p" 5)
xvfb=$(cat "$p.display.pid")
rm -f "/tmp/.X11-unix/X$got" "/tmp/.X$got-lock"
again=$(user "$p" 0)
expect_eq "the display after its socket files were removed" "$again" "$got"
expect_eq "the prefix's Xvfb" "$(cat "$p.display.pid")" "$xvfb"

# An Xvfb that cannot start: the user fails at once, with the server's words.
printf '#!/bin/sh\necho "Fatal server error: no screens found" >&2\nexit 1\n' >"$scratch/bin/Xvfb"
chmod +x "$scratch/bin/Xvfb"
p=$scratch/p-broken
start=$SECONDS
if said=$(PATH="$scratch/bin:$PATH" user "$p" 0 2>&1); then
  fail "a display was reported although Xvfb could not start: $said"
fi
expect_in "the message" "$said" "could not start a virtual display"
expect_in "the message" "$said" "no screens found"
[ $((SECONDS - start)) -le 5 ] || fail "the failure took $((SECONDS - start)) s"

check_done
