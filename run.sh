#!/usr/bin/env bash
# Installs what is missing, builds, makes the demo data and starts the game. Without a display
# nobody could play it: the demo campaign's way in then plays by itself and the script ends.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release -DTF_BUILD_TESTS=OFF

game="$root/build/game"
mkdir -p "$game/Data/Configuration"
if [ -x "$root/build/make_demo_data" ]; then
  "$root/build/make_demo_data" "$game"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: the demo campaign's way in plays by itself, off screen, on a copy of"
  echo "the game folder (tools/inputs/front_door.txt): a new profile, the home camp, the campaign"
  echo "map, the fair played and won, back to the main menu, quit."
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
  play=$(mktemp -d)
  trap 'rm -rf "$play"' EXIT
  cp -r "$game" "$play/game"
  rm -rf "$play/game/Data/Savegame"
  # The steps as the run passes them; the run ends by itself, and in a minute at the most.
  set +e
  timeout 60 "$root/build/run_game" "$play/game" --input "$root/tools/inputs/front_door.txt" 2>&1 |
    awk '
      /^window closed: profile accepted: / { sub(/^window closed: profile accepted: /, ""); print "profile made: " $0; fflush(); next }
      /^game begun: /                      { sub(/^game begun: /, ""); print "game begun: " $0; fflush(); next }
      /^window opened: campaign map/       { print "campaign map opened"; fflush(); next }
      /^window closed: mission screen result/ { print "mission chosen on the map"; fflush(); next }
      /^mission: won/                      { print "the fair is won"; fflush(); next }
      /^game ended: /                      { sub(/^game ended: /, ""); print "game ended: " $0; fflush(); next }
      /^window opened: main menu/          { print "main menu"; fflush(); next }
      /^quit$|^stopped/                    { print; fflush(); next }
      /Fatal|FAILED|refused/               { print; fflush(); next }
    '
  status=${PIPESTATUS[0]}
  set -e
  echo "The run ended with exit code $status."
  exit "$status"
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
