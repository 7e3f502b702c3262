#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: install what is missing, then configure and build a tree.
# Usage: scripts/setup.sh <build-dir> [extra cmake options...]
# Environment: TF_JOBS (parallel jobs, default: the number of processors), TF_TARGETS (the
# targets to build, space-separated; default: all), TF_CLANG=1 (build the tree with clang when its
# libFuzzer works, else with the default compiler; a tree configured with another compiler is
# configured anew). Options given to a configured tree apply to it.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config mold
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libbz2-dev bzip2
  libsdl2-dev libfreetype-dev fonts-dejavu-core
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  clang clang-format
  xvfb x11-apps x11-utils xdotool faketime imagemagick
  liblua5.4-dev
  libboost-graph-dev
  librecast-dev
  libsndfile1-dev libsdl2-mixer-dev
  libembree-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  if [ "$(id -u)" = 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages. Install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
shift
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ "${TF_CLANG:-0}" = 1 ]; then
  probe=$(mktemp -d)
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/probe.cpp"
  if command -v clang++ >/dev/null && clang++ -fsanitize=fuzzer,address "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
    compiler=$(command -v clang++)
    set -- -DCMAKE_C_COMPILER="$(command -v clang)" -DCMAKE_CXX_COMPILER="$compiler" "$@"
    # CMake keeps a tree's compiler: a tree made with another one starts again.
    if [ -f "$build/CMakeCache.txt" ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=$compiler\$" "$build/CMakeCache.txt"; then
      echo "$build was configured with another compiler: configuring it anew with $compiler"
      rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
    fi
  else
    echo "clang with libFuzzer not found: $build is built with the default compiler."
  fi
  rm -rf "$probe"
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" "${generator[@]}" "$@"
elif (($#)); then
  cmake -S "$root" -B "$build" "$@" >/dev/null
fi
targets=()
for target in ${TF_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build" -j "${TF_JOBS:-$(nproc)}" "${targets[@]}"
