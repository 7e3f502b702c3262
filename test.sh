#!/usr/bin/env bash
# Installs what is missing, checks the format of the lines the change touches (scripts/check-format.sh),
# builds with AddressSanitizer and UndefinedBehaviorSanitizer (clang), runs every test.
# Then: the suite again under ThreadSanitizer, the suite in a plain build under glibc's malloc checks
# (they see overruns inside libraries that the sanitizers do not instrument), every header compiled
# alone in the plain tree (the header_check target), and every fuzz target
# for a few seconds on its seeds plus the stored crash inputs, built in the ASan tree.
# The demo data that tests read is written once per test run by the plain tree's make_demo_data,
# which takes seconds where a sanitizer build takes a minute. Each stage prints its time.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
jobs=${TF_JOBS:-$(nproc)}
export TF_JOBS=$jobs
# Builds wait on links and on the test listings after them, and many suites wait on a child
# process or a real-time window: one or two jobs more than processors keep the processors busy,
# which matters most on a machine with two.
build_jobs=$((jobs + 1))
test_jobs=$((jobs + 2))

# Every stage runs even when one before it failed, so that one run shows every failure.
started=$SECONDS
times=()
failed=()
# Processor time (user + system, in tenths of seconds) that this script's finished children used.
# ('times' runs in this shell: in a pipe or $(...) it would count a subshell's children.)
times_file=$(mktemp)
# Each stage's temporary files go to a folder of their own that is removed after it: a test that
# dies on purpose, or is stopped, leaves its files, and runs on a shared machine add up.
stage_tmp_root=$(mktemp -d)
trap 'rm -f "$times_file"; rm -rf "$stage_tmp_root"' EXIT
cpu_seconds() {
  tail -n 1 "$times_file" | awk '{ t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] } printf "%.0f", t * 10 }'
}
stage() {
  local name=$1 start=$SECONDS cpu_start status=0
  times >"$times_file"
  cpu_start=$(cpu_seconds)
  shift
  echo "== $name"
  local stage_tmp
  stage_tmp=$(mktemp -d "$stage_tmp_root/stage-XXXXXX")
  TMPDIR=$stage_tmp "$@" || status=$?
  rm -rf "$stage_tmp"
  times >"$times_file"
  local took=$((SECONDS - start)) cpu=$((($(cpu_seconds) - cpu_start) / 10))
  local line="$name: $took s (processors: $cpu s)"
  if ((status)); then
    failed+=("$name")
    line="$line FAILED, exit $status"
  fi
  times+=("$line")
  echo "== $line"
}

plain_options=(-DCMAKE_BUILD_TYPE=Debug -DTF_BUILD_BENCH=OFF)
demo_tool="$root/build-plain/make_demo_data"

stage "set-up and demo data tool (plain build)" \
  env TF_JOBS=$build_jobs TF_TARGETS=make_demo_data "$root/scripts/setup.sh" "$root/build-plain" "${plain_options[@]}"

# Seconds, and before the builds: the lines a change touches are as .clang-format writes them.
stage "format of the changed lines" "$root/scripts/check-format.sh"

# One clang tree runs the tests under AddressSanitizer and UBSan and, at the end, the fuzz targets.
stage "ASan+UBSan build (tests and fuzz targets)" env TF_JOBS=$build_jobs "$root/scripts/asan-tree.sh" -DTF_DEMO_DATA_TOOL="$demo_tool"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The field sweep loads a hundred damaged savegames, each building a game, and the stories' save
# sweep plays thirty runs of run_level: they run in the plain tree (under the malloc checks) only,
# where a run takes a fraction of the sanitizers' time.
asan_tests() {
  cd "$root/build-asan"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure -j "$test_jobs" -E 'SavegameFieldSweepTest$|/StorySaveSweep$'
}
stage "ASan+UBSan tests" asan_tests

# The later trees start their suites longest first, by the times the ASan run took: a long suite
# begun last would run on alone.
costs() {
  mkdir -p "$1/Testing/Temporary"
  cp "$root/build-asan/Testing/Temporary/CTestCostData.txt" "$1/Testing/Temporary/" 2>/dev/null || true
}

stage "ThreadSanitizer build" env TF_JOBS=$build_jobs "$root/scripts/setup.sh" "$root/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DTF_TSAN=ON \
  -DTF_BUILD_BENCH=OFF -DTF_DEMO_DATA_TOOL="$demo_tool"

# The suites named ...Fatal or ...Death start a child per broken record that ends the program from
# a single-threaded reader: nothing for ThreadSanitizer to see, and a minute of its start-ups each.
# The ...Capture suites compare a real window's pixels with what the game drew; the game's threads
# run under ThreadSanitizer in the run_game suites, and a slowed start-up here only stalls them.
# The savegame sweeps start a child per damaged copy, like the death suites, and the stories' save
# sweep two runs of run_level per frame it saves at. The story checks run
# every recorded story whole (about 370 processor seconds in the plain tree), which the plain and
# ASan trees already hold to their checks.
tsan_tests() {
  cd "$root/build-tsan"
  costs "$root/build-tsan"
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp \
    ctest --output-on-failure -j "$test_jobs" -E 'Fatal(Test)?$|Death$|Capture$|Savegame(Field)?SweepTest$|/StoryChecks$|/StorySaveSweep$'
}
stage "ThreadSanitizer tests" tsan_tests

stage "plain build" env TF_JOBS=$build_jobs "$root/scripts/setup.sh" "$root/build-plain" "${plain_options[@]}"

# Each header in a source of its own: a header that compiles only after what its includers
# happened to include first fails here.
stage "every header compiles alone" cmake --build "$root/build-plain" -j "$build_jobs" --target header_check

malloc_tests() {
  cd "$root/build-plain"
  costs "$root/build-plain"
  local malloc_debug
  malloc_debug=$(ls /lib/*/libc_malloc_debug.so.0 /usr/lib/*/libc_malloc_debug.so.0 2>/dev/null | head -n 1 || true)
  LD_PRELOAD=$malloc_debug GLIBC_TUNABLES=glibc.malloc.check=3 ctest --output-on-failure -j "$test_jobs"
}
stage "glibc malloc checks tests" malloc_tests

# Every fuzz target for a few seconds on its seeds, after replaying the stored crash inputs.
stage "fuzz targets" "$root/scripts/fuzz.sh" 4

echo "== stage times"
printf '   %s\n' "${times[@]}"
times >"$times_file"
echo "== all stages: $((SECONDS - started)) s (processors: $(($(cpu_seconds) / 10)) s)"
if ((${#failed[@]})); then
  echo "== failed stages: ${failed[*]}"
  exit 1
fi
