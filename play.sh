#!/usr/bin/env bash
# Builds the release game and runs it; every argument is passed to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")"

scripts/deps.sh

if [[ ! -f build/release/build.ninja ]]; then
  cmake --preset release >/dev/null
fi
# Build output goes to standard error, so that the game's own output (--print-schema) can be redirected.
cmake --build build/release --target tapstory -j "${TAPSTORY_JOBS:-$(nproc)}" >&2

exec build/release/tapstory "$@"
