#!/usr/bin/env bash
# Starts or stops the catalogue service: the API on https://127.0.0.1:8443/v1/ and the object
# storage on https://objects.localhost (port 443), with a certificate from a local certificate
# authority made by mkcert and put into the system trust store (which libcurl and WebKitGTK
# verify against) for as long as the service runs. The stop step removes the authority again.
#
#   catalogue/service.sh start FOLDER [seed options, e.g. --large 200000]
#   catalogue/service.sh stop FOLDER
#
# FOLDER holds the authority, the keys, the log, the pid and (unless VELMORANTH_CATALOGUE_DATA is
# set) the data. The settings are the VELMORANTH_CATALOGUE_* variables
# (`python3 -m velmoranth_catalogue settings` lists them).
set -uo pipefail
[ $# -ge 2 ] || { echo "usage: ${0##*/} start|stop FOLDER [seed options]" >&2; exit 2; }
action=$1 folder=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
[ -x "$python" ] || python=python3
say() { printf 'catalogue: %s\n' "$*"; }

stop() {
  if [ -f "$folder/service.pid" ]; then
    pid=$(cat "$folder/service.pid")
    kill "$pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    rm -f "$folder/service.pid"
  fi
  # mkcert keeps its authority in CAROOT; HOME is the folder's own so that no user's browser
  # certificate databases are touched, and only the system store is changed.
  if [ -f "$folder/ca/rootCA.pem" ]; then
    CAROOT=$folder/ca HOME=$folder/home TRUST_STORES=system mkcert -uninstall >"$folder/mkcert-uninstall.log" 2>&1
    rm -rf "$folder/ca" "$folder/home" "$folder"/*.pem
  fi
}

case $action in
  start)
    command -v mkcert >/dev/null || { echo "${0##*/}: mkcert is needed (scripts/setup-deps.sh)" >&2; exit 2; }
    [ -f "$folder/service.pid" ] && stop
    mkdir -p "$folder/ca" "$folder/home"
    export VELMORANTH_CATALOGUE_DATA=${VELMORANTH_CATALOGUE_DATA:-$folder/data}
    storage_host=${VELMORANTH_CATALOGUE_STORAGE_HOST:-objects.localhost}
    say "local certificate authority (mkcert) into the system trust store"
    if ! CAROOT=$folder/ca HOME=$folder/home TRUST_STORES=system mkcert -install >"$folder/mkcert.log" 2>&1 ||
       ! CAROOT=$folder/ca HOME=$folder/home mkcert -cert-file "$folder/cert.pem" -key-file "$folder/key.pem" \
           "$storage_host" "*.localhost" localhost 127.0.0.1 >>"$folder/mkcert.log" 2>&1; then
      cat "$folder/mkcert.log" >&2; stop; exit 1
    fi
    export VELMORANTH_CATALOGUE_TLS_CERT=$folder/cert.pem VELMORANTH_CATALOGUE_TLS_KEY=$folder/key.pem
    say "seeding the demo catalogue into $VELMORANTH_CATALOGUE_DATA $*"
    if ! PYTHONPATH=$here "$python" -m velmoranth_catalogue seed "$@" >"$folder/seed.log" 2>&1; then
      cat "$folder/seed.log" >&2; stop; exit 1
    fi
    rm -f "$folder/ready"
    say "starting the service"
    PYTHONPATH=$here setsid "$python" -m velmoranth_catalogue serve --ready "$folder/ready" \
      >"$folder/service.log" 2>&1 </dev/null &
    echo $! >"$folder/service.pid"
    for _ in $(seq 150); do
      if [ -f "$folder/ready" ]; then cat "$folder/service.log"; exit 0; fi
      kill -0 "$(cat "$folder/service.pid")" 2>/dev/null || break
      sleep 0.1
    done
    echo "${0##*/}: the service did not start" >&2; cat "$folder/service.log" >&2; stop; exit 1
    ;;
  stop)
    stop
    ;;
  *)
    echo "usage: ${0##*/} start|stop FOLDER [seed options]" >&2; exit 2
    ;;
esac
