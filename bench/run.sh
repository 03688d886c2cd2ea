#!/bin/bash
# Builds the benchmark programs named in bench/run.list, runs each in turn and prints one
# table of their figures: figure, project, anchor, ratio, goal and whether it is met.
# Each program prints its figures as RESULT lines (bench/README.md); everything else it
# prints goes to the log. Exits non-zero when a goal is not met or a program fails.
#
#   bench/run.sh [PROGRAM ...]     only the named programs of the list
#
# TALVIX_BENCH_BUILD_DIR: the build folder (default build/bench, configured Release when
# it has no build.ninja yet); TALVIX_BUILD_JOBS: parallel build jobs (default 4).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALVIX_BENCH_BUILD_DIR:-$root/build/bench}
jobs=${TALVIX_BUILD_JOBS:-4}
list=$root/bench/run.list
log=$build/bench-run.log

mapfile -t entries < <(grep -v -e '^[[:space:]]*#' -e '^[[:space:]]*$' "$list")
if [ $# -gt 0 ]; then
    chosen=()
    for entry in "${entries[@]}"; do
        for wanted in "$@"; do
            [ "${entry%% *}" = "$wanted" ] && chosen+=("$entry")
        done
    done
    entries=("${chosen[@]}")
fi
if [ ${#entries[@]} -eq 0 ]; then
    echo "no such program in $list: $*" >&2
    exit 2
fi
programs=()
for entry in "${entries[@]}"; do
    programs+=("${entry%% *}")
done

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j "$jobs" --target "${programs[@]}" >/dev/null

echo "machine: $(nproc) cores, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
: >"$log"
results=$(mktemp)
table=$(mktemp)
summary=$(mktemp)
trap 'rm -f "$results" "$results.out" "$table" "$summary"' EXIT
failed=0
export QT_QPA_PLATFORM=offscreen
for entry in "${entries[@]}"; do
    read -r -a command <<<"$entry"
    echo "running ${command[*]}" >&2
    echo "== ${command[*]}" >>"$log"
    if ! (cd "$build/bench" && "./${command[0]}" "${command[@]:1}") >"$results.out" 2>>"$log"; then
        echo "${command[0]} failed (see $log)" >&2
        failed=1
    fi
    cat "$results.out" >>"$log"
    grep -e '^RESULT	' -e '^NOTE	' "$results.out" >>"$results" || true
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo

# Values are a number and a unit; ratios compare like units, absolute goals convert
# seconds and byte sizes. The table goes out tab-separated, then lined up.
status=0
awk -F'\t' -v failed="$failed" -v summary="$summary" '
function number(text) { return text + 0 }
function unit(text) { sub(/^[^ ]* */, "", text); return text }
function scale(u) {
    if (u == "ns") return 1e-9; if (u == "us" || u == "µs") return 1e-6; if (u == "ms") return 1e-3
    if (u == "s") return 1; if (u == "min") return 60
    if (u == "B") return 1; if (u == "KB") return 1e3; if (u == "MB") return 1e6; if (u == "GB") return 1e9
    if (u == "KiB") return 1024; if (u == "MiB") return 1048576; if (u == "GiB") return 1073741824
    if (u == "K/s") return 1e3; if (u == "M/s") return 1e6; if (u == "G/s") return 1e9
    return 0
}
function family(u) {
    if (u ~ /^(ns|us|µs|ms|s|min)$/) return "time"
    if (u ~ /^(B|KB|MB|GB|KiB|MiB|GiB)$/) return "size"
    if (u ~ /^[KMG]\/s$/) return "rate"
    return u
}
# The value of text in the unit of reference, or "" when the two do not compare.
function convert(text, reference) {
    if (unit(text) == unit(reference)) return number(text)
    if (family(unit(text)) != family(unit(reference)) || !scale(unit(text)) || !scale(unit(reference))) return ""
    return number(text) * scale(unit(text)) / scale(unit(reference))
}
function holds(value, op, bound) { return op == "<=" ? value <= bound : value >= bound }
function measured(text) { return text ~ /^[0-9.]+/ }
BEGIN { print "figure\tproject\tanchor\tratio\tgoal\tmet" }
$1 == "NOTE" { print "note: " $2 > summary; next }
$1 == "RESULT" {
    project = $3; anchor = $4; goal = $5
    ratio = "-"; met = "-"
    if (anchor != "-" && measured(project) && measured(anchor)) {
        a = convert(anchor, project)
        if (a != "" && a > 0) ratio = sprintf(number(project) / a >= 0.01 ? "%.2f×" : "%.1e×", number(project) / a)
    }
    if (goal != "-" && goal != "") {
        g = goal; gsub(/≤/, "<=", g); gsub(/≥/, ">=", g)
        op = substr(g, 1, 2); g = substr(g, 3); sub(/^ */, "", g)
        met = "NO"
        if (anchor != "-") {
            sub(/(×|x)$/, "", g)
            if (ratio != "-" && holds(number(ratio), op, number(g))) met = "yes"
        } else if (measured(project)) {
            v = convert(project, g)
            if (v != "" && holds(v, op, number(g))) met = "yes"
        }
        if (met == "NO") missed++
    }
    print $2 "\t" project "\t" anchor "\t" ratio "\t" goal "\t" met
}
END {
    if (missed || failed) {
        printf "%d goal(s) not met%s\n", missed, failed ? ", a program failed" : "" > summary
        exit 1
    }
    print "every goal met" > summary
}
' "$results" >"$table" || status=1
if command -v column >/dev/null; then
    column -t -s $'\t' "$table"
else
    cat "$table"
fi
cat "$summary"
exit "$status"
