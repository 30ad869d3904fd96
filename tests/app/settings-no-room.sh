#!/usr/bin/env bash
# A settings file that cannot be saved for want of room stays whole.
#
#   settings-no-room.sh WINE_RUN SETTINGS_SAVE SCRATCH
#
# The room is taken away by a limit on the size of the files that the
# saving program may write (ulimit -f, which the program gets as a failed
# write once the file reaches it, as on a full disk), set for that program
# alone: its prefix's wine server is up before. Under the same limit both
# former saves, one profile write per key and one of the whole section, cut
# the file (which shows that the limit takes hold); the save leaves the file
# as it was, byte for byte, and no working file beside it. Without the limit
# it saves.
set -euo pipefail
run=$1 tool=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
win() { echo "Z:${1//\//\\}"; }

# A file of 8,148 bytes with a comment in [default] and a section after it.
python3 - "$scratch/mirero.ini" <<'PY'
import sys
lines = ["[default]", "; kept by the user", "folder=C:\\logs", "zfname=2chlog"]
lines += ["note%04d=kept by the user" % i for i in range(265)]
lines += ["[other]"]
text = "\r\n".join(lines) + "\r\n"
text += "x" * (8148 - len(text) - len("end=1\r\n") - 2) + "\r\n" + "end=1\r\n"
open(sys.argv[1], "wb").write(text.encode("ascii"))
PY
cp "$scratch/mirero.ini" "$scratch/before.ini"
cp "$scratch/mirero.ini" "$scratch/per-key.ini"
cp "$scratch/mirero.ini" "$scratch/section.ini"
[ "$(stat -c %s "$scratch/before.ini")" = 8148 ] || { echo "the file is not 8148 bytes" >&2; exit 1; }

# The server and Wine's own processes first, without the limit.
"$run" "$tool" "$(win "$scratch/warm.ini")" 1 >/dev/null

status=0
limited() { (trap '' XFSZ; ulimit -f 8; "$run" "$tool" "$@") || return $?; }
for former in per-key section; do
  limited "$(win "$scratch/$former.ini")" 5000 "--$former" || true
  if cmp -s "$scratch/$former.ini" "$scratch/before.ini"; then
    echo "the limit did not stop the former save ($former): the test shows nothing" >&2
    exit 1
  fi
  echo "the former save ($former) left $(stat -c %s "$scratch/$former.ini") bytes: $(tail -c 12 "$scratch/$former.ini" | od -An -c | tr -s ' ')"
done

if limited "$(win "$scratch/mirero.ini")" 5000; then
  echo "FAIL: the save said it saved without room" >&2
  status=1
fi
if ! cmp "$scratch/mirero.ini" "$scratch/before.ini"; then
  echo "FAIL: the file changed" >&2
  status=1
fi
if [ -e "$scratch/mirero.ini.tmp" ]; then
  echo "FAIL: a working file was left" >&2
  status=1
fi

# With room, the same save goes through.
if ! "$run" "$tool" "$(win "$scratch/mirero.ini")" 5000 || cmp -s "$scratch/mirero.ini" "$scratch/before.ini" ||
  ! grep -q '^count=5000' "$scratch/mirero.ini" || ! grep -q '^; kept by the user' "$scratch/mirero.ini"; then
  echo "FAIL: the save did not go through with room" >&2
  status=1
fi
[ "$status" = 0 ] && echo "the file stayed whole without room, and was saved with it"
exit "$status"
