#!/usr/bin/env bash
# Builds the fuzz targets with clang and the sanitizers, then runs each on its seed corpus.
#   scripts/fuzz.sh smoke           each target briefly (the test suite's run)
#   scripts/fuzz.sh run NAME SECS   one target for SECS seconds, growing its corpus in build/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${TALVIX_FUZZ_BUILD_DIR:-$root/build/fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALVIX_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
targets="$build/fuzz-targets.txt"
[ -s "$targets" ] || { echo "no fuzz targets"; exit 0; }

mode=${1:-smoke}
case "$mode" in
smoke)
    status=0
    while read -r name corpus; do
        echo "fuzz $name"
        # New inputs go to a scratch folder first, so the seed corpus in the tree stays as it is.
        work=$(mktemp -d)
        if ! "$build/fuzz/$name" -runs=20000 -max_total_time=20 "$work" "$corpus" >"$build/$name.log" 2>&1; then
            tail -n 40 "$build/$name.log"
            status=1
        fi
        rm -rf "$work"
    done <"$targets"
    exit $status
    ;;
run)
    name=$2
    secs=$3
    corpus=$(awk -v n="$name" '$1 == n { print $2 }' "$targets")
    work="$build/corpus-$name"
    mkdir -p "$work"
    exec "$build/fuzz/$name" -max_total_time="$secs" -print_final_stats=1 "$work" "$corpus"
    ;;
esac
