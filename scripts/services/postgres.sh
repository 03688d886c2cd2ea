# PostgreSQL for the database client tests: a cluster of its own under $TALVIX_TEST_DIR,
# run as the postgres user (initdb refuses root), listening on 127.0.0.1 only, with
# password (scram) authentication for the test role.

postgres_bin() {
    find /usr/lib/postgresql -maxdepth 2 -name bin -type d | sort -V | tail -n 1
}

postgres_start() {
    local dir=$TALVIX_TEST_DIR/postgres
    local port=$((TALVIX_PORT_BASE + 32))
    local bin
    bin=$(postgres_bin)
    [ -n "$bin" ] || { echo "PostgreSQL is not installed" >&2; return 1; }
    local password
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')

    rm -rf "$dir"
    mkdir -p "$dir/data" "$dir/socket"
    chown -R postgres:postgres "$dir"
    chmod 700 "$dir"
    # Local socket connections are for setting the cluster up; the tests use TCP with the password.
    runuser -u postgres -- "$bin/initdb" -D "$dir/data" -U postgres -E UTF8 --locale=C.UTF-8 \
        --auth-local=trust --auth-host=scram-sha-256 >"$dir/initdb.log" 2>&1 \
        || { cat "$dir/initdb.log" >&2; return 1; }
    cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$dir/socket'
password_encryption = 'scram-sha-256'
fsync = off
CONF
    local ctl="runuser -u postgres -- $bin/pg_ctl -D $dir/data -l $dir/server.log -w -t 60"
    $ctl start >/dev/null || { cat "$dir/server.log" >&2; return 1; }

    runuser -u postgres -- "$bin/psql" -h "$dir/socket" -p "$port" -U postgres -d postgres \
        -v ON_ERROR_STOP=1 -q -v pw="$password" >/dev/null <<'SQL' || return 1
CREATE ROLE talvix_test LOGIN PASSWORD :'pw';
CREATE DATABASE talvix_test OWNER talvix_test;
SQL

    export_var TALVIX_PG_HOST 127.0.0.1
    export_var TALVIX_PG_PORT "$port"
    export_var TALVIX_PG_USER talvix_test
    export_var TALVIX_PG_PASSWORD "$password"
    export_var TALVIX_PG_DB talvix_test
    # The restart test appends "restart" to this command line.
    export_var TALVIX_PG_CTL "$ctl"
    wait_port "$port"
}

postgres_stop() {
    local dir=$TALVIX_TEST_DIR/postgres
    local pidfile=$dir/data/postmaster.pid
    [ -f "$pidfile" ] || return 0
    # The postmaster's own PID: a restart by the tests gives it a new one.
    local pid
    pid=$(head -n 1 "$pidfile")
    runuser -u postgres -- "$(postgres_bin)/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
}
