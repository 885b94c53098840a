#!/usr/bin/env bash
# Configures and builds into build/ (or $VELMORANTH_BUILD_DIR). Extra arguments go to CMake's
# configure step. The compiler's output is kept in the build folder and shown only on failure,
# so that CI logs stay readable.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORANTH_BUILD_DIR:-$here/build}
mkdir -p "$build"
if ! cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" >"$build/configure.log" 2>&1; then
  cat "$build/configure.log" >&2; exit 1
fi
if ! cmake --build "$build" -j"$(nproc)" >"$build/build.log" 2>&1; then
  # The lines around the errors, or the log's end when no line names one (a failed npm step).
  grep -E -B2 -A6 'error|Error [0-9]' "$build/build.log" | tail -n 80 >&2 || tail -n 80 "$build/build.log" >&2
  exit 1
fi
echo "built in $build"
