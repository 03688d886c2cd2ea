#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds, starts the test services, runs
# ctest and the fuzz targets on their seed corpora, checks the code style, and stops the
# services even on failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${TALVIX_JOBS:-$(nproc)}

scripts/install-deps.sh

build=${TALVIX_BUILD_DIR:-$root/build/main}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"

export TALVIX_TEST_DIR=${TALVIX_TEST_DIR:-$root/build/services}
trap 'scripts/test-services.sh stop' EXIT
scripts/test-services.sh start
# shellcheck source=/dev/null
source "$TALVIX_TEST_DIR/env.sh"

status=0
scripts/format-check.sh || status=1
(cd "$build" && ctest --output-on-failure -j "$jobs") || status=1
scripts/fuzz.sh smoke || status=1
exit $status
