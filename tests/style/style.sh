#!/usr/bin/env bash
# Checks the tree's style from its top folder.
#
#   style.sh format ROOT      every C/C++ source as .clang-format lays it out
#   style.sh shellcheck ROOT  every script clean under shellcheck
#
# Prints each file that is off and exits 1 when there is one; to mend the
# layout, run `clang-format -i` on the files named.
set -euo pipefail
what=$1
cd "$2"

# The tree's files matching the patterns: git's list in a clone, else a walk
# that leaves build folders out.
sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- "$@"
  else
    local args=() p
    for p in "$@"; do
      case $p in
        */*) args+=(-o -path "./$p") ;;
        *) args+=(-o -name "$p") ;;
      esac
    done
    find . \( -name 'build*' -o -name '.git' \) -prune -o -type f \( "${args[@]:1}" \) -print0
  fi
}

case $what in
  format)
    command -v clang-format >/dev/null || { echo "style.sh: clang-format is not installed" >&2; exit 1; }
    off=0
    while IFS= read -r -d '' f; do
      if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
        echo "not laid out as .clang-format says: $f"
        off=1
      fi
    done < <(sources '*.c' '*.cpp' '*.h')
    exit "$off"
    ;;
  shellcheck)
    command -v shellcheck >/dev/null || { echo "style.sh: shellcheck is not installed" >&2; exit 1; }
    files=()
    while IFS= read -r -d '' f; do files+=("$f"); done < <(sources '*.sh' '.ci/run')
    shellcheck -x -P SCRIPTDIR "${files[@]}"
    ;;
  *)
    echo "usage: style.sh format|shellcheck ROOT" >&2
    exit 2
    ;;
esac
