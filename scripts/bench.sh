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

# The page's sound list in the real web view (through the editor's harness), which needs the
# build with the plug-in and the tests, as scripts/test.sh makes it: 10,000 rows in the document
# only as far as in view, and a new page of 100 rows against a frame. With
# VELMORANTH_BENCH_ROAD=1 the end-to-end road runs too and prints its click-to-sound figures (it
# takes a few minutes, and port 443 and the system trust store for its time).
main=${VELMORANTH_BUILD_DIR:-$here/build}
"$here/scripts/build.sh" -DVELMORANTH_BUILD_PLUGIN=ON -DVELMORANTH_BUILD_TESTS=ON -DVELMORANTH_BUILD_BENCH=ON \
  -DVELMORANTH_SANITIZE= -DVELMORANTH_OBJECT_STORAGE_SUFFIX=.localhost -DVELMORANTH_API_BASE=https://127.0.0.1:8443 >/dev/null
cmake --build "$main" --target velmoranth_bench_page >/dev/null
harness="$main/tests/editor/velmoranth_editor_harness_artefacts/Release/Velmoranth Editor Harness"
xvfb-run -a -s "-screen 0 1280x1024x24" "$harness" --bench-list "$main/bench-page"
if [ "${VELMORANTH_BENCH_ROAD:-0}" = 1 ]; then
  (cd "$main" && ctest -R editor_road --output-on-failure -V | grep -E '^[0-9]+: (figure:|[0-9]+ passed)')
fi

# The fetch benchmark needs the loopback HTTPS test server, and a private HOME for the store.
private=$(mktemp -d "${TMPDIR:-/tmp}/velmoranth-bench.XXXXXX")
trap '"$here/tools/https-test-server.sh" stop "$private/server"; rm -rf "$private"' EXIT
"$here/tools/https-test-server.sh" start "$private/server"
mkdir -p "$private/home"
HOME=$private/home VELMORANTH_BENCH_HOME=1 DBUS_SESSION_BUS_ADDRESS=unix:path=$private/no-bus \
  "$build/bench/velmoranth_fetch_bench"
