# lighttpd with mod_cgi serving the CGI probe program of the tests, so the CGI reader and
# writer run under a real web server. The probe comes from the build folder, which
# scripts/test.sh fills before it starts the services.

lighttpd_start() {
    local dir=$TALVIX_TEST_DIR/lighttpd
    local port=$((TALVIX_PORT_BASE + 33))
    local build=${TALVIX_BUILD_DIR:-$TALVIX_ROOT/build/main}
    local probe=$build/tests/base/cgi/cgi_probe

    rm -rf "$dir"
    mkdir -p "$dir/www" "$dir/upload"
    if [ ! -x "$probe" ]; then
        echo "lighttpd: $probe is not built; the CGI tests will report it" >&2
        return 0
    fi
    ln -s "$probe" "$dir/www/probe.cgi"
    cat >"$dir/lighttpd.conf" <<CONF
server.document-root = "$dir/www"
server.bind = "127.0.0.1"
server.port = $port
server.modules = ("mod_cgi")
server.errorlog = "$dir/error.log"
server.upload-dirs = ("$dir/upload")
cgi.assign = (".cgi" => "")
CONF
    lighttpd -D -f "$dir/lighttpd.conf" >"$dir/stdout.log" 2>&1 &
    echo $! >"$dir/lighttpd.pid"
    wait_port "$port" || { cat "$dir/stdout.log" "$dir/error.log" >&2 2>/dev/null; return 1; }
    export_var TALVIX_CGI_URL "http://127.0.0.1:$port/probe.cgi"
}

lighttpd_stop() {
    stop_pidfile "$TALVIX_TEST_DIR/lighttpd/lighttpd.pid"
}
