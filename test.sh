#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test.
# Then: the suite again under ThreadSanitizer, the suite in a plain build under glibc's malloc checks
# (they see overruns inside libraries that the sanitizers do not instrument), and every fuzz target
# for a few seconds on its seeds plus the stored crash inputs.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DTF_SANITIZE=ON

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$root/build-asan"
ctest --output-on-failure -j "$(nproc)"

echo "== ThreadSanitizer"
"$root/scripts/setup.sh" "$root/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DTF_TSAN=ON -DTF_BUILD_BENCH=OFF
cd "$root/build-tsan"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --output-on-failure -j "$(nproc)"

echo "== glibc malloc checks"
"$root/scripts/setup.sh" "$root/build-plain" -DCMAKE_BUILD_TYPE=Debug -DTF_BUILD_BENCH=OFF
cd "$root/build-plain"
malloc_debug=$(ls /lib/*/libc_malloc_debug.so.0 /usr/lib/*/libc_malloc_debug.so.0 2>/dev/null | head -n 1 || true)
LD_PRELOAD=$malloc_debug GLIBC_TUNABLES=glibc.malloc.check=3 ctest --output-on-failure -j "$(nproc)"

# Every fuzz target for a few seconds on its seeds, after replaying the stored crash inputs.
"$root/scripts/fuzz.sh" 4
