#!/usr/bin/env bash
# Regenerates the generated content files (the rigged humanoid, content/models/humanoid.*)
# with the release build. A test checks that the shipped files are what the generator makes.
set -euo pipefail
cd "$(dirname "$0")/../.."
[[ -f build/release/build.ninja ]] || cmake --preset release
cmake --build build/release -j "${TAPSTORY_JOBS:-4}" --target tapstory_gen
build/release/tapstory_gen humanoid content/models
