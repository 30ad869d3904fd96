# shellcheck shell=bash
# Sourced by the script tests: each failed expectation is said on standard
# error with what was wanted and what came, and the test's exit status is 1
# once one has failed.

check_failed=0

# fail WHAT...: one expectation that did not hold.
fail() {
  echo "FAILED: $*" >&2
  check_failed=1
}

# expect_eq WHAT ACTUAL EXPECTED
expect_eq() {
  [ "$2" = "$3" ] || fail "$1: expected '$3', got '$2'"
}

# expect_in WHAT TEXT PART: TEXT holds PART.
expect_in() {
  case $2 in *"$3"*) ;; *) fail "$1: expected a text holding '$3', got '$2'" ;; esac
}

# check_scratch DIR: DIR made anew, with an empty DIR/bin for stand-ins.
check_scratch() {
  rm -rf "$1"
  mkdir -p "$1/bin"
}

# check_done: the test's exit status.
check_done() {
  exit "$check_failed"
}
