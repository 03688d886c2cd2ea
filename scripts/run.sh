#!/usr/bin/env bash
# The demo: the programs against the stand-in server with a small sample data set
# (organisations, addresses, meters, readings and users of several account types; see
# tests/server/sample/) and the utility database of the readings upload (the test services'
# MariaDB with scripts/demo/utility*.sql), in a profile of its own under build/demo, so one
# can log in and look around without touching one's own profiles.
#
#   scripts/run.sh [client arguments...]   the client (needs a display)
#   scripts/run.sh cron                    the scheduler, once, on the demo profile's task
#                                          file (scripts/demo/talvix.tsk); prints where its
#                                          files went
#
# Runs side by side (the scheduler beside the client, say) share the stand-in server and the
# database: a later run uses those of the demo, and the last run to end stops them. A start
# writes only the keys of the profile's settings the demo needs; the user's own stay.
# The build is configured only when it has not been yet and rebuilds only what changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

mode=client
if [ "${1:-}" = cron ]; then
    mode=cron
    shift
fi
if [ "$mode" = client ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display to show the client on: run it under a virtual one, e.g. xvfb-run -a scripts/run.sh" >&2
    exit 1
fi

scripts/install-deps.sh

build=${TALVIX_BUILD_DIR:-$root/build/main}
if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j "${TALVIX_JOBS:-$(nproc)}" --target talvix_programs protectsecret setsettings

demo=${TALVIX_DEMO_DIR:-$root/build/demo}
port=$(( ${TALVIX_PORT_BASE:-18000} + 50 ))
https_port=$(( port + 1 ))
profile=demo
# The report sheets are listed only on the maker's server: the stand-in serves the demo's
# data under the server's name, so the demo's address holds it.
server_host=$(sed -n 's/^TALVIX_SERVER_HOST:[^=]*=//p' "$build/CMakeCache.txt")
base_path=/$server_host/
server_url=http://127.0.0.1:$port$base_path
mkdir -p "$demo/runs"

# Each run is a file runs/<PID>; the set-up and the end of a run hold the demo folder's
# lock (descriptor 9), which what is started closes (9>&-), so a process left behind never
# keeps it.
source scripts/services/standin.sh
# The utility database: the test services' MariaDB (on its base + 34), in a folder of the
# demo's own and on the demo's base + 52, clear of the stand-in's ports and of the test
# services' own.
utility_env() { TALVIX_TEST_DIR=$demo/services TALVIX_PORT_BASE=$(( port + 2 - 34 )) "$@"; }
answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
# A recorded PID counts only while it is still the process it was (PIDs are reused).
runs_as() { [ -r "/proc/$1/cmdline" ] && tr '\0' ' ' <"/proc/$1/cmdline" | grep -q -- "$2"; }
live_runs() {
    local entry
    for entry in "$demo/runs"/*; do
        [ -e "$entry" ] || continue
        if runs_as "${entry##*/}" run.sh; then echo "${entry##*/}"; else rm -f "$entry"; fi
    done
}
stop_services() {
    utility_env scripts/test-services.sh stop mariadb >/dev/null 2>&1 || true
    local pid
    pid=$(cat "$demo/standin.pid" 2>/dev/null || true)
    if [ -n "$pid" ] && runs_as "$pid" standin.py; then
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do runs_as "$pid" standin.py || break; sleep 0.1; done
    fi
    rm -f "$demo/standin.pid" "$demo/services.port" "$demo/utility.ok"
}
start_services() {
    # The download site of "Check for updates..." is the sample site, over HTTPS with a CA
    # of the demo's own, which the client trusts through SSL_CERT_FILE.
    standin_make_certs "$demo"
    /usr/bin/python3 tests/server/standin.py --port "$port" --base-path "$base_path" \
        --fixtures "$root/tests/server/sample" \
        --https-port "$https_port" --cert "$demo/server.pem" --key "$demo/server.key" \
        --download-dir "$root/tests/server/sample/site" \
        --record "$demo/requests.jsonl" >"$demo/standin.log" 2>&1 9>&- &
    echo $! >"$demo/standin.pid"
    echo "$port" >"$demo/services.port"
    for wait_for in "$port" "$https_port"; do
        for _ in $(seq 100); do answers "$wait_for" && break; sleep 0.1; done
    done
    if utility_env scripts/test-services.sh start mariadb >"$demo/mariadb.log" 2>&1 9>&-; then
        source "$demo/services/env.sh"
        if cat scripts/demo/utility.sql scripts/demo/utility-sample.sql \
            | MYSQL_PWD=$TALVIX_MARIADB_PASSWORD mariadb --no-defaults --host="$TALVIX_MARIADB_HOST" \
                --port="$TALVIX_MARIADB_PORT" --user="$TALVIX_MARIADB_USER" --default-character-set=utf8mb4 \
                "$TALVIX_MARIADB_DB" >>"$demo/mariadb.log" 2>&1; then
            touch "$demo/utility.ok"
        fi
    fi
}
leave_demo() {
    set +e
    flock 9
    rm -f "$demo/runs/$$"
    [ -n "$(live_runs)" ] || stop_services
}

exec 9>"$demo/run.lock"
flock 9
trap leave_demo EXIT
running=$(cat "$demo/services.port" 2>/dev/null || true)
if [ -n "$(live_runs)" ] && [ -n "$running" ] && [ "$running" != "$port" ]; then
    echo "The demo in $demo runs on port $running: start this run with TALVIX_PORT_BASE=$(( running - 50 ))" >&2
    exit 1
fi
if [ -z "$(live_runs)" ] || ! answers "$port"; then
    # What a run that was killed left behind goes first.
    stop_services
    start_services
fi
touch "$demo/runs/$$"
export SSL_CERT_FILE=$demo/ca.pem
utility=false
if [ -f "$demo/utility.ok" ]; then
    source "$demo/services/env.sh"
    utility=true
fi
$utility || echo "The utility database did not start (see $demo/mariadb.log): the readings upload has none" >&2

# The profile lives in the demo folder, so the user's own profiles stay untouched. Only the
# keys the demo needs are written: the user's own settings (the skin, say) stay.
export XDG_DATA_HOME=$demo/data
profile_root=$XDG_DATA_HOME/QVR/talvix2
config=$profile_root/$profile
mkdir -p "$config"
settings() { "$build/buildtools/setsettings" "$@"; }
# The addresses of the demo's services, at every start.
settings "$config/talvix.cfg" \
    server/url "$server_url" \
    update/site "https://127.0.0.1:$https_port/download/" \
    plug_addressedit/suggestUrl "https://127.0.0.1:$https_port${base_path}service/address_suggest"
# The address editor's suggestions come from the stand-in's sample service, which takes any
# key; a key of the real service's form, kept in clear as an older profile might. These and
# the demo's other choices are written once: the user may change them.
suggest_key=5a1e7d0c3b9f4e2a8d6c1b0e9f7a3c5d2e4b6a80
settings --keep "$config/talvix.cfg" \
    update/check false \
    cron/log true \
    plug_alerts/enable true \
    plug_hidden/accessCode 2021 \
    plug_addressedit/suggestKey "$suggest_key"
# The readings upload's database over TLS, its password stored protected as the module
# keeps it; the CA goes in as the settings dialog stores it, the PEM text itself.
if $utility; then
    password=$(printf '%s\n' "$TALVIX_MARIADB_PASSWORD" | "$build/buildtools/protectsecret" "$profile_root")
    settings "$config/talvix.cfg" \
        nerivo/dbhost "$TALVIX_MARIADB_HOST" \
        nerivo/dbport "$TALVIX_MARIADB_PORT" \
        nerivo/dbuser "$TALVIX_MARIADB_USER" \
        nerivo/dbbase "$TALVIX_MARIADB_DB" \
        nerivo/dbpassword "$password" \
        nerivo/dbssl true \
        nerivo/dbcert "$(cat "$TALVIX_MARIADB_CA")"$'\n'
fi
# The task file is the user's to edit once it is there.
if [ ! -f "$config/talvix.tsk" ]; then
    install -m 600 scripts/demo/talvix.tsk "$config/talvix.tsk"
fi
# The report template "Вода за месяц", made with the template editor of the reports module;
# a newer sample replaces a copy the user has not saved since.
if [ ! -f "$config/data/water_month.jrt" ] || [ scripts/demo/water_month.jrt -nt "$config/data/water_month.jrt" ]; then
    install -D -m 644 scripts/demo/water_month.jrt "$config/data/water_month.jrt"
fi
# A saved query of the SQL console.
if [ ! -f "$config/data/companies.sql" ]; then
    install -D -m 644 scripts/demo/companies.sql "$config/data/companies.sql"
fi

flock -u 9

if [ "$mode" = cron ]; then
    stamp=$(mktemp "$demo/.cron-start.XXXXXX")
    status=0
    "$build/bin/talvixcron" "$@" 9>&- || status=$?
    echo "Scheduler finished (exit code $status). Files written:"
    # The listing never changes the status printed above.
    find "$config/data" -type f -newer "$stamp" -printf '  %p\n' | sort || true
    echo "Task file: $config/talvix.tsk"
    echo "Log: $profile_root/temp/cron.log (this run's own log under $config/log/cron/)"
    rm -f "$stamp"
    exit "$status"
fi

echo "Stand-in server on $server_url - sample logins: root/root, admin/admin,"
echo "operator/operator, vodokanal/vodokanal, teplo/teplo"
"$build/bin/talvix" --profile="$profile" "$@" 9>&-
