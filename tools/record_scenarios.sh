#!/usr/bin/env bash
# Records what every scenario script does, so a change that should not alter behaviour can be checked:
# the trace and every shot of each script, plus the trace of random play on every level screen.
#   tools/record_scenarios.sh [BUILD_DIR] OUT_DIR
#   diff -r BEFORE AFTER        (no output: the same line for line and pixel for pixel)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:+$1}
build=${build:-$root/build}
out=${2:-$1}
bin=$build/hosts/chalkstorm
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
mkdir -p "$out"

options() {  # the "# start:" and "# set:" header lines of a script as QA runner options
  sed -n 's/^# start: \(.*\)/--start \1/p; s/^# set: \(.*\)/--set \1/p' "$1" | tr '\n' ' '
}

for script in "$root"/tests/scenarios/*.qa; do
  name=$(basename "$script" .qa)
  mkdir -p "$out/$name"
  # shellcheck disable=SC2046
  "$bin" --headless $(options "$script") --script "$script" --trace "$out/$name/trace" \
    --shots "$out/$name" >/dev/null 2>&1 || echo "exit $?" >>"$out/$name/trace"
done

# Random play from the start of each level: the same seed must give the same touches and events.
for screen in Scene_Disturb_Teacher Scene_GirlCleanUp Scene_OutSideClass Scene_Doctor Scene_CarCleanup \
  Scene_Bouquet Scene_RoomCleanUp Scene_Dinner Scene_Experiment_5_MiniGame Scene_Disturb_Teacher_Pop; do
  for seed in 1 2 3; do
    "$bin" --headless --start "$screen" --monkey "$seed:90" --trace "$out/monkey-$screen-$seed" \
      </dev/null >/dev/null 2>&1 || echo "exit $?" >>"$out/monkey-$screen-$seed"
  done
done
