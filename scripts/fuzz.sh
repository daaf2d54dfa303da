#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang, ASan+UBSan) and runs each one.
#   scripts/fuzz.sh [seconds per target, default 600] [target ...]
# Seeds come from the shipped content; findings land in build/fuzz/findings/<target>/.
# A crashing input found here goes into tests/fuzz/crashes/<target>/ with its fix, where
# ./test.sh replays it. Not part of CI.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
shift || true
targets=("$@")
[[ ${#targets[@]} -eq 0 ]] && targets=(fuzz_content_loader fuzz_stored_values fuzz_http_date fuzz_gltf_loader)

[[ -f build/fuzz/build.ninja ]] || cmake --preset fuzz
cmake --build build/fuzz -j "${TAPSTORY_JOBS:-4}" --target "${targets[@]}"

corpus=build/fuzz/corpus
mkdir -p "$corpus/fuzz_content_loader" "$corpus/fuzz_stored_values" "$corpus/fuzz_http_date" "$corpus/fuzz_gltf_loader"
# Every kind of content file of the shipped game: scenes, templates, clips, controllers,
# materials and the other asset kinds, and the project file.
find content -name '*.json' | while read -r f; do
  cp "$f" "$corpus/fuzz_content_loader/$(echo "$f" | tr / _)"
done
# (the kept crashers are replayed by ./test.sh; their size would only slow mutation down)
# Stored values: first byte picks the parser (0 double text, 1 the game's reading, 2 a whole store file).
i=0
for v in 200 1.5 1e+20 inf nan -0 5e-324 1.7976931348623157e+308 9007199254740992 '' ' 1' 0x10; do
  printf '\x00%s' "$v" >"$corpus/fuzz_stored_values/d$i"
  printf '\x01%s' "$v" >"$corpus/fuzz_stored_values/c$i"
  i=$((i + 1))
done
tmp=$(mktemp -d)
sqlite3 "$tmp/p" "PRAGMA journal_mode=WAL; CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float','string')), value NOT NULL); INSERT INTO prefs VALUES('currentLevel','int',4),('money','string','1040'),('vol','float',0.5);" >/dev/null 2>&1 &&
  { printf '\x02'; cat "$tmp/p"; } >"$corpus/fuzz_stored_values/store" || true
rm -rf "$tmp"

# Date headers and stored stamps.
i=0
for v in 'Sun, 06 Nov 1994 08:49:37 GMT' 'Mon, 01 Jan 0001 00:00:00 GMT' 'Fri, 31 Dec 9999 23:59:59 GMT' 'Thu, 29 Feb 2024 12:00:00 GMT' \
  1704067200000 -1000 0 253402300799999 -62135596800000; do
  printf '%s' "$v" >"$corpus/fuzz_http_date/s$i"
  i=$((i + 1))
done

# glTF: the shipped models (their buffers resolve next to them).
cp content/models/*.gltf "$corpus/fuzz_gltf_loader/" 2>/dev/null || true
# Small hand-made seeds (a binary file, an embedded buffer) kept with the targets.
for d in fuzz/seeds/*/; do
  [[ -d $d ]] || continue
  t=$(basename "$d")
  mkdir -p "$corpus/$t"
  cp "$d"* "$corpus/$t/"
done

for t in "${targets[@]}"; do
  mkdir -p "build/fuzz/findings/$t" "build/fuzz/work/$t"
  cp -n "$corpus/$t"/* "build/fuzz/work/$t/" 2>/dev/null || true
  echo "== $t for ${seconds}s"
  dict=()
  [[ -f fuzz/$t.dict ]] && dict=(-dict="fuzz/$t.dict")
  "build/fuzz/$t" "${dict[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3000 -max_len=262144 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/findings/$t/" "build/fuzz/work/$t"
done
