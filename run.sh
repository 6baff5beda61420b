#!/usr/bin/env bash
# Installs what is missing, builds, starts the sample operator on loopback and
# the application against it. Stopping the application stops the operator.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --parallel --target lumora sample-operator

"$BUILD_DIR/tools/sample-operator/sample-operator" --port 8787 --iptv-port 8788 &
OPERATOR=$!
trap 'kill $OPERATOR 2>/dev/null || true' EXIT INT TERM
sleep 0.3
"$BUILD_DIR/src/app/lumora" "$@"
