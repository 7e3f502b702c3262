#!/usr/bin/env bash
# The dense save sweep of the stories: every run_level story saved at up to twelve frames where its
# run changes, each loaded in a fresh run_level and compared with the run that saved. Runs the test
# program in parallel shards; prints every difference a load may not make.
# Usage: scripts/story-save-sweep.sh [tree]   (default: build-plain; TF_JOBS shards)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-$root/build-plain}
jobs=${TF_JOBS:-$(nproc)}
export TF_STORY_SWEEP=dense SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy GTEST_TOTAL_SHARDS=$jobs
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
started=$SECONDS
for ((i = 0; i < jobs; i++)); do
  (cd "$tree" && GTEST_SHARD_INDEX=$i ./tests_game_start --gtest_filter='Stories/StorySaveSweep.*' >"$logs/$i.txt" 2>&1) &
done
wait
# Each difference with the story and the frame it was saved at (gtest's trace line after it).
for log in "$logs"/*.txt; do
  awk '/^first difference/ { block = $0; on = 1; next }
       on && /^Google Test trace:/ { next }
       on && /saved at [0-9]+$/ { sub(/.*: /, ""); print "== " $0 "\n" block; on = 0; next }
       on { block = block "\n" $0 }' "$log"
done
# What the load cut short or started again, save by save.
cat "$logs"/*.txt | grep -E "^[a-z_0-9]+ saved at [0-9]+: compared .*; excused" | sort
# A shard that ended without gtest's last word (a crash, a kill) is a failure, not a silence.
ended=0
for ((i = 0; i < jobs; i++)); do
  if grep -q '^\[==========\] .* ran\.' "$logs/$i.txt"; then
    ended=$((ended + 1))
  else
    echo "shard $i ended before its last story; its last lines:"
    tail -n 5 "$logs/$i.txt"
  fi
done
echo "sweep: $(cat "$logs"/*.txt | grep -cE '^[a-z_0-9]+ saved at [0-9]+: compared') saves, $(cat "$logs"/*.txt | grep -c '^\[       OK \]') stories held, $(cat "$logs"/*.txt | grep -c '^\[  FAILED  \].*StorySaveSweep.*ms)') did not, $(cat "$logs"/*.txt | grep -c '^\[  SKIPPED \].*ms)') skipped, $ended of $jobs shards ended, in $((SECONDS - started)) s"
[ "$ended" = "$jobs" ] && ! grep -q '^\[  FAILED  \]' "$logs"/*.txt
