# The stand-in central server over HTTP and HTTPS, with a test CA made for each start.
# Hands the tests TALVIX_STANDIN_URL, TALVIX_STANDIN_HTTPS_URL (each the base path, ending
# with "/"), TALVIX_STANDIN_ROOT (the server root, for the control and echo endpoints),
# TALVIX_STANDIN_HTTPS_ROOT, TALVIX_TEST_CA, TALVIX_STANDIN_RECORD (the JSON-lines file
# of recorded requests) and TALVIX_STANDIN_DOWNLOAD_DIR (the folder served under
# <root>download/).

standin_dir() { echo "$TALVIX_TEST_DIR/standin"; }

standin_make_certs() {
    local dir=$1
    openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=Talvix Test CA" \
        -keyout "$dir/ca.key" -out "$dir/ca.pem" 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" \
        -keyout "$dir/server.key" -out "$dir/server.csr" 2>/dev/null
    printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' \
        >"$dir/server.ext"
    openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" \
        -CAcreateserial -days 30 -extfile "$dir/server.ext" -out "$dir/server.pem" 2>/dev/null
    chmod 600 "$dir/ca.key" "$dir/server.key"
}

standin_start() {
    local dir http https
    dir=$(standin_dir)
    http=$((TALVIX_PORT_BASE + 40))
    https=$((TALVIX_PORT_BASE + 41))
    mkdir -p "$dir"
    standin_make_certs "$dir"
    : >"$dir/requests.jsonl"
    mkdir -p "$dir/download"
    "$PYTHON" "$TALVIX_ROOT/tests/server/standin.py" --port "$http" --https-port "$https" \
        --cert "$dir/server.pem" --key "$dir/server.key" --record "$dir/requests.jsonl" \
        --download-dir "$dir/download" \
        >"$dir/standin.log" 2>&1 &
    echo $! >"$dir/standin.pid"
    wait_port "$http"
    wait_port "$https"
    export_var TALVIX_STANDIN_URL "http://127.0.0.1:$http/talvix/"
    export_var TALVIX_STANDIN_HTTPS_URL "https://127.0.0.1:$https/talvix/"
    export_var TALVIX_STANDIN_ROOT "http://127.0.0.1:$http/"
    export_var TALVIX_STANDIN_HTTPS_ROOT "https://127.0.0.1:$https/"
    export_var TALVIX_TEST_CA "$dir/ca.pem"
    export_var TALVIX_STANDIN_RECORD "$dir/requests.jsonl"
    export_var TALVIX_STANDIN_DOWNLOAD_DIR "$dir/download"
}

standin_stop() {
    stop_pidfile "$(standin_dir)/standin.pid"
}
