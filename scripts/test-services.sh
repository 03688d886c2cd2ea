#!/usr/bin/env bash
# Starts or stops the services the tests need, all under one temporary folder and on
# 127.0.0.1. Each service is a file in scripts/services/ that defines <name>_start and
# <name>_stop; a start writes the variables tests read (ports, paths, the CA file) as
# "export" lines into $TALVIX_TEST_DIR/env.sh, which scripts/test.sh sources.
#
#   scripts/test-services.sh start|stop [service ...]
#
# TALVIX_TEST_DIR (default: build/services) and TALVIX_PORT_BASE (default 18000) let two
# checkouts run their services side by side.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
export TALVIX_TEST_DIR=${TALVIX_TEST_DIR:-$root/build/services}
export TALVIX_PORT_BASE=${TALVIX_PORT_BASE:-18000}
export TALVIX_ROOT=$root
export TALVIX_TEST_ENV=$TALVIX_TEST_DIR/env.sh
PYTHON=/usr/bin/python3

# Records a variable for the tests.
export_var() {
    echo "export $1=$(printf '%q' "$2")" >>"$TALVIX_TEST_ENV"
    export "$1=$2"
}

# Waits until a TCP port on 127.0.0.1 accepts connections.
wait_port() {
    local port=$1 tries=${2:-100}
    for _ in $(seq "$tries"); do
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            return 0
        fi
        sleep 0.1
    done
    echo "service on port $port did not answer" >&2
    return 1
}

# Stops the process whose PID is in the given file and waits for it to exit.
stop_pidfile() {
    local file=$1
    [ -f "$file" ] || return 0
    local pid
    pid=$(cat "$file")
    if kill "$pid" 2>/dev/null; then
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$file"
}

for file in "$here"/services/*.sh; do
    [ -e "$file" ] || continue
    # shellcheck source=/dev/null
    source "$file"
done

all_services() {
    for file in "$here"/services/*.sh; do
        [ -e "$file" ] && basename "$file" .sh
    done
}

action=${1:-}
shift || true
services=("$@")
[ ${#services[@]} -gt 0 ] || mapfile -t services < <(all_services)

case "$action" in
start)
    mkdir -p "$TALVIX_TEST_DIR"
    : >"$TALVIX_TEST_ENV"
    started=()
    # Nothing may stay running when a start fails (set -e ends the script there): stop
    # what was started, the failed service included.
    trap 'echo "starting the services failed; stopping them" >&2
          for svc in "${started[@]}"; do "${svc//-/_}_stop" || true; done' EXIT
    for svc in "${services[@]}"; do
        # A start over a run that was never stopped would find the old process on the port.
        "${svc//-/_}_stop" >/dev/null 2>&1 || true
        echo "starting $svc"
        started+=("$svc")
        "${svc//-/_}_start"
    done
    trap - EXIT
    ;;
stop)
    for svc in "${services[@]}"; do
        "${svc//-/_}_stop" || echo "stopping $svc failed" >&2
    done
    ;;
*)
    echo "usage: $0 start|stop [service ...]" >&2
    exit 2
    ;;
esac
