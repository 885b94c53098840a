#!/usr/bin/env bash
# Sets up a fresh machine, builds the standalone program and starts it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup-deps.sh"
"$here/scripts/build.sh" -DVELMORANTH_BUILD_TESTS=OFF -DVELMORANTH_BUILD_BENCH=OFF
exec "${VELMORANTH_BUILD_DIR:-$here/build}/Velmoranth_artefacts/Release/Standalone/Velmoranth" "$@"
