#!/usr/bin/env bash
# Sets up a fresh machine, builds the standalone program, starts the catalogue service with the
# demo catalogue and a demo account, and starts the program. Closing the program stops the
# service (and takes its certificate authority out of the system trust store again).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORANTH_BUILD_DIR:-$here/build}
stage() { printf '\n== %s (%s)\n' "$1" "$(date +%T)"; }

stage "set-up"
"$here/scripts/setup-deps.sh"

stage "build"
# The page calls the catalogue service's API, and the program accepts links of its object storage
# (objects.localhost).
"$here/scripts/build.sh" -DVELMORANTH_BUILD_TESTS=OFF -DVELMORANTH_BUILD_BENCH=OFF \
  -DVELMORANTH_OBJECT_STORAGE_SUFFIX=.localhost -DVELMORANTH_API_BASE=https://127.0.0.1:8443

stage "catalogue service"
folder=$build/catalogue-run
trap '"$here/catalogue/service.sh" stop "$folder"' EXIT
"$here/catalogue/service.sh" start "$folder"
PYTHONPATH=$here/catalogue /usr/bin/python3 -m velmoranth_catalogue demo

stage "Velmoranth"
"$build/Velmoranth_artefacts/Release/Standalone/Velmoranth" "$@"
