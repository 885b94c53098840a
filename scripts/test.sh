#!/usr/bin/env bash
# Sets up a fresh machine, runs the catalogue service's contract tests against the real service,
# builds everything and runs every test under a private X display; then builds the tests again
# with AddressSanitizer + UndefinedBehaviorSanitizer and with ThreadSanitizer and runs them under
# each; last, runs every fuzz target for 20 seconds. Any report or finding fails the run. The
# catalogue tests and the fetch tests both bind port 443 of loopback, one after the other.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORANTH_BUILD_DIR:-$here/build}
jobs=$(nproc)
"$here/scripts/setup-deps.sh"

stage() { printf '\n== %s (%s)\n' "$1" "$(date +%T)"; }

stage "catalogue service tests"
/usr/bin/python3 -m pytest -p no:cacheprovider -q "$here/catalogue/tests"

# The object-storage suffix is the catalogue service's, as in scripts/run.sh.
storage=-DVELMORANTH_OBJECT_STORAGE_SUFFIX=.localhost
# The page calls the catalogue service's API, as in scripts/run.sh.
api=-DVELMORANTH_API_BASE=https://127.0.0.1:8443

stage "build"
start=$SECONDS
# Every choice spelt out: scripts/run.sh turns the tests off in the same build folder.
"$here/scripts/build.sh" -DVELMORANTH_BUILD_PLUGIN=ON -DVELMORANTH_BUILD_TESTS=ON -DVELMORANTH_BUILD_BENCH=ON \
  -DVELMORANTH_SANITIZE= "$storage" "$api"
echo "build: $((SECONDS - start)) s"

stage "tests"
(cd "$build" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --no-tests=error --timeout 600 -j"$jobs")

# The sanitizers' options and suppression files come with each test (cmake/Sanitizers.cmake), so
# that ctest run by hand in one of these folders behaves as here.
for sanitizer in address,undefined thread; do
  dir=$build-${sanitizer%%,*}
  # The editor's tests and harness (the real web view) run under AddressSanitizer only.
  editor=OFF; [ "$sanitizer" = address,undefined ] && editor=ON
  stage "tests under -fsanitize=$sanitizer"
  start=$SECONDS
  VELMORANTH_BUILD_DIR=$dir "$here/scripts/build.sh" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORANTH_SANITIZE="$sanitizer" -DVELMORANTH_BUILD_PLUGIN=OFF -DVELMORANTH_BUILD_EDITOR=$editor \
    -DVELMORANTH_BUILD_TESTS=ON -DVELMORANTH_BUILD_BENCH=OFF "$storage" "$api"
  echo "build: $((SECONDS - start)) s"
  (cd "$dir" && ctest --output-on-failure --no-tests=error --timeout 900 -j"$jobs")
done

# The fuzz targets (clang, libFuzzer, AddressSanitizer + UndefinedBehaviorSanitizer) from their
# seed corpora, all at once, about 20 seconds each, with a fixed random seed so that CI tries the
# same inputs on every run (scripts/fuzz.sh on its own explores further).
stage "fuzzing"
start=$SECONDS
VELMORANTH_FUZZ_SEED=1 "$here/scripts/fuzz.sh" 20
echo "fuzzing: $((SECONDS - start)) s"
