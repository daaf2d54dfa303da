#!/usr/bin/env bash
# Builds the release game and runs it; every argument is passed to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")"

scripts/deps.sh

# --web [--web-host ADDR] [--web-port N]: builds the page (build/web/dist/) and serves it on
# 127.0.0.1:8080, or on ADDR:N so that a phone on the same network can open it.
if [[ " $* " =~ " --web"(-host|-port)?" " ]]; then
  host=127.0.0.1 port=8080
  while (($#)); do
    case "$1" in
      --web) ;;
      --web-host) host=${2:?--web-host expects an address}; shift ;;
      --web-port) port=${2:?--web-port expects a port number}; shift ;;
      *) echo "play.sh: with --web only --web-host ADDR and --web-port N are taken, not '$1'" >&2; exit 2 ;;
    esac
    shift
  done
  scripts/build-web.sh >&2
  [[ -f build/release/build.ninja ]] || cmake --preset release >/dev/null
  cmake --build build/release --target tapstory_webserve -j "${TAPSTORY_JOBS:-$(nproc)}" >&2
  exec build/release/tapstory_webserve --root build/web/dist --host "$host" --port "$port"
fi

if [[ ! -f build/release/build.ninja ]]; then
  cmake --preset release >/dev/null
fi
# Build output goes to standard error, so that the game's own output (--print-schema) can be redirected.
cmake --build build/release --target tapstory -j "${TAPSTORY_JOBS:-$(nproc)}" >&2

exec build/release/tapstory "$@"
