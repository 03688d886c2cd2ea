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
cmake --build "$build" -j "${TALVIX_JOBS:-$(nproc)}" --target talvix_programs protectsecret

demo=${TALVIX_DEMO_DIR:-$root/build/demo}
port=$(( ${TALVIX_PORT_BASE:-18000} + 50 ))
https_port=$(( port + 1 ))
profile=demo
mkdir -p "$demo"

# The download site of "Check for updates..." is the sample site, over HTTPS with a CA of
# the demo's own, which the client trusts through SSL_CERT_FILE.
source scripts/services/standin.sh
standin_make_certs "$demo"
/usr/bin/python3 tests/server/standin.py --port "$port" --fixtures "$root/tests/server/sample" \
    --https-port "$https_port" --cert "$demo/server.pem" --key "$demo/server.key" \
    --download-dir "$root/tests/server/sample/site" \
    --record "$demo/requests.jsonl" >"$demo/standin.log" 2>&1 &
standin=$!
# The utility database: the test services' MariaDB (on its base + 34), in a folder of the
# demo's own and on the demo's base + 52, clear of the stand-in's ports and of the test
# services' own.
utility_env() { TALVIX_TEST_DIR=$demo/services TALVIX_PORT_BASE=$(( port + 2 - 34 )) "$@"; }
stop_demo() {
    utility_env scripts/test-services.sh stop mariadb >/dev/null 2>&1 || true
    kill "$standin" 2>/dev/null
    wait "$standin" 2>/dev/null || true
}
trap stop_demo EXIT
for wait_for in "$port" "$https_port"; do
    for _ in $(seq 100); do
        (exec 3<>"/dev/tcp/127.0.0.1/$wait_for") 2>/dev/null && break
        sleep 0.1
    done
done
export SSL_CERT_FILE=$demo/ca.pem

utility=false
# A server a killed earlier run left behind goes first.
utility_env scripts/test-services.sh stop mariadb >/dev/null 2>&1 || true
if utility_env scripts/test-services.sh start mariadb >"$demo/mariadb.log" 2>&1; then
    source "$demo/services/env.sh"
    if cat scripts/demo/utility.sql scripts/demo/utility-sample.sql \
        | MYSQL_PWD=$TALVIX_MARIADB_PASSWORD mariadb --no-defaults --host="$TALVIX_MARIADB_HOST" \
            --port="$TALVIX_MARIADB_PORT" --user="$TALVIX_MARIADB_USER" --default-character-set=utf8mb4 \
            "$TALVIX_MARIADB_DB" >>"$demo/mariadb.log" 2>&1; then
        utility=true
    fi
fi
$utility || echo "The utility database did not start (see $demo/mariadb.log): the readings upload has none" >&2

# The profile lives in the demo folder, so the user's own profiles stay untouched.
export XDG_DATA_HOME=$demo/data
profile_root=$XDG_DATA_HOME/QVR/talvix2
config=$profile_root/$profile
mkdir -p "$config"
# The address editor's suggestions come from the stand-in's sample service, which takes any
# key; a key of the real service's form, kept in clear as an older profile might.
suggest_key=5a1e7d0c3b9f4e2a8d6c1b0e9f7a3c5d2e4b6a80
cat >"$config/talvix.cfg" <<CFG
[server]
url=http://127.0.0.1:$port/talvix/
[update]
check=false
site=https://127.0.0.1:$https_port/download/
[cron]
log=true
[plug_alerts]
enable=true
[plug_hidden]
accessCode=2021
[plug_addressedit]
suggestUrl=https://127.0.0.1:$https_port/talvix/service/address_suggest
suggestKey=$suggest_key
CFG
# The readings upload's database over TLS, its password stored protected as the module
# keeps it; the CA goes in as the settings dialog stores it, the PEM text itself.
if $utility; then
    password=$(printf '%s\n' "$TALVIX_MARIADB_PASSWORD" | "$build/buildtools/protectsecret" "$profile_root")
    ca=$(awk '{ printf "%s\\n", $0 }' "$TALVIX_MARIADB_CA")
    cat >>"$config/talvix.cfg" <<CFG
[nerivo]
dbhost=$TALVIX_MARIADB_HOST
dbport=$TALVIX_MARIADB_PORT
dbuser=$TALVIX_MARIADB_USER
dbbase=$TALVIX_MARIADB_DB
dbpassword=$password
dbssl=true
dbcert="$ca"
CFG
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

if [ "$mode" = cron ]; then
    stamp=$demo/.cron-start
    touch "$stamp"
    status=0
    "$build/bin/talvixcron" "$@" || status=$?
    echo "Scheduler finished (exit code $status). Files written:"
    find "$config/data" -type f -newer "$stamp" -printf '  %p\n' | sort
    echo "Task file: $config/talvix.tsk"
    echo "Log: $profile_root/temp/cron.log (this run's own log under $config/log/cron/)"
    rm -f "$stamp"
    exit "$status"
fi

echo "Stand-in server on http://127.0.0.1:$port/talvix/ - sample logins: root/root, admin/admin,"
echo "operator/operator, vodokanal/vodokanal, teplo/teplo"
"$build/bin/talvix" --profile="$profile" "$@"
