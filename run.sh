#!/usr/bin/env bash
# Installs what is missing, builds, starts the sample operator on loopback and
# the application against it. Stopping the application stops the operator.
# The build uses CMAKE_BUILD_PARALLEL_LEVEL when it is set (e.g. 2 on a small machine).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps
BUILD_DIR=${BUILD_DIR:-build}
SPEEDTEST_PORT=8786
PANEL_PORT=8787
IPTV_PORT=8788
SERVERS=2
# Configured once; after that the build runs CMake again by itself when a
# CMakeLists.txt changes.
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD_DIR" --target lumora sample-operator media

# Another program (often an earlier run.sh) on one of the ports would answer in
# this operator's place.
for port in $(seq "$SPEEDTEST_PORT" $((IPTV_PORT + SERVERS - 1))); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    echo "run.sh: port $port is in use (is another run.sh running?); stop that program first" >&2
    exit 1
  fi
done

READY=$(mktemp)
"$BUILD_DIR/tools/sample-operator/sample-operator" --port "$PANEL_PORT" --iptv-port "$IPTV_PORT" \
  --speedtest-port "$SPEEDTEST_PORT" --servers "$SERVERS" >"$READY" &
OPERATOR=$!
trap 'kill $OPERATOR 2>/dev/null || true; rm -f "$READY"' EXIT INT TERM
# Start the app once this operator says it is listening (at most a few seconds).
for _ in $(seq 100); do
  grep -q "panel on" "$READY" && break
  kill -0 "$OPERATOR" 2>/dev/null || { echo "run.sh: the sample operator did not start" >&2; exit 1; }
  sleep 0.1
done
grep -q "panel on" "$READY" || { echo "run.sh: the sample operator did not answer in time" >&2; exit 1; }
"$BUILD_DIR/src/shell/lumora" "$@"
