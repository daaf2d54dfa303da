#!/usr/bin/env bash
# The web build's figures: the download (wasm + data, each gzip -9; at most 6 MB together), then
# bench/web.cpp in the release build (load to first frame, the start screen's frame in the page
# and on the desktop, the bot's speed in the page). Extra arguments go to the benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."

dist=$(scripts/build-web.sh | tail -1)
[[ -f build/release/build.ninja ]] || cmake --preset release >/dev/null
cmake --build build/release --target bench_web -j "${TAPSTORY_JOBS:-$(nproc)}" >&2

total=0
for f in tapstory.wasm tapstory.data tapstory.js; do
  raw=$(stat -c %s "$dist/$f")
  gz=$(gzip -9 -c "$dist/$f" | wc -c)
  printf '%-15s %10d bytes, gzip %10d bytes\n' "$f" "$raw" "$gz"
  [[ $f == tapstory.js ]] || total=$((total + gz))
done
awk -v t="$total" 'BEGIN { printf "wasm + data, gzip: %.2f MB (limit 6 MB)\n", t / 1e6 }'

build/release/bench_web "$@"
