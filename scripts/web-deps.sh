#!/usr/bin/env bash
# Prepares what the web build links against, under build/web-deps/ (a second run does nothing):
#   lib/libsqlite3.a, include/sqlite3.h   SQLite compiled to WebAssembly from Debian's source package
#   include/{stb,nlohmann,glm,fmt,...}    header-only libraries, linked from the Debian packages
# The sources come through `apt-get source` with an apt configuration of our own (a deb-src list
# made from the machine's Debian mirrors), so the machine's apt sources are never changed.
# Emscripten's ports are not used: they download from the internet.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

out=$PWD/build/web-deps
mkdir -p "$out/lib" "$out/include"

# Header-only libraries: the Debian packages' own headers.
for d in stb nlohmann glm fmt tiny_gltf.h; do
  [[ -e "$out/include/$d" ]] || ln -s "/usr/include/$d" "$out/include/$d"
done
[[ -f "$out/lib/libsqlite3.a" && -f "$out/include/sqlite3.h" ]] && exit 0

# A private apt: deb-src entries for the Debian mirrors the machine already uses.
apt=$out/apt
mkdir -p "$apt/etc/sources.list.d" "$apt/etc/preferences.d" "$apt/state/lists/partial" "$apt/cache/archives/partial"
mirrors=$( (cat /etc/apt/sources.list.d/*.sources 2>/dev/null || true) | awk '/^URIs:/ {print $2}' | grep -i debian || true)
mirrors+=$'\n'$( (cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true) |
  awk '$1 == "deb" {for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) {print $i; break}}' | grep -i debian || true)
mirror=$(echo "$mirrors" | grep -v security | grep . | head -1 || true)
security=$(echo "$mirrors" | grep security | head -1 || true)
mirror=${mirror:-http://deb.debian.org/debian}
security=${security:-http://deb.debian.org/debian-security}
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
key=/usr/share/keyrings/debian-archive-keyring.gpg
{
  echo "deb-src [signed-by=$key] $mirror $codename main"
  echo "deb-src [signed-by=$key] $mirror $codename-updates main"
  echo "deb-src [signed-by=$key] $security $codename-security main"
} >"$apt/etc/sources.list"
aptopts=(-o "Dir::Etc::sourcelist=$apt/etc/sources.list" -o "Dir::Etc::sourceparts=$apt/etc/sources.list.d"
  -o "Dir::Etc::preferencesparts=$apt/etc/preferences.d" -o "Dir::State=$apt/state" -o "Dir::Cache=$apt/cache"
  -o "APT::Sandbox::User=root")

src=$out/src
if [[ ! -d "$src/sqlite3" ]]; then
  echo "web-deps: fetching the SQLite source package" >&2
  apt-get "${aptopts[@]}" -qq update
  rm -rf "$src/download" && mkdir -p "$src/download"
  (cd "$src/download" && apt-get "${aptopts[@]}" -qq source --download-only sqlite3)
  dsc=$(ls "$src"/download/sqlite3_*.dsc | head -1)
  dpkg-source -x "$dsc" "$src/sqlite3.tmp" >/dev/null
  mv "$src/sqlite3.tmp" "$src/sqlite3"
fi

# The source tree makes the amalgamation (sqlite3.c) with tclsh and the host compiler.
amal=$out/sqlite3-amalgamation
if [[ ! -f "$amal/sqlite3.c" ]]; then
  echo "web-deps: making SQLite's amalgamation" >&2
  rm -rf "$amal" && mkdir -p "$amal"
  (cd "$amal" && "$src/sqlite3/configure" --disable-tcl >/dev/null && make -j "${TAPSTORY_JOBS:-4}" sqlite3.c >/dev/null)
fi

echo "web-deps: compiling SQLite to WebAssembly" >&2
# One thread, no extensions loaded from files; exclusive locking keeps the WAL index in the heap,
# since the browser's file system has no shared memory.
emcc -O2 -c "$amal/sqlite3.c" -o "$out/sqlite3.o" \
  -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_LOCKING_MODE=1 \
  -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DQS=0 -DSQLITE_OMIT_DEPRECATED
rm -f "$out/lib/libsqlite3.a"
emar rcs "$out/lib/libsqlite3.a" "$out/sqlite3.o"
rm -f "$out/sqlite3.o"
cp "$amal/sqlite3.h" "$out/include/sqlite3.h"
echo "web-deps: SQLite ready in $out" >&2
