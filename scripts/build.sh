#!/usr/bin/env bash
# Configures and builds into build/ (or $VELMORANTH_BUILD_DIR). Extra arguments go to CMake's
# configure step. The compiler's output is kept in the build folder; the console gets one line
# per tenth of the build (and the front-end's npm steps), so that a long build shows that it moves
# while CI logs stay short. The lines around the errors are shown on failure.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORANTH_BUILD_DIR:-$here/build}
jobs=${VELMORANTH_BUILD_JOBS:-$(nproc)}
mkdir -p "$build"
echo "build: configuring $build"
if ! cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" >"$build/configure.log" 2>&1; then
  cat "$build/configure.log" >&2; exit 1
fi
echo "build: compiling with $jobs jobs (full log: $build/build.log)"
start=$SECONDS
# Make's "[ 42%] Building CXX object ..." lines: print the first line past each multiple of 10.
progress() {
  awk -v start="$start" '
    match($0, /^\[ *[0-9]+%\]/) {
      pct = substr($0, RSTART + 1, RLENGTH - 3) + 0
      if (pct >= next_pct || index($0, "front-end")) {
        line = substr($0, RLENGTH + 2); sub(/ \/.*\//, " ", line); line = substr(line, 1, 110)
        printf "build: %3d%%  %s\n", pct, line; fflush()
        if (pct >= next_pct) next_pct = pct - pct % 10 + 10
      }
      next
    }
    /npm (ci|install|run)|vite v[0-9]/ { print "build: " $0; fflush() }'
}
if ! cmake --build "$build" -j"$jobs" 2>&1 | tee "$build/build.log" | progress; then
  # The lines around the errors, or the log's end when no line names one (a failed npm step).
  grep -E -B2 -A6 'error|Error [0-9]' "$build/build.log" | tail -n 80 >&2 || tail -n 80 "$build/build.log" >&2
  exit 1
fi
echo "build: done in $((SECONDS - start)) s, in $build"
