#!/usr/bin/env bash
# Finds the file-local names that clash under the unity build, whatever the batch boundaries:
# compiles each library's sources as one source (syntax only, quick), leaving out those in
# cmake/UnitySkip.txt, and prints each clash. Exit 1 when there is one.
# Usage: scripts/check-unity.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
skip=$(grep -v '^#' "$root/cmake/UnitySkip.txt" | sed '/^$/d' || true)
flags=(-I"$root" $(pkg-config --cflags sdl2 freetype2) -std=c++20 -fsyntax-only)
status=0
library() {
  local name=$1
  shift
  for source in "$@"; do
    local relative=${source#"$root"/}
    grep -qxF "$relative" <<<"$skip" || echo "#include \"$source\""
  done >"$work/$name.cpp"
  if ! c++ "${flags[@]}" "$work/$name.cpp" 2>"$work/$name.log"; then
    echo "$name: clashes under the unity build (add the file to cmake/UnitySkip.txt or rename):"
    grep -E "error:" "$work/$name.log" | sed "s|$root/||" | grep -E "redefinition|conflicting|redeclaration|ambiguating|macro|error: .*before" | sort -u -t: -k1,1 | head -n 40
    status=1
  fi
}
library platform "$root"/platform/*.cpp
library VXLibNG "$root"/VXLibNG/*.cpp
library VirtualMachine "$root"/VirtualMachine/*.cpp
game=()
for dir in start engine world campaign script elements characters ai sound interface menus; do
  for source in "$root/game/$dir"/*.cpp; do [ -e "$source" ] && game+=("$source"); done
done
library game "${game[@]}"
((status == 0)) && echo "no clashes under the unity build"
exit $status
