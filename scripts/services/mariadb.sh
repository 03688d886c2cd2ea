# MariaDB for the utility database upload tests: a server of its own, run as root with
# --no-defaults (no system option file is read), listening on 127.0.0.1 only, with TLS from
# a server certificate signed by a test CA made for each start. The test user has a random
# password and may create databases named "talvix_test" and "talvix_test_*", so each test
# program works in a database of its own. The data folder lies under /tmp (a socket path
# must stay short); its path is kept in $TALVIX_TEST_DIR/mariadb.dir. The certificates come
# from standin_make_certs (standin.sh, sourced with every service file).

mariadb_dir_file() { echo "$TALVIX_TEST_DIR/mariadb.dir"; }

# Runs SQL from standard input as the server's root over its socket.
mariadb_root_sql() {
    local dir=$1
    mariadb --no-defaults --socket="$dir/mariadb.sock" -u root --batch
}

mariadb_wait_ready() {
    local dir=$1 pid=$2
    for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || { echo "MariaDB exited while starting" >&2; return 1; }
        if mariadb-admin --no-defaults --socket="$dir/mariadb.sock" -u root ping >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.1
    done
    echo "MariaDB did not answer" >&2
    return 1
}

mariadb_start() {
    command -v mariadbd >/dev/null || [ -x /usr/sbin/mariadbd ] \
        || { echo "MariaDB is not installed" >&2; return 1; }
    local port=$((TALVIX_PORT_BASE + 34))
    local dir password
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
    dir=$(mktemp -d /tmp/talvix-maria.XXXXXX)
    echo "$dir" >"$(mariadb_dir_file)"
    chmod 700 "$dir"
    # A failed start must not leave a server behind.
    if ! mariadb_start_in "$dir" "$port" "$password"; then
        [ -f "$dir/mariadb.log" ] && tail -n 20 "$dir/mariadb.log" >&2
        mariadb_stop
        return 1
    fi
}

mariadb_start_in() {
    local dir=$1 port=$2 password=$3
    # A CA of its own, made the way the stand-in server's is.
    standin_make_certs "$dir"
    mariadb-install-db --no-defaults --user=root --datadir="$dir/data" \
        --auth-root-authentication-method=socket --skip-test-db >"$dir/install.log" 2>&1 \
        || { cat "$dir/install.log" >&2; return 1; }
    /usr/sbin/mariadbd --no-defaults --user=root --datadir="$dir/data" \
        --socket="$dir/mariadb.sock" --pid-file="$dir/mariadb.pid" \
        --bind-address=127.0.0.1 --port="$port" --skip-name-resolve \
        --log-error="$dir/mariadb.log" \
        --ssl-ca="$dir/ca.pem" --ssl-cert="$dir/server.pem" --ssl-key="$dir/server.key" \
        --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
        --innodb-buffer-pool-size=32M --innodb-log-file-size=16M \
        --innodb-flush-log-at-trx-commit=0 --max-connections=200 \
        >/dev/null 2>&1 &
    # mariadbd's own PID: it does not fork.
    echo $! >"$dir/mariadbd.pid"
    mariadb_wait_ready "$dir" "$!" || return 1

    mariadb_root_sql "$dir" <<SQL || return 1
CREATE USER 'talvix_test'@'%' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON \`talvix\\_test\`.* TO 'talvix_test'@'%';
GRANT ALL PRIVILEGES ON \`talvix\\_test\\_%\`.* TO 'talvix_test'@'%';
CREATE DATABASE talvix_test CHARACTER SET utf8mb4;
SQL
    wait_port "$port" || return 1

    export_var TALVIX_MARIADB_HOST 127.0.0.1
    export_var TALVIX_MARIADB_PORT "$port"
    export_var TALVIX_MARIADB_USER talvix_test
    export_var TALVIX_MARIADB_PASSWORD "$password"
    export_var TALVIX_MARIADB_DB talvix_test
    export_var TALVIX_MARIADB_CA "$dir/ca.pem"
}

mariadb_stop() {
    local dirfile dir
    dirfile=$(mariadb_dir_file)
    [ -f "$dirfile" ] || return 0
    dir=$(cat "$dirfile")
    stop_pidfile "$dir/mariadbd.pid"
    rm -f "$dirfile"
    rm -rf "$dir"
}
