#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every test under a private X display.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORANTH_BUILD_DIR:-$here/build}
"$here/scripts/setup-deps.sh"
"$here/scripts/build.sh"
cd "$build"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --timeout 600 -j"$(nproc)"
