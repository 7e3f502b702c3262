#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test.
# Then: the suite again under ThreadSanitizer, the suite in a plain build under glibc's malloc checks
# (they see overruns inside libraries that the sanitizers do not instrument), and every fuzz target
# for a few seconds on its seeds plus the stored crash inputs.
# The demo data that tests read is written once per test run by the plain tree's make_demo_data,
# which takes seconds where a sanitizer build takes a minute. Each stage prints its time.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
jobs=${TF_JOBS:-$(nproc)}
export TF_JOBS=$jobs

started=$SECONDS
times=()
stage=""
stage_start=0
begin() {
  stage=$1
  stage_start=$SECONDS
  echo "== $stage"
}
end() {
  local took=$((SECONDS - stage_start))
  times+=("$stage: $took s")
  echo "== $stage: $took s"
}

plain_options=(-DCMAKE_BUILD_TYPE=Debug -DTF_BUILD_BENCH=OFF)
demo_tool="$root/build-plain/make_demo_data"

begin "set-up and demo data tool (plain build)"
TF_TARGETS=make_demo_data "$root/scripts/setup.sh" "$root/build-plain" "${plain_options[@]}"
end

begin "ASan+UBSan build"
"$root/scripts/setup.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DTF_SANITIZE=ON -DTF_BUILD_BENCH=OFF \
  -DTF_DEMO_DATA_TOOL="$demo_tool"
end

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
begin "ASan+UBSan tests"
(
  cd "$root/build-asan"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure -j "$jobs"
)
end

begin "ThreadSanitizer build"
"$root/scripts/setup.sh" "$root/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DTF_TSAN=ON -DTF_BUILD_BENCH=OFF \
  -DTF_DEMO_DATA_TOOL="$demo_tool"
end

begin "ThreadSanitizer tests"
(
  cd "$root/build-tsan"
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --output-on-failure -j "$jobs"
)
end

begin "plain build"
"$root/scripts/setup.sh" "$root/build-plain" "${plain_options[@]}"
end

begin "glibc malloc checks tests"
(
  cd "$root/build-plain"
  malloc_debug=$(ls /lib/*/libc_malloc_debug.so.0 /usr/lib/*/libc_malloc_debug.so.0 2>/dev/null | head -n 1 || true)
  LD_PRELOAD=$malloc_debug GLIBC_TUNABLES=glibc.malloc.check=3 ctest --output-on-failure -j "$jobs"
)
end

# Every fuzz target for a few seconds on its seeds, after replaying the stored crash inputs.
begin "fuzz targets (build and runs)"
"$root/scripts/fuzz.sh" 4
end

echo "== stage times"
printf '   %s\n' "${times[@]}"
echo "== all stages: $((SECONDS - started)) s"
