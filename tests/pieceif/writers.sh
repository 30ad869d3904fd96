#!/usr/bin/env bash
# Two writers of one image at once, across Wine and Linux: the device
# library (pieceif_writer, under Wine) against the native pfitool, and
# Wine's pfitool.exe against the native pfitool; then each side holding the
# image while the other one tries, and a holder killed.
#
#   writers.sh SCRATCH WINE_RUN WRITER PFITOOL_EXE PFITOOL [ROUNDS]
#
# A round: a fresh image; the Windows writer started, and while it runs the
# native pfitool adds one file after another (n0.dat, n1.dat, ...). Every
# file reported written must be on the image afterwards, and no round may
# fail on both sides. Prints the figures of each kind of round. SCRATCH is
# made anew and kept for inspection.
set -euo pipefail
scratch=$1 wine_run=$2 writer=$3 tool_exe=$4 pfitool=$5 rounds=${6:-30}

fail() {
  echo "writers: $*" >&2
  exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch"
img=$scratch/image.pfi
# The image and the files as Windows programs name them.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
export PIECEIF_IMAGE
PIECEIF_IMAGE=$(winpath "$img")
printf 'from Windows\n' >"$scratch/w.dat"
for j in $(seq 0 79); do printf 'native %d\n' "$j" >"$scratch/n$j.dat"; done

# True when the image holds NAME with the bytes of the local file NAME.
holds() {
  "$pfitool" extract "$img" "$1" - 2>/dev/null | cmp -s - "$scratch/$1"
}

# rounds KIND COMMAND...: ROUNDS rounds of COMMAND (the Windows writer of
# w.dat) against the native pfitool.
rounds() {
  local kind=$1 round j pid status written=0 missing=0 both=0 failed
  shift
  for ((round = 0; round < rounds; round++)); do
    "$pfitool" create --2mb --force "$img"
    "$@" >"$scratch/w.out" 2>"$scratch/w.err" &
    pid=$!
    failed=0
    for ((j = 0; j < 80; j++)); do
      if "$pfitool" add "$img" "$scratch/n$j.dat" 2>>"$scratch/n.err"; then
        written=$((written + 1))
        holds "n$j.dat" || missing=$((missing + 1))
      else
        failed=$((failed + 1))
      fi
      kill -0 "$pid" 2>/dev/null || break
    done
    status=0
    wait "$pid" || status=$?
    if [ "$status" -eq 0 ]; then
      written=$((written + 1))
      holds w.dat || missing=$((missing + 1))
    elif [ "$failed" -gt 0 ]; then
      both=$((both + 1))
    fi
    if [ "$status" -ne 0 ] || [ "$failed" -gt 0 ]; then
      echo "writers: $kind round $round: the Windows writer exited $status, $failed native adds failed:"
      cat "$scratch/w.out" "$scratch/w.err" "$scratch/n.err"
    fi
    : >"$scratch/n.err"
  done
  echo "writers: $kind: $rounds rounds, $written files reported written, $missing of them missing," \
    "$both rounds failed on both sides"
  [ "$missing" -eq 0 ] && [ "$both" -eq 0 ]
}

# Waits at most 60 s for the file FILE.
wait_for() {
  local step
  for ((step = 0; step < 600; step++)); do
    [ -e "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# The library holds the image: the native pfitool waits, says so and changes
# nothing; the holder killed, the next add goes through at once.
"$pfitool" create --force "$img"
"$wine_run" "$writer" --held "$(winpath "$scratch/held")" --hold 120000 w.dat "$(winpath "$scratch/w.dat")" \
  >"$scratch/w.out" 2>"$scratch/w.err" &
pid=$!
wait_for "$scratch/held" || fail "the library did not connect and write: $(cat "$scratch/w.out" "$scratch/w.err")"
held=$(cksum <"$img")
if said=$("$pfitool" add "$img" "$scratch/n0.dat" 2>&1); then
  fail "pfitool added to an image that the library holds"
fi
echo "writers: while the library holds the image, pfitool says: $said"
grep -q 'in use by another program' <<<"$said" || fail "pfitool did not say that the image is in use"
[ "$(cksum <"$img")" = "$held" ] || fail "pfitool changed an image that the library holds"
kill -9 "$pid"
wait "$pid" || true
"$pfitool" add "$img" "$scratch/n0.dat" || fail "a killed program's lock blocks pfitool"
if ! holds n0.dat || ! holds w.dat; then fail "the image lacks what was written"; fi

# A native program holds the image (a record lock on its lock file, as the
# native pfitool takes it): the library's ismInit waits and answers 1010;
# the holder killed, the next connection goes through at once.
rm -f "$scratch/held"
python3 -c 'import fcntl, sys, time
lock = open(sys.argv[1], "a")
fcntl.lockf(lock, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(120)' "$img.lock" "$scratch/held" &
pid=$!
wait_for "$scratch/held" || fail "the native holder did not take the lock"
if "$wine_run" "$writer" w2.dat "$(winpath "$scratch/w.dat")" >"$scratch/w.out" 2>"$scratch/w.err"; then
  fail "the library wrote into an image that a native program holds"
fi
echo "writers: while a native program holds the image, the library says: $(tr -d '\r' <"$scratch/w.out")"
grep -q '^ismInit 1010' "$scratch/w.out" || fail "ismInit did not answer 1010 (the library in use)"
kill -9 "$pid"
wait "$pid" || true
"$wine_run" "$writer" w2.dat "$(winpath "$scratch/w.dat")" >"$scratch/w.out" 2>"$scratch/w.err" ||
  fail "a killed program's lock blocks the library: $(cat "$scratch/w.out")"
if [ ! -f "$img.lock" ] || [ -s "$img.lock" ]; then fail "the lock file is gone or holds bytes"; fi

result=0
rounds "the library against pfitool" "$wine_run" "$writer" w.dat "$(winpath "$scratch/w.dat")" || result=1
cp "$tool_exe" "$scratch/pfitool.exe"
rounds "pfitool.exe against pfitool" "$wine_run" "$scratch/pfitool.exe" add "$PIECEIF_IMAGE" \
  "$(winpath "$scratch/w.dat")" || result=1
[ "$result" -eq 0 ] || fail "files reported written were lost, or both writers failed (above)"
