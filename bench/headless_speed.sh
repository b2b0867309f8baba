#!/usr/bin/env bash
# How many times faster than real time the headless runner plays each scenario script, as a whole
# process (start-up and teardown included): without shots (its `shot` and `stats` lines left out, so
# nothing is drawn) and with them.
#   bench/headless_speed.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
bin=$build/hosts/chalkstorm
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

for script in "$here"/../tests/scenarios/*.qa; do
  name=$(basename "$script" .qa)
  args=(--headless --settings "$work/settings")
  start=$(sed -n 's/^# start: //p' "$script" | head -1)
  [ -n "$start" ] && args+=(--start "$start")
  for kv in $(sed -n 's/^# set: //p' "$script"); do args+=(--set "$kv"); done
  grep -v -e '^shot' -e '^stats' "$script" >"$work/noshots.qa"  # nothing drawn
  for mode in noshots shots; do
    walls=()
    for _ in $(seq "$runs"); do
      rm -rf "$work/settings" "$work/shots"
      mkdir -p "$work/settings"
      file=$work/noshots.qa
      extra=()
      [ $mode = shots ] && file=$script && extra=(--shots "$work/shots")
      t0=$(now)
      "$bin" "${args[@]}" "${extra[@]}" --script "$file" --trace "$work/trace" 2>/dev/null || true
      t1=$(now)
      walls+=("$(echo "$t1 - $t0" | bc -l)")
    done
    game=$(tail -1 "$work/trace" | awk '{print $1}')
    wall=$(printf '%s\n' "${walls[@]}" | median)
    printf '%-22s %-8s game %7.2f s  wall %6.3f s  %6.0fx real time\n' "$name" "$mode" "$game" "$wall" \
      "$(echo "$game / $wall" | bc -l)"
  done
done
