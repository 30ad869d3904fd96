#!/usr/bin/env bash
# Fetches the minizip sources from Debian's zlib source package into $1.
#
# The deb-src list is private to the build tree: it is derived from the
# machine's own apt sources and handed to apt through -o options, so the
# machine's apt configuration is never changed.
set -euo pipefail
dest=$1
[ -f "$dest/zip.c" ] && exit 0

work=$(dirname "$dest")/apt-zlib
rm -rf "$work"
mkdir -p "$work/lists/partial" "$work/sources.list.d" "$work/src"

# Turn every "deb" source of the machine into a "deb-src" one.
{
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f"
  done
} > "$work/sources.list"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  sed 's/^Types:.*/Types: deb-src/' "$f" > "$work/sources.list.d/$(basename "$f")"
done

opts=(-o "Dir::Etc::SourceList=$work/sources.list"
      -o "Dir::Etc::SourceParts=$work/sources.list.d"
      -o "Dir::State::Lists=$work/lists"
      -o "APT::Sandbox::User=root"
      -o "Debug::NoLocking=1")
apt-get "${opts[@]}" -qq update
# Take the candidate version; where a mirror does not serve it, fall back to
# the other versions that the lists know, newest first.
fetched=""
for v in "" $(apt-cache "${opts[@]}" showsrc zlib 2>/dev/null | sed -n 's/^Version: //p'); do
  spec=zlib${v:+=$v}
  rm -rf "$work/src"/*
  if (cd "$work/src" && apt-get "${opts[@]}" -qq source "$spec" >/dev/null 2>&1); then
    fetched=$spec
    break
  fi
done
if [ -z "$fetched" ]; then
  echo "fetch-minizip: could not fetch the zlib source package" >&2
  exit 1
fi

src=$(find "$work/src" -maxdepth 3 -type d -path '*/contrib/minizip' | head -n 1)
if [ -z "$src" ]; then
  echo "fetch-minizip: contrib/minizip not found in the zlib source package" >&2
  exit 1
fi
mkdir -p "$dest"
cp "$src"/*.c "$src"/*.h "$dest"/
rm -rf "$work"
