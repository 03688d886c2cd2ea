# An HTTP proxy (tinyproxy) and a SOCKS5 proxy (dante) on 127.0.0.1, both in the
# foreground so their own PIDs are kept. Hands the tests TALVIX_HTTP_PROXY_PORT,
# TALVIX_SOCKS_PROXY_PORT and TALVIX_SOCKS_PROXY_LOG (dante's log of the connections it
# passed, which shows that a request went through it).

proxy_dir() { echo "$TALVIX_TEST_DIR/proxy"; }

proxy_start() {
    local dir http socks
    dir=$(proxy_dir)
    http=$((TALVIX_PORT_BASE + 42))
    socks=$((TALVIX_PORT_BASE + 43))
    mkdir -p "$dir"
    cat >"$dir/tinyproxy.conf" <<CONF
Port $http
Listen 127.0.0.1
Timeout 60
MaxClients 50
Allow 127.0.0.1
DisableViaHeader No
LogLevel Error
CONF
    tinyproxy -d -c "$dir/tinyproxy.conf" >"$dir/tinyproxy.log" 2>&1 &
    echo $! >"$dir/tinyproxy.pid"

    : >"$dir/danted.log"
    cat >"$dir/danted.conf" <<CONF
logoutput: $dir/danted.log
internal: 127.0.0.1 port = $socks
external: 127.0.0.1
socksmethod: none
clientmethod: none
user.privileged: root
user.unprivileged: nobody
client pass { from: 127.0.0.1/32 to: 0.0.0.0/0 log: connect disconnect }
socks pass { from: 127.0.0.1/32 to: 127.0.0.1/32 log: connect disconnect }
CONF
    danted -f "$dir/danted.conf" -p "$dir/danted.run.pid" >"$dir/danted.out" 2>&1 &
    echo $! >"$dir/danted.pid"

    wait_port "$http"
    wait_port "$socks"
    export_var TALVIX_HTTP_PROXY_PORT "$http"
    export_var TALVIX_SOCKS_PROXY_PORT "$socks"
    export_var TALVIX_SOCKS_PROXY_LOG "$dir/danted.log"
}

proxy_stop() {
    local dir
    dir=$(proxy_dir)
    stop_pidfile "$dir/tinyproxy.pid"
    stop_pidfile "$dir/danted.pid"
}
