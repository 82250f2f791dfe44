#!/usr/bin/env bash
# Installs what is missing, builds optimised and runs the device service on the emulated chassis,
# with its device root in ./devroot of the checkout. Extra arguments go to the service.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRELLAN_TESTS=OFF -DTRELLAN_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target TrellanService

export DEVICE_ROOT="${DEVICE_ROOT:-$PWD/devroot}"
export DEVICE_EMULATED=1
bash scripts/seed-devroot.sh "$DEVICE_ROOT"
exec "$BUILD/service/TrellanService" "$@"
