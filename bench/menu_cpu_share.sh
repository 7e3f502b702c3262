#!/usr/bin/env bash
# The processor share of the game while it only waits for the player: in the main menu and in a
# paused game (the in-game menu open over the home camp), measured on the real program in an X
# server of its own (Xvfb). The goal is at most 10 % of one core for each.
#
#   bench/menu_cpu_share.sh [build folder (default build)] [display number (default 99)] [seconds (default 10)]
#
# It makes the demo data in a temporary folder, plays run_game's front door there without a display
# (which leaves a player profile, so the program opens on the main menu), then starts the program
# under Xvfb, waits out the intro, measures the main menu, presses Play (the pointer moved by
# relative motion), waits for the home camp, presses Escape and measures the in-game menu. Each
# share is the process's user and system time over the wall time measured. Screenshots of both
# moments go into the temporary folder, whose name it prints.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
display=":${2:-99}"
seconds=${3:-10}
for tool in tavishfenn run_game make_demo_data; do
  [ -x "$build/$tool" ] || { echo "menu_cpu_share: $build/$tool is not built" >&2; exit 2; }
done
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "menu_cpu_share: needs Xvfb and xdotool" >&2; exit 2; }

work=$(mktemp -d)
echo "working in $work"
"$build/make_demo_data" "$work/game" >/dev/null
(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy DISPLAY='' "$build/run_game" "$work/game" \
  --input "$root/tools/inputs/front_door.txt" >"$work/front_door.txt" 2>&1)

Xvfb "$display" -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
game=
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null || true
}
trap cleanup EXIT
sleep 2
export DISPLAY="$display" SDL_AUDIODRIVER=dummy
(cd "$work/game" && exec "$build/tavishfenn") >"$work/game.log" 2>&1 &
game=$!

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$game/stat"; }
# The share of one core over the next $seconds seconds, in per cent.
share() {
  local before after start end
  before=$(cpu_ticks); start=$(date +%s.%N)
  sleep "$seconds"
  after=$(cpu_ticks); end=$(date +%s.%N)
  awk -v t=$((after - before)) -v hz="$ticks" -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", 100 * t / hz / (e - s) }'
}
shot() { xwd -root -display "$display" | convert xwd:- "$work/$1.png"; }

# The intro's slide show and movie, then the main menu.
sleep 30
shot main_menu
echo "main menu: $(share) % of one core"

# Play: the menu's pointer starts at the screen's centre; Play stands right of it.
xdotool mousemove_relative -- 200 -32
sleep 1
xdotool click 1
sleep 8
xdotool key Escape
sleep 2
shot paused_game
echo "paused game (in-game menu): $(share) % of one core"
echo "screenshots: $work/main_menu.png $work/paused_game.png"
