#!/usr/bin/env bash
# Runs the harness on the X display it finds, or on a private one from xvfb-run when there is
# none: without a display the web view's helper dies and takes the program with it. The time-out
# ends a hung web view before CTest's own does, so that its output is kept.
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
  exec timeout --kill-after=10 240 "$@"
fi
exec timeout --kill-after=10 240 xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
