#!/usr/bin/env bash
# Starts or stops the fetch tests' HTTPS server on 127.0.0.1:443, with a certificate for
# objects.localhost, *.localhost and localhost (a host outside the tests' ".localhost" domain) from
# a local certificate authority made by mkcert and put into the system trust store (which libcurl
# verifies against) for as long as the server runs.
#
#   tools/https-test-server.sh start FOLDER   (FOLDER holds the authority, the keys and the pid)
#   tools/https-test-server.sh stop FOLDER
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: ${0##*/} start|stop FOLDER" >&2; exit 2; }
action=$1 folder=$2
here=$(cd "$(dirname "$0")" && pwd)

# mkcert keeps its authority in CAROOT; HOME is the folder's own so that no user's browser
# certificate databases are touched, and only the system store is changed.
export CAROOT=$folder/ca HOME=$folder/home TRUST_STORES=system
python=/usr/bin/python3
[ -x "$python" ] || python=python3

stop() {
  if [ -f "$folder/server.pid" ]; then
    kill "$(cat "$folder/server.pid")" 2>/dev/null
    rm -f "$folder/server.pid"
  fi
  [ -f "$CAROOT/rootCA.pem" ] && mkcert -uninstall >"$folder/mkcert-uninstall.log" 2>&1
  rm -rf "$folder"
}

case $action in
  start)
    command -v mkcert >/dev/null || { echo "${0##*/}: mkcert is needed (scripts/setup-deps.sh)" >&2; exit 2; }
    [ -f "$folder/server.pid" ] && stop
    mkdir -p "$CAROOT" "$HOME"
    if ! mkcert -install >"$folder/mkcert.log" 2>&1 ||
       ! mkcert -cert-file "$folder/cert.pem" -key-file "$folder/key.pem" \
           objects.localhost "*.localhost" localhost >>"$folder/mkcert.log" 2>&1; then
      cat "$folder/mkcert.log" >&2; stop; exit 1
    fi
    rm -f "$folder/ready"
    setsid "$python" "$here/https-test-server.py" --cert "$folder/cert.pem" --key "$folder/key.pem" \
      --ready "$folder/ready" >"$folder/server.log" 2>&1 </dev/null &
    echo $! >"$folder/server.pid"
    for _ in $(seq 100); do
      [ -f "$folder/ready" ] && exit 0
      kill -0 "$(cat "$folder/server.pid")" 2>/dev/null || break
      sleep 0.1
    done
    echo "${0##*/}: the server did not start" >&2; cat "$folder/server.log" >&2; stop; exit 1
    ;;
  stop)
    stop
    ;;
  *)
    echo "usage: ${0##*/} start|stop FOLDER" >&2; exit 2
    ;;
esac
