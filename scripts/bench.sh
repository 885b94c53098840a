#!/usr/bin/env bash
# Builds the benchmark program (no plug-in, no tests) and runs it. The build goes to its own
# folder beside the main one, build-bench/ (or $VELMORANTH_BUILD_DIR-bench), so the main build's
# options stay as they are. Extra arguments go to the program, for example
# --benchmark_filter=TimeStretcher or --benchmark_repetitions=15 --benchmark_out=bench.json.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORANTH_BUILD_DIR:-$here/build}-bench
"$here/scripts/setup-deps.sh"

start=$SECONDS
VELMORANTH_BUILD_DIR=$build "$here/scripts/build.sh" -DVELMORANTH_BUILD_PLUGIN=OFF -DVELMORANTH_BUILD_TESTS=OFF \
  -DVELMORANTH_BUILD_BENCH=ON -DVELMORANTH_SANITIZE=
echo "build: $((SECONDS - start)) s"

# Timings are only comparable within one run: every figure is read against a reference
# measured alongside it.
"$build/bench/velmoranth_bench" "$@"
"$build/bench/velmoranth_render_bench"

# The fetch benchmark needs the loopback HTTPS test server, and a private HOME for the store.
private=$(mktemp -d "${TMPDIR:-/tmp}/velmoranth-bench.XXXXXX")
trap '"$here/tools/https-test-server.sh" stop "$private/server"; rm -rf "$private"' EXIT
"$here/tools/https-test-server.sh" start "$private/server"
mkdir -p "$private/home"
HOME=$private/home VELMORANTH_BENCH_HOME=1 DBUS_SESSION_BUS_ADDRESS=unix:path=$private/no-bus \
  "$build/bench/velmoranth_fetch_bench"
