#!/usr/bin/env bash
# Builds the browser version into build/web/dist/ (index.html, tapstory.js/.wasm/.data, the
# service worker, manifest and icons); does nothing when nothing changed. Any static server can
# serve that folder; no special headers are needed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/web-deps.sh
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if [[ ! -f build/web-build/build.ninja ]]; then
  cmake --preset web >&2
fi
cmake --build build/web-build -j "${TAPSTORY_JOBS:-$(nproc)}" >&2
echo "build/web/dist"
