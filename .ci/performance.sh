#!/usr/bin/env bash
# CI: a short pass of the performance benchmarks after the default build (they print figures and fail
# only when a benchmark cannot run; the frame-statistics goals are checked by ctest's FrameStats).
set -euo pipefail
cd "$(dirname "$0")/.."
build/bench/frame_bench --pairs 3
bench/headless_speed.sh build 1
bench/startup.sh build 2
bench/memory.sh build 3
