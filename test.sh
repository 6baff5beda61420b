#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (window tests under Xvfb).
# The build uses CMAKE_BUILD_PARALLEL_LEVEL when it is set.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR"
# Tests that use the desktop's secret store get a private session bus and keyring
# from scripts/with-keyring; the rest need nothing running.
# Most tests wait on players, servers and timers rather than compute (the suite
# keeps about a third of the cores busy), so two run per core.
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(( $(nproc) * 2 ))" "$@"
