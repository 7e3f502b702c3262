#!/usr/bin/env bash
# The long damage sweeps over savegames of the demo mission, each in one command for a release
# tree: builds the three programs it runs in that tree (a tree not yet configured is configured
# for release, without tests) and a fresh demo folder.
# The random sweep (the default): a quick save of the fair at frame 5 ("QuickSave" and its copy
# "Continue"), then savegame_sweep over "QuickSave" from the main menu's load and over "Continue"
# through Play.
# The dense field sweep ("fields"): quick saves made in the middle of the stories' action (the
# duel at frame 100, a sword fight under way; the phalanx at 300, the shield bearers linked; the
# panic at 40; the shield line at 220, the hero aiming; the camp tour at 100; the jump up the
# cleated face at 66), each loaded from the main menu's load, and the program's own "Continue" of
# the fair at frame 5, resumed through Play. For each, savegame_sweep --fields sets fields of
# every record of each kind (or of its first N records) to one of their edges in turn (or to each
# of them with --every-edge), TF_SWEEP_PER_RECORD fields of each record alone (default 1) and
# TF_SWEEP_PAIRS pairs of neighbouring fields together (default 1), and plays TF_SWEEP_FRAMES
# frames after each load (default 400; a mission that ends before ends the run); the plan is
# shared out among TF_JOBS sweeps, each in its own copy of the folder.
# Prints every problem with its change (the field's offset, its old and new bytes) under the
# title of its savegame (the story and the frame saved at), each sweep's tally (changes, loaded,
# refused, ended the program by a crash or a fatal report, ran past the time limit, left a
# character at a position that is not a number, off the map or on a missing layer, faults) with
# the seconds it took, and the sum of all; what the game printed on the way (a line per refusal,
# the report of a change that ended the program) goes to savegame-sweep.log in the tree.
# Usage: scripts/savegame-sweep.sh [build folder (default build, the tree run.sh makes)]
#        [changes anywhere (default 1000) | fields [records of each kind (default: all)] [--every-edge]];
#        TF_JOBS as for setup.sh.
# Exit code 0 when neither sweep found a problem.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
mode=random
anywhere=${2:-1000}
records=1
edges=()
if [ "${2:-}" = fields ]; then
  mode=fields
  records=${3:-1000000}
  [ "${4:-}" = --every-edge ] && edges=(--every-edge)
fi
jobs=${TF_JOBS:-$(nproc)}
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
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder=$work/demo
"$build/make_demo_data" "$folder" > /dev/null 2>>"$log"
status=0
total=(0 0 0 0 0 0 0 0 0)
tally_pattern='^([0-9]+) changes: ([0-9]+) loaded, ([0-9]+) refused, ([0-9]+) ended the program \(([0-9]+) crashes, ([0-9]+) fatal reports\), ([0-9]+) ran past the time limit, ([0-9]+) misplaced characters, ([0-9]+) faults$'
# Adds a tally line to the named nine-number array; false for a line that is no tally.
# (The reference has a name of its own: a caller's array called like it would be a circular one.)
add_tally() {
  local -n into=$1
  [[ $2 =~ $tally_pattern ]] || return 1
  for i in 0 1 2 3 4 5 6 7 8; do into[i]=$((into[i] + BASH_REMATCH[i + 1])); done
}
# A tally as savegame_sweep prints it.
tally_line() {
  local -n of=$1
  echo "${of[0]} changes: ${of[1]} loaded, ${of[2]} refused, ${of[3]} ended the program (${of[4]} crashes, ${of[5]} fatal reports), ${of[6]} ran past the time limit, ${of[7]} misplaced characters, ${of[8]} faults"
}
# One sweep: its problems and tally as savegame_sweep prints them, the seconds it took, and the
# tally added to the total.
sweep() {
  local title=$1 start output
  shift
  echo "== $title"
  start=$SECONDS
  output=$("$build/savegame_sweep" "$folder" "$@" --quiet 2>>"$log") || status=1
  echo "$output"
  echo "in $((SECONDS - start)) s"
  add_tally total "$(tail -n 1 <<<"$output")" || status=1
}
# One savegame of the field sweep: the demo folder saved by run_level's arguments, copied once
# per job; each job sweeps its share of the plan of the named savegame (through Play with
# "--play"); their problems are printed, their tallies summed.
field_sweep() {
  local title=$1 name=$2 way=$3 start shard sum=(0 0 0 0 0 0 0 0 0)
  shift 3
  echo "== $title"
  start=$SECONDS
  rm -rf "$work/saved"
  cp -r "$folder" "$work/saved"
  # The duel's story checks its own lines: only the savegame matters here.
  "$build/run_level" "$work/saved" "$@" > /dev/null 2>>"$log" || true
  if ! ls "$work"/saved/Data/Savegame/*/QuickSave > /dev/null 2>&1; then
    echo "no savegame was written"
    status=1
    return
  fi
  for ((shard = 0; shard < jobs; shard++)); do
    rm -rf "$work/shard$shard"
    cp -r "$work/saved" "$work/shard$shard"
    "$build/savegame_sweep" "$work/shard$shard" "$name" $way --fields --records "$records" "${edges[@]}" \
      --per-record "${TF_SWEEP_PER_RECORD:-1}" --pairs "${TF_SWEEP_PAIRS:-1}" --frames "${TF_SWEEP_FRAMES:-400}" \
      --shard "$shard/$jobs" --quiet > "$work/out$shard" 2>>"$log" &
  done
  wait || true
  for ((shard = 0; shard < jobs; shard++)); do
    grep '^problem: ' "$work/out$shard" || true
    if ! add_tally sum "$(tail -n 1 "$work/out$shard")"; then
      echo "shard $shard ended without its tally"
      status=1
    fi
  done
  ((sum[3] + sum[6] + sum[7] + sum[8] == 0)) || status=1
  tally_line sum
  echo "in $((SECONDS - start)) s"
  for i in 0 1 2 3 4 5 6 7 8; do total[i]=$((total[i] + sum[i])); done
}
begun=$SECONDS
if [ "$mode" = fields ]; then
  inputs=$root/tools/inputs
  field_sweep "duel.txt saved at frame 100" QuickSave "" HF --frames 101 --save 100 --input "$inputs/duel.txt"
  field_sweep "phalanx.txt saved at frame 300" QuickSave "" HF --frames 301 --save 300 --input "$inputs/phalanx.txt"
  field_sweep "panic.txt saved at frame 40" QuickSave "" HF --frames 41 --save 40 --input "$inputs/panic.txt"
  field_sweep "shield.txt saved at frame 220" QuickSave "" HF --frames 221 --save 220 --input "$inputs/shield.txt"
  field_sweep "camp_tour.txt saved at frame 100" QuickSave "" WM --frames 101 --save 100 --input "$inputs/camp_tour.txt"
  field_sweep "climb.txt saved at frame 66" QuickSave "" HF --frames 67 --save 66 --input "$inputs/climb.txt"
  field_sweep "the fair saved at frame 5, its Continue resumed through Play" Continue --play HF --frames 6 --save 5
else
  "$build/run_level" "$folder" HF --frames 6 --save 5 > /dev/null 2>>"$log"
  sweep "QuickSave, loaded from the main menu" QuickSave --per-kind 3 --anywhere "$anywhere" --cuts $((anywhere / 10))
  sweep "Continue, through Play" Continue --play --per-kind 1 --anywhere $((anywhere / 5)) --cuts $((anywhere / 50)) --seed 2
fi
echo "== all: $(tally_line total), in $((SECONDS - begun)) s"
echo "what the game printed: $log"
exit $status
