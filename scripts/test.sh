#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every test under a private X display; then
# builds the tests again with AddressSanitizer + UndefinedBehaviorSanitizer and with
# ThreadSanitizer and runs them under each. Any report fails the run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORANTH_BUILD_DIR:-$here/build}
jobs=$(nproc)
"$here/scripts/setup-deps.sh"

stage() { printf '\n== %s (%s)\n' "$1" "$(date +%T)"; }

stage "build"
start=$SECONDS
# Every choice spelt out: scripts/run.sh turns the tests off in the same build folder.
"$here/scripts/build.sh" -DVELMORANTH_BUILD_PLUGIN=ON -DVELMORANTH_BUILD_TESTS=ON -DVELMORANTH_BUILD_BENCH=ON \
  -DVELMORANTH_SANITIZE=
echo "build: $((SECONDS - start)) s"

stage "tests"
(cd "$build" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --no-tests=error --timeout 600 -j"$jobs")

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tests/sanitizers/tsan.supp"
export LSAN_OPTIONS="suppressions=$here/tests/sanitizers/lsan.supp"

for sanitizer in address,undefined thread; do
  dir=$build-${sanitizer%%,*}
  # The editor's tests and harness (the real web view) run under AddressSanitizer only.
  editor=OFF; [ "$sanitizer" = address,undefined ] && editor=ON
  stage "tests under -fsanitize=$sanitizer"
  start=$SECONDS
  VELMORANTH_BUILD_DIR=$dir "$here/scripts/build.sh" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELMORANTH_SANITIZE="$sanitizer" -DVELMORANTH_BUILD_PLUGIN=OFF -DVELMORANTH_BUILD_EDITOR=$editor \
    -DVELMORANTH_BUILD_TESTS=ON -DVELMORANTH_BUILD_BENCH=OFF
  echo "build: $((SECONDS - start)) s"
  (cd "$dir" && ctest --output-on-failure --no-tests=error --timeout 900 -j"$jobs")
done
