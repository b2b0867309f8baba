#!/usr/bin/env bash
# Frame times in a real window: the desktop game under Xvfb (SDL's opengl renderer, Mesa rasterising
# on the CPU) plays each scenario script on its own clock (--play: the script's touches at their frames
# of game time), and every present is timed (--frame-times: events, the frames due, the drawing and the
# present). Prints, per script, the presents, their median and worst, and every frame over 16.7 ms with
# its game time, its screen and the script's last shot before it, and the run's peak resident memory.
#   bench/frame_times.sh [BUILD_DIR] [SCRIPT.qa ...]   (default: every *_playthrough.qa)
# CHALKSTORM_DECODE_AHEAD=0 bench/frame_times.sh ...: pages decoded when first drawn, as before the
# worker decoded them ahead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
shift || true
bin=$build/hosts/chalkstorm
scripts=("$@")
if [ ${#scripts[@]} -eq 0 ]; then scripts=("$root"/tests/scenarios/*_playthrough.qa); fi
work=$(mktemp -d)
display=:$((90 + RANDOM % 20))
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xpid=$!
trap 'kill $xpid 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
export DISPLAY=$display SDL_AUDIODRIVER=dummy

options() {  # the "# start:" and "# set:" header lines of a script as options
  sed -n 's/^# start: \(.*\)/--start \1/p; s/^# set: \(.*\)/--set \1/p' "$1" | tr '\n' ' '
}

for script in "${scripts[@]}"; do
  name=$(basename "$script" .qa)
  rm -rf "$work/settings" && mkdir -p "$work/settings"
  echo "== $name"
  # shellcheck disable=SC2046
  /usr/bin/time -f "peak RSS %M KiB" -o "$work/peak" "$bin" --settings "$work/settings" --date 2024-03-01 \
    $(options "$script") --play "$script" --frame-times "$work/$name.csv" 2>/dev/null | sed 's/^/  /'
  sed 's/^/  /' "$work/peak"
done
