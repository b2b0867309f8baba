#!/usr/bin/env bash
# Start-up to the first presented frame, paired in one run with a bare SDL2 program (a window of the
# same size, a renderer, one present), runs alternating so both see the same machine:
#   - desktop game under Xvfb (CHALKSTORM_FIRST_FRAME_EXIT=1: it prints the time of its first presented
#     frame and quits) against build/bench/bare_window;
#   - headless runner until its first drawn frame (the `stats` of frame 1 in its trace).
# The clock stops at the first frame, not at exit, so teardown is not counted.
#   bench/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-10}
bin=$build/hosts/chalkstorm
bare=$build/bench/bare_window
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT

now() { date +%s.%N; }
# median [min-max] of milliseconds, one a line
summary() { sort -n | awk '{v[NR]=$1} END {printf "%.1f ms [%.1f-%.1f]", v[int((NR+1)/2)], v[1], v[NR]}'; }

headless=()
for _ in $(seq "$runs"); do
  t0=$(now)
  t1=$(printf 'wait 0.017\nstats\n' | "$bin" --headless --settings "$settings" --trace - 2>/dev/null |
    { grep -m1 -q ' stats '; now; cat >/dev/null; })
  headless+=("$(echo "($t1 - $t0) * 1000" | bc -l)")
done
echo "headless start to first drawn frame: $(printf '%s\n' "${headless[@]}" | summary)"

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb not installed: no desktop pairing"
  exit 0
fi
display=:$((70 + RANDOM % 20))
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xpid=$!
trap 'kill $xpid 2>/dev/null; rm -rf "$settings"' EXIT
sleep 1
# The first present of one program: milliseconds from launch; also prints its window size on fd 3.
first_frame() {
  local t0 line
  t0=$(now)
  line=$(DISPLAY=$display SDL_AUDIODRIVER=dummy "$@" 2>/dev/null | grep -m1 '^first frame' || true)
  [ -n "$line" ] || { echo "no first frame from $1" >&2; exit 1; }
  echo "$line" | awk '{print $4}' >&3
  echo "($(echo "$line" | awk '{print $3}') - $t0) * 1000" | bc -l
}
size=$(CHALKSTORM_FIRST_FRAME_EXIT=1 first_frame "$bin" --settings "$settings" 3>&1 >/dev/null)
w=${size%x*}
h=${size#*x}
game=()
plain=()
for _ in $(seq "$runs"); do
  game+=("$(CHALKSTORM_FIRST_FRAME_EXIT=1 first_frame "$bin" --settings "$settings" 3>/dev/null)")
  plain+=("$(first_frame "$bare" "$w" "$h" 3>/dev/null)")
done
g=$(printf '%s\n' "${game[@]}" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}')
b=$(printf '%s\n' "${plain[@]}" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}')
echo "desktop (Xvfb, ${w}x${h}) start to first present: game $(printf '%s\n' "${game[@]}" | summary)," \
  "bare SDL2 $(printf '%s\n' "${plain[@]}" | summary), ratio $(echo "$g / $b" | bc -l | cut -c1-4)"
