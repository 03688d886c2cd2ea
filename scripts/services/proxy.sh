# HTTP proxies (tinyproxy, one open and one asking for a user and password) and a SOCKS5
# proxy (dante) on 127.0.0.1, all in the foreground so their own PIDs are kept. Hands the
# tests TALVIX_HTTP_PROXY_PORT, TALVIX_AUTH_PROXY_PORT with TALVIX_AUTH_PROXY_USER and
# TALVIX_AUTH_PROXY_PASSWORD, TALVIX_SOCKS_PROXY_PORT and TALVIX_SOCKS_PROXY_LOG (dante's
# log of the connections it passed, which shows that a request went through it).

proxy_tinyproxy() {
    local dir=$1 name=$2 port=$3 extra=$4
    cat >"$dir/$name.conf" <<CONF
Port $port
Listen 127.0.0.1
Timeout 60
MaxClients 50
Allow 127.0.0.1
DisableViaHeader No
LogLevel Error
$extra
CONF
    tinyproxy -d -c "$dir/$name.conf" >"$dir/$name.log" 2>&1 &
    echo $! >"$dir/$name.pid"
}

proxy_dir() { echo "$TALVIX_TEST_DIR/proxy"; }

proxy_start() {
    local dir http socks auth password
    dir=$(proxy_dir)
    http=$((TALVIX_PORT_BASE + 42))
    socks=$((TALVIX_PORT_BASE + 43))
    auth=$((TALVIX_PORT_BASE + 44))
    password=$(openssl rand -hex 8)
    mkdir -p "$dir"
    proxy_tinyproxy "$dir" tinyproxy "$http" ""
    proxy_tinyproxy "$dir" authproxy "$auth" "BasicAuth talvix $password"
    chmod 600 "$dir/authproxy.conf"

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
    wait_port "$auth"
    wait_port "$socks"
    export_var TALVIX_HTTP_PROXY_PORT "$http"
    export_var TALVIX_AUTH_PROXY_PORT "$auth"
    export_var TALVIX_AUTH_PROXY_USER talvix
    export_var TALVIX_AUTH_PROXY_PASSWORD "$password"
    export_var TALVIX_SOCKS_PROXY_PORT "$socks"
    export_var TALVIX_SOCKS_PROXY_LOG "$dir/danted.log"
}

proxy_stop() {
    local dir
    dir=$(proxy_dir)
    stop_pidfile "$dir/tinyproxy.pid"
    stop_pidfile "$dir/authproxy.pid"
    stop_pidfile "$dir/danted.pid"
}
