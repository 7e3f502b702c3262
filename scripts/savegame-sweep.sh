#!/usr/bin/env bash
# The long damage sweep over savegames of the demo mission, for a release tree: a fresh demo
# folder, a quick save of the fair at frame 5 ("QuickSave" and its copy "Continue"), then
# savegame_sweep over "QuickSave" from the main menu's load and over "Continue" through Play.
# Prints every problem and each sweep's tally (changes, loaded, refused, ended the program).
# Usage: scripts/savegame-sweep.sh [build folder (default build)] [changes anywhere (default 1000)]
# Exit code 0 when neither sweep found a problem.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
anywhere=${2:-1000}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$build/make_demo_data" "$folder" > /dev/null
"$build/run_level" "$folder" HF --frames 6 --save 5 > /dev/null
status=0
echo "== QuickSave, loaded from the main menu"
"$build/savegame_sweep" "$folder" QuickSave --per-kind 3 --anywhere "$anywhere" --cuts $((anywhere / 10)) --quiet || status=1
echo "== Continue, through Play"
"$build/savegame_sweep" "$folder" Continue --play --per-kind 1 --anywhere $((anywhere / 5)) --cuts $((anywhere / 50)) \
  --seed 2 --quiet || status=1
exit $status
