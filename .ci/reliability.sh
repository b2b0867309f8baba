#!/usr/bin/env bash
# CI: the short reliability passes. The settings store's crash simulation, random play under the
# sanitizers on every screen, and each fuzz target for a short time on its corpus. The long runs and
# their figures are in docs/RELIABILITY.md. Run after .ci/run (it uses build/).
#   FUZZ_SECONDS (default 20)   time per fuzz target (nine targets, two at a time)
#   SOAK_SECONDS (default 1440) game time of random play per seed (16 screens x 90 s = every screen once)
#   ASSET_SWEEP=full            also the full damaged-asset sweep (removed, emptied, cut short; ctest
#                               already removes every file each scenario uses)
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz_seconds=${FUZZ_SECONDS:-20}
soak_seconds=${SOAK_SECONDS:-1440}
root=$(pwd)

step() { printf '\n== %s\n' "$*"; }

if [ ! -x build/hosts/chalkstorm ] || [ ! -d build/assets ]; then
  step "default build (for the assets and the tests)"
  cmake --preset default
  cmake --build --preset default
fi

step "crash simulation of the settings store"
build/tests/engine_tests --gtest_filter='SettingsCrashSimulation.*:SettingsStoreTest.Killed*'

if [ "${ASSET_SWEEP:-}" = full ]; then
  step "damaged assets: every file each scenario uses, removed, emptied and cut short"
  CHALK_ASSET_SWEEP=full build/tests/game/game_tests --gtest_filter='Scenarios/AssetSweep.*'
fi

step "random play under the sanitizers"
cmake --preset asan >/dev/null
cmake --build --preset asan --target chalkstorm
for seed in 1 2; do
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    build-asan/hosts/chalkstorm --headless --assets build/assets --monkey "$seed:$soak_seconds" </dev/null
done

step "fuzz targets, ${fuzz_seconds} s each"
cmake --preset fuzz >/dev/null
targets=(settings_file settings_damage particle_definition qa_script qa_run png_page atlas_description svg_source
  icon_set_json)
cmake --build --preset fuzz --target "${targets[@]/#/fuzz_}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
run_target() {
  local t=$1
  mkdir -p "$work/$t"
  # New inputs go to the scratch folder; the corpus in the repo is only read.
  if ! (cd "$work/$t" && "$root/build-fuzz/fuzz/fuzz_$t" -max_total_time="$fuzz_seconds" -timeout=10 \
        -print_final_stats=1 "$work/$t" "$root/fuzz/corpus/$t" >"$work/$t.log" 2>&1); then
    echo "fuzz_$t FAILED:"; tail -40 "$work/$t.log"; return 1
  fi
  echo "fuzz_$t: $(grep -h 'stat::number_of_executed_units' "$work/$t.log"), no fault"
}
# Two at a time: CI machines have two cores.
for ((i = 0; i < ${#targets[@]}; i += 2)); do
  pids=()
  for t in "${targets[@]:i:2}"; do run_target "$t" & pids+=($!); done
  for p in "${pids[@]}"; do wait "$p" || status=1; done
done
exit $status
