#!/usr/bin/env bash
# Installs what is missing, builds, makes the demo data and starts the game.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release -DTF_BUILD_TESTS=OFF

game="$root/build/game"
mkdir -p "$game/Data/Configuration"
if [ -x "$root/build/make_demo_data" ]; then
  "$root/build/make_demo_data" "$game"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running headless. Nothing is shown: the game draws its start picture,"
  echo "the intro slide show and the intro movie off screen (about 20 seconds), then ends."
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
fi

if [ ! -x "$root/build/tavishfenn" ]; then
  echo "The game cannot start yet: its program entry is not built."
  exit 0
fi
cd "$game"
status=0
"$root/build/tavishfenn" "$@" || status=$?
echo "The game ended with exit code $status."
echo "Its log is $game/Data/Configuration/release.log (bzip2-compressed: read it with bzcat)."
exit "$status"
