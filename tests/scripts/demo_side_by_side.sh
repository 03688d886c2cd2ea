#!/usr/bin/env bash
# A demo client started with scripts/run.sh, then `scripts/run.sh cron` beside it: the
# scheduler run uses the demo's stand-in server and utility database and leaves them running
# with their certificates, exits with the status it prints, and the profile keeps the user's
# own settings. The demo's address names the maker's server, so the report sheets are listed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/talvix-demo-test.XXXXXX")
# Ten ports above the test services' base: clear of them (base + 32 to 44) and of a demo
# someone runs at that base (base + 50 to 52).
export TALVIX_PORT_BASE=$(( ${TALVIX_PORT_BASE:-18000} + 10 ))
export TALVIX_DEMO_DIR=$work/demo
export QT_QPA_PLATFORM=offscreen
build=${TALVIX_BUILD_DIR:-$root/build/main}
port=$(( TALVIX_PORT_BASE + 50 ))
config=$TALVIX_DEMO_DIR/data/QVR/talvix2/demo/talvix.cfg
demo_pid=

finish() {
    # The demo in a session of its own: the client, the stand-in and the database go with it.
    if [ -n "$demo_pid" ]; then
        kill -TERM -- "-$demo_pid" 2>/dev/null || true
        for _ in $(seq 100); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.1; done
    fi
    rm -rf "$work"
}
trap finish EXIT
fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log; do echo "--- $log" >&2; tail -n 30 "$log" >&2; done
    exit 1
}
# A GET that succeeds only with an answer of status 200, over HTTPS trusting the given CA.
fetch() {
    /usr/bin/python3 - "$@" <<'PY'
import ssl, sys, urllib.request
context = ssl.create_default_context(cafile=sys.argv[2]) if len(sys.argv) > 2 else None
urllib.request.urlopen(sys.argv[1], context=context, timeout=10).read()
PY
}
setting() { sed -n "/^\[$1\]/,/^\[/s/^$2=//p" "$config"; }
services_answer() {
    local url
    url=$(setting server url)
    fetch "${url}client.cgi" 2>/dev/null || fail "the demo's stand-in server does not answer ($1)"
    fetch "https://127.0.0.1:$(( port + 1 ))${url#http://127.0.0.1:"$port"}client.cgi" "$TALVIX_DEMO_DIR/ca.pem" \
        2>/dev/null || fail "the demo's stand-in server does not answer over HTTPS with the demo's CA ($1)"
    # shellcheck source=/dev/null
    source "$TALVIX_DEMO_DIR/services/env.sh"
    MYSQL_PWD=$TALVIX_MARIADB_PASSWORD mariadb --no-defaults --host="$TALVIX_MARIADB_HOST" \
        --port="$TALVIX_MARIADB_PORT" --user="$TALVIX_MARIADB_USER" --ssl --ssl-ca="$TALVIX_MARIADB_CA" \
        --batch --skip-column-names -e 'SELECT 1' "$TALVIX_MARIADB_DB" >/dev/null \
        || fail "the demo's utility database does not answer ($1)"
}

setsid "$root/scripts/run.sh" >"$work/demo.log" 2>&1 &
demo_pid=$!
for _ in $(seq 600); do
    grep -q '^Stand-in server on' "$work/demo.log" && break
    kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended while starting"
    sleep 0.5
done
grep -q '^Stand-in server on' "$work/demo.log" || fail "the demo did not start"
services_answer "demo started"
host=$(sed -n 's/^TALVIX_SERVER_HOST:[^=]*=//p' "$build/CMakeCache.txt")
case "$(setting server url)" in
*"$host"*) ;;
*) fail "the demo's server address $(setting server url) does not name $host" ;;
esac

# The user's own choices, as the settings dialog keeps them.
"$build/buildtools/setsettings" "$config" view/skin dark plug_alerts/enable false
ca=$(sha256sum <"$TALVIX_DEMO_DIR/ca.pem")

status=0
"$root/scripts/run.sh" cron >"$work/cron.log" 2>&1 || status=$?
grep -q "^Scheduler finished (exit code $status)" "$work/cron.log" \
    || fail "the scheduler run exited with $status, not with the status it printed"
[ "$status" -eq 0 ] || fail "the scheduler run failed beside the demo"
grep -q 'readings_.*\.xlsx' "$work/cron.log" || fail "the scheduler run wrote no workbook"

kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended with the scheduler run"
[ "$(sha256sum <"$TALVIX_DEMO_DIR/ca.pem")" = "$ca" ] || fail "the scheduler run made new certificates"
services_answer "after the scheduler run"
[ "$(setting view skin)" = dark ] || fail "the skin chosen was not kept"
[ "$(setting plug_alerts enable)" = false ] || fail "the alarm setting chosen was not kept"
echo "PASS"
