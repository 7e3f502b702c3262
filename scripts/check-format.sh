#!/usr/bin/env bash
# Checks that the C++ lines a change touches are as clang-format writes them by .clang-format, so
# that the code's drift from its format stops growing without one reformat of every file. Only
# the lines that differ from the base commit are checked (committed or not).
# The base: $TF_FORMAT_BASE when set; else the merge base with origin/main or main when that is
# another commit than HEAD (the newer of the two when both exist); else the last merge commit
# before HEAD, so that the commits since it are checked (its first parent when HEAD is the merge);
# else HEAD~1. A clone without that history (a shallow one) skips the check with a message.
# Usage: scripts/check-format.sh. Exit 1 with the needed changes when a touched line differs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if ! git rev-parse --verify -q HEAD >/dev/null 2>&1; then
  echo "format check skipped: $root is not a git checkout with a commit"
  exit 0
fi
commit() { git rev-parse --verify -q "$1^{commit}" 2>/dev/null; }

head=$(commit HEAD)
base=
why=
if [ -n "${TF_FORMAT_BASE:-}" ]; then
  if ! base=$(commit "$TF_FORMAT_BASE"); then
    echo "format check: TF_FORMAT_BASE=$TF_FORMAT_BASE is not a commit of this clone"
    exit 1
  fi
  why="TF_FORMAT_BASE=$TF_FORMAT_BASE"
fi
if [ -z "$base" ]; then
  mains=()
  for ref in origin/main main; do
    commit "$ref" >/dev/null && mains+=("$ref")
  done
  # With both, the merge base of HEAD with either that is the newer: one main may lag the other.
  if ((${#mains[@]})) && found=$(git merge-base "$head" "${mains[@]}" 2>/dev/null) && [ "$found" != "$head" ]; then
    base=$found
    why="the merge base with ${mains[*]}"
  fi
fi
if [ -z "$base" ]; then
  merge=$(git rev-list --merges -n 1 "$head" 2>/dev/null || true)
  if [ "$merge" = "$head" ]; then
    base=$(commit "$head^1") && why="the merge's first parent"
  elif [ -n "$merge" ]; then
    base=$merge
    why="the last merge commit"
  fi
fi
if [ -z "$base" ]; then
  base=$(commit "$head~1") && why="HEAD~1"
fi
if [ -z "$base" ]; then
  echo "format check skipped: the clone has no commit before HEAD to compare with (a shallow clone?)"
  exit 0
fi

formatter=
for candidate in clang-format-diff clang-format-diff-{20..11}; do
  if command -v "$candidate" >/dev/null; then
    formatter=$candidate
    break
  fi
done
if [ -z "$formatter" ]; then
  echo "format check: clang-format-diff not found (install clang-format)"
  exit 1
fi
binary=clang-format
[[ $formatter == clang-format-diff-* ]] && binary=clang-format-${formatter#clang-format-diff-}

echo "format check of the lines changed since $(git log -1 --format='%h %s' "$base") ($why)"
# Newer versions of clang-format-diff end with 1 when they print changes; older ones with 0.
status=0
changes=$(git diff -U0 --no-color --no-ext-diff "$base" -- '*.cpp' '*.h' '*.c' |
  "$formatter" -p1 -sort-includes -binary "$binary") || status=$?
if ((status)) && [ -z "$changes" ]; then
  echo "format check: $formatter failed, exit $status"
  exit 1
fi
if [ -n "$changes" ]; then
  printf '%s\n' "$changes"
  echo "format check: the lines above differ from .clang-format; 'git clang-format $(git rev-parse --short "$base")' formats them"
  exit 1
fi
echo "format check: every changed line is formatted"
