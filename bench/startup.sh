#!/usr/bin/env bash
# Whole-process start to first frame: the headless runner (one frame, then the script ends) and the
# desktop game under Xvfb (CHALKSTORM_FIRST_FRAME_EXIT=1 makes it quit after its first presented frame).
set -euo pipefail
build=${1:-build}
bin=$build/hosts/chalkstorm
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT
runs=10
t0=$(date +%s.%N)
for _ in $(seq $runs); do echo "wait 0.017" | "$bin" --headless --settings "$settings" >/dev/null 2>&1; done
t1=$(date +%s.%N)
echo "headless start to first frame: $(echo "($t1 - $t0) * 1000 / $runs" | bc -l | cut -c1-6) ms"
if command -v Xvfb >/dev/null 2>&1; then
  # One X server for all runs, so only the game's own start-up is timed.
  Xvfb :77 -screen 0 1280x1024x24 >/dev/null 2>&1 &
  xpid=$!
  trap 'kill $xpid 2>/dev/null; rm -rf "$settings"' EXIT
  sleep 1
  t0=$(date +%s.%N)
  for _ in $(seq $runs); do
    DISPLAY=:77 CHALKSTORM_FIRST_FRAME_EXIT=1 SDL_AUDIODRIVER=dummy "$bin" --settings "$settings" >/dev/null 2>&1 || true
  done
  t1=$(date +%s.%N)
  echo "desktop (Xvfb, software renderer) start to first frame: $(echo "($t1 - $t0) * 1000 / $runs" | bc -l | cut -c1-6) ms"
fi
