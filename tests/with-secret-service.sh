#!/usr/bin/env bash
# Runs one test program in a world of its own: a fresh HOME (so ~/.config and ~/Documents are the
# test's) and XDG_RUNTIME_DIR, and a private D-Bus session whose Secret Service is an unlocked
# gnome-keyring keeping its keyring in that HOME. With VELMORANTH_SECRET_SERVICE=none the session
# bus address leads nowhere instead, as on a machine without a Secret Service. The user's own files
# and keyring are never touched. The program finds its private folder in VELMORANTH_TEST_ROOT.
#
#   tests/with-secret-service.sh program [arguments...]
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: ${0##*/} program [arguments...]" >&2; exit 2; }

root=$(mktemp -d "${TMPDIR:-/tmp}/velmoranth-test.XXXXXX") || exit 2
cleanup() {
  # A keyring daemon sometimes outlives its bus: end every process that still carries this run's
  # folder in its environment (the program and the bus have ended by now).
  local environ pid
  for environ in $(grep -lzx "VELMORANTH_TEST_ROOT=$root" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${environ#/proc/}; pid=${pid%/environ}
    [ "$pid" = $$ ] || kill "$pid" 2>/dev/null
  done
  # A test that died may leave a small disk mounted or a folder made immutable in its folder.
  awk -v r="$root/" 'index($2, r) == 1 { print $2 }' /proc/mounts | sort -r |
    while read -r m; do umount -l "$m" 2>/dev/null; done
  chattr -R -i "$root" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT

mkdir -p "$root/home" "$root/runtime" && chmod 700 "$root/runtime"
export HOME=$root/home XDG_RUNTIME_DIR=$root/runtime VELMORANTH_TEST_ROOT=$root
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL SSH_AUTH_SOCK

if [ "${VELMORANTH_SECRET_SERVICE:-keyring}" = none ]; then
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$root/runtime/no-bus
  "$@"
  exit $?
fi

command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null ||
  { echo "${0##*/}: dbus and gnome-keyring are needed (scripts/setup-deps.sh)" >&2; exit 2; }

# The bus and the keyring write their chatter to a log; the program keeps the caller's output
# (passed in as descriptors 3 and 4, which the daemons do not get). An empty password would make
# the daemon ask for a new keyring, which fails without a display.
dbus-run-session -- bash -c '
  eval "$(printf pw | gnome-keyring-daemon --unlock --components=secrets 3>&- 4>&-)"
  exec "$@" 1>&3 2>&4 3>&- 4>&-' velmoranth-test "$@" 3>&1 4>&2 >"$root/session.log" 2>&1
status=$?
if [ $status -ne 0 ] && [ -s "$root/session.log" ]; then
  { echo "--- D-Bus session log"; cat "$root/session.log"; } >&2
fi
exit $status
