#!/usr/bin/env bash
# Configures and builds into build/ (or $VELMORANTH_BUILD_DIR). Extra arguments go to CMake's
# configure step.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORANTH_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
