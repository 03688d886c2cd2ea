#!/usr/bin/env bash
# Builds the client and starts it against the stand-in server with a small sample data set
# (organisations, addresses, meters and users of several account types; see
# tests/server/sample/), in a profile of its own under build/demo, so one can log in and
# look around. Extra arguments go to the client.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh

build=${TALVIX_BUILD_DIR:-$root/build/main}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target talvix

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
trap 'kill "$standin" 2>/dev/null; wait "$standin" 2>/dev/null || true' EXIT
for wait_for in "$port" "$https_port"; do
    for _ in $(seq 100); do
        (exec 3<>"/dev/tcp/127.0.0.1/$wait_for") 2>/dev/null && break
        sleep 0.1
    done
done
export SSL_CERT_FILE=$demo/ca.pem

# The profile lives in the demo folder, so the user's own profiles stay untouched.
export XDG_DATA_HOME=$demo/data
config=$XDG_DATA_HOME/QVR/talvix2/$profile
mkdir -p "$config"
cat >"$config/talvix.cfg" <<CFG
[server]
url=http://127.0.0.1:$port/talvix/
[update]
check=false
site=https://127.0.0.1:$https_port/download/
CFG

echo "Stand-in server on http://127.0.0.1:$port/talvix/ - sample logins: root/root, admin/admin,"
echo "operator/operator, vodokanal/vodokanal, teplo/teplo"
"$build/bin/talvix" --profile="$profile" "$@"
