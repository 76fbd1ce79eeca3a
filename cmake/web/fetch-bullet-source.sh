#!/usr/bin/env bash
# Fetches Debian's Bullet source package into DEST (once; a second run finds it
# there and does nothing). apt-get runs with a private configuration: its own
# sources list (the system's Debian sources as deb-src), package lists, cache
# and state folders under DEST/.apt, so /etc/apt and the system's lists stay
# untouched and no root is needed.
# Usage: fetch-bullet-source.sh DEST     Prints the unpacked source folder.
set -euo pipefail
dest=$1
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
found() { find "$dest" -maxdepth 3 -path '*/src/btBulletDynamicsAll.cpp' -printf '%h\n' | head -1; }
if [ -n "$(found)" ]; then dirname "$(found)"; exit 0; fi

apt_dir=$dest/.apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/state" "$apt_dir/sources.list.d"
: >"$apt_dir/sources.list"
: >"$apt_dir/status"
# The system's Debian sources, turned into source-package entries.
shopt -s nullglob
for f in /etc/apt/sources.list.d/*.sources; do
  grep -q 'debian' "$f" || continue
  sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -nE 's/^deb (.*debian.*)/deb-src \1/p' "$f" >>"$apt_dir/sources.list"
done
opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State=$apt_dir/state" -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::State::status=$apt_dir/status"
  -o "Dir::Cache=$apt_dir/cache" -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)")
apt-get "${opts[@]}" -q update >"$apt_dir/update.log" 2>&1 || { cat "$apt_dir/update.log" >&2; exit 1; }
(cd "$dest" && apt-get "${opts[@]}" -q source bullet >"$apt_dir/source.log" 2>&1) ||
  { cat "$apt_dir/source.log" >&2; exit 1; }
[ -n "$(found)" ] || { echo "fetch-bullet-source: no Bullet sources in $dest" >&2; exit 1; }
dirname "$(found)"
