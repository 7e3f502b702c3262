#!/usr/bin/env bash
# Builds the fuzz targets and runs each for <seconds> (default 4) on the seeds it writes itself,
# after replaying the stored crash inputs under fuzz/regressions/<target>/. They build in the
# test tree, build-asan (scripts/asan-tree.sh): under clang they are libFuzzer programs; without
# clang's libFuzzer they only replay the seeds and the stored inputs.
# Usage: scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-4}
shift || true

build="$root/build-asan"
TF_TARGETS=fuzz_targets "$root/scripts/asan-tree.sh"
libfuzzer=0
grep -qx 'TF_LIBFUZZER:INTERNAL=ON' "$build/CMakeCache.txt" && libfuzzer=1
if ((!libfuzzer)); then
  echo "clang with libFuzzer not found: the fuzz targets only replay their seeds and stored inputs."
fi

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in "$root"/fuzz/*.cpp; do
    name=$(basename "$source" .cpp)
    [ "$name" = FuzzMain ] || targets+=("$name")
  done
fi

work="$build/fuzz-runs"
jobs=${TF_JOBS:-$(nproc)}

# Runs one target; its outcome goes to $work/<target>/status, its output to log.txt.
run_one() {
  local name=$1 program="$build/fuzz_$1" status=0
  local log="$work/$name/log.txt"
  rm -rf "$work/$name"
  mkdir -p "$work/$name/seeds" "$work/$name/corpus" "$work/$name/found"
  "$program" --write-seeds "$work/$name/seeds" >"$log" 2>&1 || status=$?
  local stored=()
  if [ -d "$root/fuzz/regressions/$name" ]; then
    while IFS= read -r -d '' file; do stored+=("$file"); done < <(find "$root/fuzz/regressions/$name" -type f -print0)
  fi
  if ((status == 0 && ${#stored[@]})); then
    "$program" "${stored[@]}" >>"$log" 2>&1 || status=$?
  fi
  if ((status == 0)); then
    if ((libfuzzer)); then
      # -max_total_time ends the run only between inputs: an input that never ends (a window that
      # waits for the player) would hold the whole run, so one taking 120 s is a failure of its own.
      "$program" -max_total_time="$seconds" -timeout=120 -seed=1 -artifact_prefix="$work/$name/found/" \
        "$work/$name/corpus" "$work/$name/seeds" >>"$log" 2>&1 || status=$?
    else
      "$program" "$work/$name/seeds" >>"$log" 2>&1 || status=$?
    fi
  fi
  echo "$status" >"$work/$name/status"
}

# The targets run side by side, one per processor: each is a single-threaded process.
running=0
for name in "${targets[@]}"; do
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
  run_one "$name" &
  running=$((running + 1))
done
wait

failed=()
for name in "${targets[@]}"; do
  status=$(cat "$work/$name/status" 2>/dev/null || echo "not run")
  if [ "$status" = 0 ]; then
    echo "fuzz $name: ok"
  else
    echo "fuzz $name: FAILED (exit $status); its log, $work/$name/log.txt, ends:"
    tail -n 40 "$work/$name/log.txt"
    failed+=("$name")
  fi
done
if ((${#failed[@]})); then
  echo "Fuzz targets that failed: ${failed[*]}; the inputs are under $work/<target>/found/"
  exit 1
fi
