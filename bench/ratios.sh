#!/usr/bin/env bash
# Runs every benchmark program named in bench/ratios.txt once and prints
# each goal's ratio (benchmark time over its floor's, from the same run)
# beside the goal. A goal whose floor is "-" is a figure of its own: the
# benchmark is named "<benchmark>:<counter>" and the counter's value is
# compared with the goal. Exits non-zero when a value is over its goal or
# missing.
#
#   bench/ratios.sh [build-dir]      (default: build)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-"$here/../build"}
table="$here/ratios.txt"
out=$(mktemp -d)
pgstate="$out/pgserver.state"
cleanup() {
    [[ -f $pgstate ]] && "$here/../scripts/pgtestserver.sh" stop "$pgstate" >/dev/null 2>&1 || true
    rm -rf "$out"
}
trap cleanup EXIT

# The server benchmarks run against a throwaway PostgreSQL server of their
# own, when the machine has PostgreSQL; without it their lines say so.
server_ok=0
if [[ -z ${KS_BENCH_PGSERVER:-} ]] && "$here/../scripts/pgtestserver.sh" start "$pgstate" >/dev/null 2>&1; then
    read -r pgdir pgport <"$pgstate"
    export KS_BENCH_PGSERVER="host=$pgdir port=$pgport user=kitchen dbname=postgres"
fi
[[ -n ${KS_BENCH_PGSERVER:-} ]] && server_ok=1

# Real time of each benchmark in nanoseconds, one "name time" line each,
# and each of its counters as a "name:counter value" line, from Google
# Benchmark's JSON (one key per line).
times_of() {
    awk '
        /"name":/      { n = $0; sub(/^[^:]*: *"/, "", n); sub(/",? *$/, "", n) }
        /^ *"[A-Za-z_]+": *-?[0-9.e+-]+,? *$/ {
            k = $0; sub(/^ *"/, "", k); sub(/".*$/, "", k)
            v = $0; sub(/^[^:]*: */, "", v); sub(/,? *$/, "", v)
            if (k !~ /^(family_index|per_family_instance_index|repetitions|repetition_index|threads|iterations|real_time|cpu_time)$/)
                printf "%s:%s %s\n", n, k, v
        }
        /"real_time":/ { t = $0; sub(/^[^:]*: */, "", t); sub(/,? *$/, "", t) }
        /"time_unit":/ {
            u = $0; sub(/^[^:]*: *"/, "", u); sub(/",? *$/, "", u)
            f = (u == "s") ? 1e9 : (u == "ms") ? 1e6 : (u == "us") ? 1e3 : 1
            printf "%s %.6g\n", n, t * f
        }' "$1"
}

programs=$(grep -v '^\s*#' "$table" | awk 'NF { print $1 }' | sort -u)
for p in $programs; do
    exe="$build/bench/$p"
    if [[ ! -x $exe ]]; then
        echo "missing benchmark program: $exe" >&2
        continue
    fi
    echo "running $p ..." >&2
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$exe" --benchmark_format=json \
        --benchmark_out="$out/$p.json" --benchmark_out_format=json >/dev/null 2>"$out/$p.log" || true
    [[ -s $out/$p.json ]] && times_of "$out/$p.json" >"$out/$p.times"
done

status=0
printf '%-18s %-34s %-30s %7s %6s  %s\n' program benchmark floor ratio goal ""
while read -r program bench floor goal what; do
    [[ -z ${program:-} || $program == \#* ]] && continue
    if [[ $program == bench_server && $server_ok == 0 ]]; then
        printf '%-18s %-34s %-30s %7s %6s  %s\n' "$program" "$bench" "$floor" "-" "$goal" "no PostgreSQL server"
        continue
    fi
    t=$(awk -v n="$bench" '$1 == n { print $2 }' "$out/$program.times" 2>/dev/null || true)
    if [[ $floor == - ]]; then
        f=1
    else
        f=$(awk -v n="$floor" '$1 == n { print $2 }' "$out/$program.times" 2>/dev/null || true)
    fi
    if [[ -z $t || -z $f ]]; then
        printf '%-18s %-34s %-30s %7s %6s  %s\n' "$program" "$bench" "$floor" "-" "$goal" "NOT MEASURED"
        status=1
        continue
    fi
    ratio=$(awk -v t="$t" -v f="$f" 'BEGIN { printf "%.2f", t / f }')
    verdict=$(awk -v r="$ratio" -v g="$goal" 'BEGIN { print (r <= g) ? "ok" : "OVER" }')
    [[ $verdict == ok ]] || status=1
    printf '%-18s %-34s %-30s %7s %6s  %s  %s\n' "$program" "$bench" "$floor" "$ratio" "$goal" "$verdict" "$what"
done <"$table"
exit $status
