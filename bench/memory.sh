#!/usr/bin/env bash
# Peak memory (resident set) of the game, in one run:
#   - headless: the road through the menus into level 1 (splash, home, daily bonus, map, loading), once
#     and then with the home -> map -> loading -> level 1 round repeated, each screen drawn (the peak must
#     not grow with the rounds); a road from the map into every level in turn; the bouquet, the dinner
#     with the bouquet pushed over it, and level 1's playthrough (its note board, reward scene and panel);
#   - desktop under Xvfb for SECONDS (splash and home) against build/bench/bare_window of the same size
#     held open as long.
#   bench/memory.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build=${1:-build}
seconds=${2:-8}
bin=$build/hosts/chalkstorm
bare=$build/bench/bare_window
here=$(cd "$(dirname "$0")" && pwd)
scenarios=$here/../tests/scenarios
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

peak() { { /usr/bin/time -f %M "$@" 2>&1 >/dev/null || true; } | tail -1; }  # KiB, also of a stopped run
mib() { echo "scale=1; $1 / 1024" | bc; }

# One round from level 1 back home and through the map and the loading screen into level 1 again.
round='wait 1\nstats\nkey back\nwait 1.5\nstats\nwait 2.5\ntap 250 548\nwait 1.5\nstats\nwait 3.5\ntap 270 248\nwait 2.5\nstats\nwait 8\nstats\n'
road() {  # ROUNDS
  grep -v '^quit' "$scenarios/menus_road.qa"
  for _ in $(seq "$1"); do printf "$round"; done
}
road 1 >"$work/road1.qa"
road 8 >"$work/road8.qa"
# Every level in turn from the map (its spots as the map places them), each drawn as it opens and
# after a few seconds of play, home with the back key in between.
spots=("270 248" "190 378" "320 428" "170 568" "290 648" "300 718" "170 788")
{
  grep -v '^quit' "$scenarios/menus_road.qa"
  for k in 1 2 3 4 5 6 7; do
    printf 'wait 3\nstats\nwait 3\nstats\nkey back\nwait 1.5\nstats\nwait 2.5\ntap 250 548\nwait 1.5\nstats\n'
    # The pointer walks a second per spot up to the chosen one before the loading screen.
    printf 'wait 3.5\ntap %s\nwait %s\nstats\nwait 8\nstats\n' "${spots[$((k - 1))]}" $((k + 2))
  done
  printf 'wait 3\nstats\nwait 3\nstats\n'
} >"$work/levels.qa"
grep -v '^shot' "$scenarios/level1_playthrough.qa" >"$work/level1.qa"
for script in road1 road8; do
  mkdir -p "$work/$script"
  kib=$(peak "$bin" --headless --settings "$work/$script" --script "$work/$script.qa" --trace /dev/null)
  echo "headless $script (menus into level 1, then $([ $script = road1 ] && echo 1 || echo 8) rounds): peak RSS $(mib "$kib") MiB"
done
mkdir -p "$work/levels"
kib=$(peak "$bin" --headless --settings "$work/levels" --script "$work/levels.qa" --trace /dev/null)
echo "headless road through the menus into every level from the map: peak RSS $(mib "$kib") MiB"
for name in bouquet dinner; do  # the decoration level, and the dinner with the bouquet pushed over it
  mkdir -p "$work/$name"
  sed 's/^shot .*/stats/' "$scenarios/${name}_playthrough.qa" >"$work/$name.qa"
  start=$(sed -n 's/^# start: //p' "$work/$name.qa")
  kib=$(peak "$bin" --headless --settings "$work/$name" --start "$start" --script "$work/$name.qa" --trace /dev/null)
  echo "headless ${name} playthrough (stats at every shot): peak RSS $(mib "$kib") MiB"
done
mkdir -p "$work/l1" "$work/l1shots"
kib=$(peak "$bin" --headless --settings "$work/l1" --start Scene_Disturb_Teacher --script "$work/level1.qa" --trace /dev/null)
echo "headless level 1 playthrough (stats at every shot): peak RSS $(mib "$kib") MiB"
kib=$(peak "$bin" --headless --settings "$work/l1shots" --start Scene_Disturb_Teacher \
  --script "$scenarios/level1_playthrough.qa" --shots "$work/l1shots/shots" --trace /dev/null)
echo "headless level 1 playthrough with its shots: peak RSS $(mib "$kib") MiB"

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb not installed: no desktop pairing"
  exit 0
fi
display=:$((70 + RANDOM % 20))
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xpid=$!
trap 'kill $xpid 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
export DISPLAY=$display SDL_AUDIODRIVER=dummy
size=$(CHALKSTORM_FIRST_FRAME_EXIT=1 "$bin" --settings "$work/d0" 2>/dev/null | awk '/^first frame/ {print $4}')
game=$(peak timeout -s INT "$seconds" "$bin" --settings "$work/d1")
plain=$(peak "$bare" "${size%x*}" "${size#*x}" "$seconds")
echo "desktop (Xvfb, $size, ${seconds} s): game peak RSS $(mib "$game") MiB, bare SDL2 window $(mib "$plain") MiB," \
  "difference $(mib $((game - plain))) MiB"
