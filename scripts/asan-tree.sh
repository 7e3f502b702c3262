#!/usr/bin/env bash
# Configures and builds build-asan, the tree that runs both the tests and the fuzz targets:
# AddressSanitizer and UndefinedBehaviorSanitizer under clang, whose libraries also carry
# libFuzzer's coverage. Without clang's libFuzzer the default compiler builds it, and the fuzz
# targets only replay inputs.
# Usage: scripts/asan-tree.sh [extra cmake options...]; TF_TARGETS and TF_JOBS as for setup.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
TF_CLANG=1 exec "$root/scripts/setup.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DTF_SANITIZE=ON -DTF_FUZZ=ON \
  -DTF_BUILD_BENCH=OFF "$@"
