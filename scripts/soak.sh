#!/usr/bin/env bash
# A long soak of the release game: the bot plays headless for N levels (default 2000) with the
# reward features running, the test adverts (tripled rewards) and a local network clock, and
# every 100 levels the process's resident memory, the store file's size and the events file's
# size are written as one row of a table. At the end the balance is compared with the one the
# reward formulas give. Not part of ./test.sh.
#   scripts/soak.sh [levels] [save folder]
# TAPSTORY_BUILD picks another release build folder (default build/release).
set -euo pipefail
cd "$(dirname "$0")/.."

levels=${1:-2000}
save=${2:-$(mktemp -d /tmp/tapstory-soak-XXXXXX)}
mkdir -p "$save"

build=${TAPSTORY_BUILD:-build/release}
if [[ $build == build/release ]]; then
  [[ -f build/release/build.ninja ]] || cmake --preset release >/dev/null
fi
cmake --build "$build" -j "${TAPSTORY_JOBS:-4}" --target tapstory >/dev/null

# A local clock for the roulette and the gifts: any HTTP server's Date header will do.
port=$((20000 + RANDOM % 20000))
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$save" >/dev/null 2>&1 &
clock=$!
trap 'kill $clock 2>/dev/null || true' EXIT
sleep 0.5

out=$(mktemp)
err="$save/soak-stderr.txt"
"$build/tapstory" --headless --autoplay --levels "$levels" --levels-only --answer right --ads test --seed 1 \
  --save-dir "$save" --net-time-url "http://127.0.0.1:$port/" >"$out" 2>"$err" &
game=$!

size() { stat -c %s "$1" 2>/dev/null || echo 0; }
printf '| levels | resident memory (KiB) | prefs.sqlite3 + WAL + SHM (bytes) | events.jsonl (bytes, events) | balance |\n|---|---|---|---|---|\n'
next=100
first_rss=""
max_growth="0"
max_store=0
max_events=0
while kill -0 "$game" 2>/dev/null; do
  done_levels=$(grep -c '^level ' "$out" || true)
  if ((done_levels >= next)); then
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$game/status" 2>/dev/null || echo 0)
    db=$(size "$save/prefs.sqlite3") wal=$(size "$save/prefs.sqlite3-wal") shm=$(size "$save/prefs.sqlite3-shm")
    store="$db + $wal + $shm"
    events=$(wc -l <"$save/events.jsonl" 2>/dev/null || echo 0)
    max_store=$((db + wal + shm > max_store ? db + wal + shm : max_store))
    max_events=$((events > max_events ? events : max_events))
    balance=$(grep '^level ' "$out" | sed -n "${next}p" | sed 's/.*balance //')
    printf '| %d | %d | %s | %d, %d | %s |\n' "$next" "$rss" "$store" "$(size "$save/events.jsonl")" "$events" "$balance"
    if [[ -z $first_rss ]]; then first_rss=$rss; fi
    max_growth=$(awk -v a="$first_rss" -v b="$rss" -v m="$max_growth" 'BEGIN { g = (b - a) * 100 / a; print (g > m ? g : m) }')
    next=$((next + 100))
  else
    sleep 0.2
  fi
done
wait "$game" && code=0 || code=$?
finished=$(grep -c '^level ' "$out" || true)
final=$(grep '^level ' "$out" | tail -1 | sed 's/.*balance //')
# The level reward is worked out in single precision (base * (percent * level + 1)), tripled by the
# watched advert, on top of the first run's 200; the tripled reward counts at the advert's end,
# from the level then in force (the one after the finished level).
expected=$(python3 - "$finished" <<'PY'
import struct, sys
f = lambda x: struct.unpack('f', struct.pack('f', x))[0]
money = 200.0
for level in range(int(sys.argv[1])):
    money += 3.0 * f(600.0 * f(f(f(0.1) * f(float(level + 1))) + 1.0))
print(round(money))
PY
)
echo
echo "levels finished: $finished of $levels (exit code $code)"
echo "memory growth after level 100: at most ${max_growth} %"
echo "store files together: at most $max_store bytes; events file: at most $max_events events"
echo "final balance: $final; the reward formulas give: $expected"
echo "save folder: $save"
[[ $code -eq 0 && $finished -eq $levels && $final == "$expected" ]]
