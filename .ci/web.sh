#!/usr/bin/env bash
# CI for the browser build: the WebAssembly libraries (from their cache; built when it is missing), the
# web preset, and the page in headless Chromium against the native QA runner that .ci/run built before.
#
# On 2 cores a cold run (no dependency cache) took 5 minutes, 3.5 of them the libraries; a warm one 1.5
# (docs/WEB.md). So that a first run on a slow machine still ends within the CI's bound, the cold build
# gets a time budget (CHALK_WEB_DEPS_BUDGET seconds, default 420); when it runs out the web steps are
# reported SKIPPED and the next run continues the build where it stopped. CHALK_WEB_REQUIRED=1 makes a
# skip fail the run instead.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=/usr/share/nodejs
budget=${CHALK_WEB_DEPS_BUDGET:-420}

if ! prefix=$(tools/web/build-deps.sh --cached); then
  echo "web: no WebAssembly dependency cache yet; building it (budget ${budget} s)"
  start=$SECONDS
  status=0
  prefix=$(timeout "$budget" tools/web/build-deps.sh) || status=$?
  if [ "$status" = 124 ]; then
    echo "web: SKIPPED: the dependency build did not finish within ${budget} s ($((SECONDS - start)) s spent);" \
      "the next run continues it, or run tools/web/build-deps.sh once"
    [ "${CHALK_WEB_REQUIRED:-0}" = 1 ] && exit 1
    exit 0
  elif [ "$status" != 0 ]; then
    # Only running out of time is a skip; a dependency that fails to build fails the run.
    echo "web: the dependency build failed (exit $status)" >&2
    exit "$status"
  fi
  echo "web: dependencies built in $((SECONDS - start)) s"
fi
export CHALK_WEB_DEPS_PREFIX=$prefix
cmake --preset web
cmake --build --preset web
python3 tests/web/web_test.py --web build-web/web --native build/hosts/chalkstorm --assets build/assets
