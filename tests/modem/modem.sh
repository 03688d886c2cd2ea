#!/usr/bin/env bash
# Starts or stops a pseudo-terminal pair with the modem simulator on its far end.
#   tests/modem/modem.sh start DIR [SCRIPT]   driver side DIR/tty.driver, control DIR/control.sock
#   tests/modem/modem.sh stop DIR
# Received bytes and events are also appended to DIR/record.jsonl.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
action=${1:?start or stop}
dir=$(mkdir -p "${2:?folder}" && cd "$2" && pwd)
python=/usr/bin/python3

# Alive and not merely waiting to be reaped by whoever adopted it.
running() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    [[ "$state" != Z* ]]
}

stop_pid() {
    local file=$1
    [ -f "$file" ] || return 0
    local pid
    pid=$(cat "$file")
    if kill "$pid" 2>/dev/null; then
        for _ in $(seq 50); do
            running "$pid" || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$file"
}

wait_for() {
    for _ in $(seq 100); do
        [ -e "$1" ] && return 0
        sleep 0.05
    done
    echo "modem: $1 did not appear" >&2
    return 1
}

case "$action" in
start)
    # A pair left over from a run that crashed is stopped first.
    stop_pid "$dir/sim.pid"
    stop_pid "$dir/socat.pid"
    rm -f "$dir/tty.driver" "$dir/tty.modem" "$dir/control.sock"
    socat pty,raw,echo=0,link="$dir/tty.driver" pty,raw,echo=0,link="$dir/tty.modem" \
        2>"$dir/socat.log" &
    echo $! >"$dir/socat.pid"
    wait_for "$dir/tty.driver"
    wait_for "$dir/tty.modem"
    script=()
    [ -n "${3:-}" ] && script=(--script "$3")
    "$python" "$here/modem_sim.py" --tty "$dir/tty.modem" --control "$dir/control.sock" \
        --record "$dir/record.jsonl" "${script[@]}" 2>"$dir/sim.log" &
    echo $! >"$dir/sim.pid"
    wait_for "$dir/control.sock"
    ;;
stop)
    stop_pid "$dir/sim.pid"
    stop_pid "$dir/socat.pid"
    rm -f "$dir/tty.driver" "$dir/tty.modem" "$dir/control.sock"
    ;;
*)
    echo "usage: $0 start|stop DIR [SCRIPT]" >&2
    exit 2
    ;;
esac
