# shellcheck shell=bash
# Sourced by every script (scripts/wine-env.sh sources it too): where the
# build is and what the scripts take from their environment, with nothing
# of Wine in it.
#
#   mirero_build_dir ROOT [ARG]
#                        the top build folder, absolute: $MIRERO_BUILD, else
#                        ARG, else ROOT/build
#   mirero_windows_tree ROOT BUILD
#                        the Windows tree beside BUILD, configured (and BUILD
#                        too) when it is not yet
#   mirero_whole_number NAME DEFAULT [MIN [MAX]]
#                        a setting that counts something (seconds, rounds),
#                        checked: see below
#   mirero_whole_numbers NAME DEFAULT [MIN [MAX]]
#                        the same for a list of such numbers, "N,N,..."

# A relative path is taken from the current folder.
mirero_build_dir() {
  local dir=${MIRERO_BUILD:-${2:-$1/build}}
  realpath -m "$dir"
}

# Configures BUILD from ROOT when it has never been configured, and builds it
# when the Windows tree beside it is not there yet (the top-level build
# configures that tree); prints the Windows tree's folder, BUILD/win.
mirero_windows_tree() { # ROOT BUILD
  if [ ! -f "$2/CMakeCache.txt" ]; then
    cmake -S "$1" -B "$2" -G Ninja >/dev/null
  fi
  [ -f "$2/win/build.ninja" ] || cmake --build "$2" >/dev/null
  echo "$2/win"
}

# True when TEXT is a whole number (decimal digits, leading zeros allowed)
# from MIN to MAX.
mirero_in_range() { # TEXT MIN MAX
  [[ $1 =~ ^[0-9]{1,9}$ ]] && ((10#$1 >= $2 && 10#$1 <= $3))
}

# mirero_whole_number NAME DEFAULT [MIN [MAX]]
#   prints the whole number in the variable NAME, DEFAULT when it is unset
#   or empty; a value that is not a whole number from MIN (default 1) to MAX
#   (default 86400) is refused with a message naming the variable, and the
#   call fails.
mirero_whole_number() {
  local name=$1 min=${3:-1} max=${4:-86400} who=${0##*/}
  local value=${!name:-$2}
  if mirero_in_range "$value" "$min" "$max"; then
    echo $((10#$value))
    return 0
  fi
  echo "${who%.sh}: $name must be a whole number from $min to $max, not '$value'" >&2
  return 1
}

# mirero_whole_numbers NAME DEFAULT [MIN [MAX]]
#   prints the comma-separated list in the variable NAME (DEFAULT when it is
#   unset or empty) with each item as mirero_whole_number takes it; a list
#   with an item that is not a whole number from MIN to MAX, or with an
#   empty item, is refused with a message naming the variable and the item.
mirero_whole_numbers() {
  local name=$1 min=${3:-1} max=${4:-86400} who=${0##*/}
  local value=${!name:-$2} item numbers=() items=()
  IFS=, read -r -a items <<<"$value,"
  for item in "${items[@]}"; do
    if mirero_in_range "$item" "$min" "$max"; then
      numbers+=($((10#$item)))
    else
      echo "${who%.sh}: each item of $name must be a whole number from $min to $max, not '$item' in '$value'" >&2
      return 1
    fi
  done
  (IFS=,; echo "${numbers[*]}")
}
