#!/usr/bin/env bash
# Builds the sanitizer configuration and runs every test, then builds the release configuration
# of every target with warnings as errors; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

scripts/deps.sh

jobs=${TAPSTORY_JOBS:-$(nproc)}

# Configure once; later builds re-run CMake by themselves when a CMake file or the source globs change.
if [[ ! -f build/asan/build.ninja ]]; then
  cmake --preset asan
fi
cmake --build build/asan -j "$jobs"

# intercept_tls_get_addr=0: the leak checker's walk of the GL driver's dynamic TLS can read a
# bogus block and crash at exit (it depends on the binary's layout, not on any leak).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The GL driver's own once-per-process allocations show up as leaks in some runs.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}

# The web build (build/web/dist) the browser tests serve; quick when nothing changed.
scripts/build-web.sh >/dev/null

# --no-tests=error: a test binary that fails to list its tests must not pass as "nothing to run".
ctest --test-dir build/asan --output-on-failure --no-tests=error -j "$jobs"

# The release build of every target (game, benchmarks) with warnings as errors: -O3 finds
# warnings -O1 does not, and nothing else would build the benchmarks.
if [[ ! -f build/release-werror/build.ninja ]]; then
  cmake --preset release-werror
fi
cmake --build build/release-werror -j "$jobs"
