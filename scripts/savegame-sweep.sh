#!/usr/bin/env bash
# The long damage sweep over savegames of the demo mission, in one command for a release tree:
# builds the three programs it runs in that tree (a tree not yet configured is configured for
# release, without tests), then a fresh demo folder, a quick save of the fair at frame 5
# ("QuickSave" and its copy "Continue"), then savegame_sweep over "QuickSave" from the main menu's
# load and over "Continue" through Play.
# Prints every problem, each sweep's tally (changes, loaded, refused, ended the program, ran past
# the time limit, faults)
# with the seconds it took, and the sum of both; what the game printed on the way (a line per
# refusal, the report of a change that ended the program) goes to savegame-sweep.log in the tree.
# Usage: scripts/savegame-sweep.sh [build folder (default build, the tree run.sh makes)]
#        [changes anywhere (default 1000)]; TF_JOBS as for setup.sh.
# Exit code 0 when neither sweep found a problem.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
anywhere=${2:-1000}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

configure=()
[ -f "$build/CMakeCache.txt" ] || configure=(-DCMAKE_BUILD_TYPE=Release -DTF_BUILD_TESTS=OFF -DTF_BUILD_BENCH=OFF)
TF_TARGETS="make_demo_data run_level savegame_sweep" "$root/scripts/setup.sh" "$build" "${configure[@]}" > /dev/null
build=$(cd "$build" && pwd)
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
# The figures of a slower tree are the same changes, only slower to get.
[ "$type" = Release ] || echo "note: $build is a ${type:-default} tree, not a release one"

log="$build/savegame-sweep.log"
: >"$log"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$build/make_demo_data" "$folder" > /dev/null 2>>"$log"
"$build/run_level" "$folder" HF --frames 6 --save 5 > /dev/null 2>>"$log"
status=0
total=(0 0 0 0 0 0)
# One sweep: its problems and tally as savegame_sweep prints them, the seconds it took, and the
# tally added to the total.
sweep() {
  local title=$1 start output tally
  shift
  echo "== $title"
  start=$SECONDS
  output=$("$build/savegame_sweep" "$folder" "$@" --quiet 2>>"$log") || status=1
  echo "$output"
  echo "in $((SECONDS - start)) s"
  tally=$(tail -n 1 <<<"$output")
  if [[ $tally =~ ^([0-9]+)\ changes:\ ([0-9]+)\ loaded,\ ([0-9]+)\ refused,\ ([0-9]+)\ ended\ the\ program,\ ([0-9]+)\ ran\ past\ the\ time\ limit,\ ([0-9]+)\ faults$ ]]; then
    for i in 0 1 2 3 4 5; do total[i]=$((total[i] + BASH_REMATCH[i + 1])); done
  else
    status=1
  fi
}
begun=$SECONDS
sweep "QuickSave, loaded from the main menu" QuickSave --per-kind 3 --anywhere "$anywhere" --cuts $((anywhere / 10))
sweep "Continue, through Play" Continue --play --per-kind 1 --anywhere $((anywhere / 5)) --cuts $((anywhere / 50)) --seed 2
echo "== both: ${total[0]} changes: ${total[1]} loaded, ${total[2]} refused, ${total[3]} ended the program, ${total[4]} ran past the time limit, ${total[5]} faults, in $((SECONDS - begun)) s"
echo "what the game printed: $log"
exit $status
