#!/usr/bin/env bash
# Installs what is missing, builds, starts the sample operator on loopback and
# the application against it. Stopping the application stops the operator.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --parallel --target lumora sample-operator media

"$BUILD_DIR/tools/sample-operator/sample-operator" --port 8787 --iptv-port 8788 &
OPERATOR=$!
trap 'kill $OPERATOR 2>/dev/null || true' EXIT INT TERM
# Start the app once the operator's panel answers (at most a few seconds).
for _ in $(seq 50); do
  (exec 3<>/dev/tcp/127.0.0.1/8787) 2>/dev/null && break
  kill -0 "$OPERATOR" 2>/dev/null || { echo "run.sh: the sample operator did not start (is port 8787 in use?)" >&2; exit 1; }
  sleep 0.1
done
"$BUILD_DIR/src/shell/lumora" "$@"
