#!/usr/bin/env bash
# Finds the file-local names that clash under the unity build, whatever the batch boundaries:
# compiles the sources of each library and of each test program as one source (syntax only,
# quick), leaving out those in cmake/UnitySkip.txt, and prints each clash. Exit 1 when there is one.
# Usage: scripts/check-unity.sh; TF_JOBS bounds how many units compile at once (default: the
# number of processors).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
skip=$(grep -v '^#' "$root/cmake/UnitySkip.txt" | sed '/^$/d' || true)
flags=(-I"$root" -I"$root/tests" $(pkg-config --cflags sdl2 freetype2) -std=c++20 -fsyntax-only
       -DTF_BINARY_DIR='""' -DTF_SOURCE_DIR='""' -DTF_DEMO_DATA_DIR='""' -DTF_DEMO_DATA_TOOL='""')
# One unit per library or test program, checked side by side.
unit() {
  local name=$1
  shift
  for source in "$@"; do
    [ -e "$source" ] || continue
    local relative=${source#"$root"/}
    grep -qxF "$relative" <<<"$skip" || echo "#include \"$source\""
  done >"$work/$name.cpp"
  [ -s "$work/$name.cpp" ] || return 0
  if ! c++ "${flags[@]}" "$work/$name.cpp" 2>"$work/$name.log"; then
    {
      echo "$name: clashes under the unity build (add the file to cmake/UnitySkip.txt or rename):"
      grep -E "error:" "$work/$name.log" | sed "s|$root/||" |
        grep -E "redefinition|conflicting|redeclar|ambiguat|ambiguous|macro|error: .*before" | sort -u -t: -k1,1 | head -n 40
    } >"$work/$name.report"
  fi
}
max_units=${TF_JOBS:-$(nproc)}
# Starts a unit once fewer than $max_units run: each is a whole library in one source, heavy to compile.
spawn() {
  while (($(jobs -rp | wc -l) >= max_units)); do wait -n || true; done
  unit "$@" &
}
game_dirs=(start engine world campaign script elements characters ai sound interface menus)
spawn platform "$root"/platform/*.cpp
spawn VXLibNG "$root"/VXLibNG/*.cpp
spawn VirtualMachine "$root"/VirtualMachine/*.cpp
game=()
for dir in "${game_dirs[@]}"; do game+=("$root/game/$dir"/*.cpp); done
spawn game "${game[@]}"
for dir in platform VXLibNG VirtualMachine "${game_dirs[@]/#/game/}"; do
  spawn "tests_${dir//\//_}" "$root/tests/$dir"/*.cpp "$root/tests/$dir"/support/*.cpp
done
wait
status=0
for report in "$work"/*.report; do
  [ -e "$report" ] || continue
  cat "$report"
  status=1
done
((status == 0)) && echo "no clashes under the unity build"
exit $status
