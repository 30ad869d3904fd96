#!/usr/bin/env bash
# Installs what building and testing ミレロ needs on Debian 12.
# Idempotent: packages already present are left alone, and apt is only
# asked when something is missing. Runs as root (or through sudo).
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

pkgs=(
  mingw-w64-i686-dev gcc-mingw-w64-i686-posix g++-mingw-w64-i686-posix
  binutils-mingw-w64-i686 libz-mingw-w64-dev
  gcc-mingw-w64-i686-win32 g++-mingw-w64-i686-win32
  cmake ninja-build make g++ clang libclang-rt-14-dev libgtest-dev googletest
  wine wine32:i386 xvfb x11-utils imagemagick
  fonts-vlgothic fonts-wine
  dpkg-dev unzip zip python3 file xdotool locales
  clang-format shellcheck
)

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  need_update=1
fi

missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ] || [ -n "${need_update:-}" ]; then
  echo "install-deps: installing ${missing[*]:-(none)}"
  $SUDO apt-get update -qq
  if [ "${#missing[@]}" -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
fi

# The posix-thread variant of the cross compilers.
for tool in gcc g++; do
  if [ "$(readlink -f /usr/bin/i686-w64-mingw32-$tool)" != "$(readlink -f /usr/bin/i686-w64-mingw32-$tool-posix)" ]; then
    $SUDO update-alternatives --set i686-w64-mingw32-$tool /usr/bin/i686-w64-mingw32-$tool-posix >/dev/null
  fi
done
# The Japanese UTF-8 locale: Wine takes the code page from LC_ALL's name, but
# reads Linux file names as UTF-8 only when the C library knows the locale;
# without it, Japanese names reach the program with their high bits cut off.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
  $SUDO localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
echo "install-deps: all present"
