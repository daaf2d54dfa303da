#!/usr/bin/env bash
# Rewrites the golden run's expected hashes (tests/golden/*.txt) from the sanitizer build, the
# build ./test.sh checks them in. Run it when a change alters the game's run on purpose, and
# commit the files with that change.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ ! -f build/asan/build.ninja ]]; then
  cmake --preset asan
fi
cmake --build build/asan -j "${TAPSTORY_JOBS:-$(nproc)}" --target tapstory_tests
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
TAPSTORY_GOLDEN_UPDATE=1 build/asan/tapstory_tests --gtest_filter='*GoldenRun*'
git status --short tests/golden
