#!/usr/bin/env bash
# bench_carve.sh BUILD_DIR: carves a raw image of CARVE_MIB MiB (1024 by default) of
# bytes that look like nothing with a record planted in every MiB and a whole index
# file in every 64th (carve_gen), and its E01 (ewfacquire -u), and compares in one run:
#   tessaly-cli carve --all IMAGE  against rg -a -c 'URL |REDR|LEAK' IMAGE (a search
#                                  for the same signatures): goal at least 5 times its
#                                  speed
#                                  against cat IMAGE > /dev/null (reading the bytes):
#                                  goal at least 0.5 times its throughput
#   tessaly-cli carve --all E01    against ewfverify E01 (which decompresses every chunk
#                                  too): goal at most 1.25 times its time
# Warm cache: one warm-up run of each, then RUNS alternating runs; the medians are
# compared. Then the peak memory (GNU time's maximum resident set) of carving the image
# against carving a quarter of it: goal flat (at most 1.1 times; ewfverify's own figure
# beside it, for what libewf keeps per chunk of an E01). The rows carved are
# checked against what carve_gen planted.
set -euo pipefail

build=$(cd "${1:?usage: bench_carve.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
runs=${RUNS:-5}
mib=${CARVE_MIB:-1024}
cli="$build/src/cli/tessaly-cli"
gen="$build/bench/carve_gen"
out="$here/out"

# shellcheck source=bench_lib.sh
source "$here/bench_lib.sh"
require_built "$cli" "$gen"
for tool in rg ewfacquire ewfverify; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: make bench installs it" >&2; exit 1; }
done
mkdir -p "$out"

# make_image MIB: bench/out/carve-MIB.raw (and .E01, and .rows: the rows to carve), once.
make_image() {
    local size=$1 base="$out/carve-$1"
    [[ -f $base.complete ]] && return
    rm -f "$base.raw" "$base".E?? "$base.rows"
    echo "writing $base.raw ..." >&2
    "$gen" "$base.raw" "$size" | awk '/^rows / { print $2 }' >"$base.rows"
    ewfacquire -u -q -t "$base" -f encase6 -S 4GiB "$base.raw" >/dev/null
    touch "$base.complete"
}
make_image "$mib"
image="$out/carve-$mib"
quarter=$((mib / 4 > 0 ? mib / 4 : 1))

# The rows carved are the rows planted, from the raw image and the E01 alike.
want=$(cat "$image.rows")
for source in "$image.raw" "$image.E01"; do
    got=$("$cli" carve "$source" --all 2>/dev/null | tail -n +2 | wc -l)
    [[ $got == "$want" ]] || { echo "carving $source gave $got rows, $want planted" >&2; exit 1; }
done
echo "image: $mib MiB, $want rows planted and carved"

run_carve() { "$cli" carve "$image.raw" --all >/dev/null 2>&1; }
run_rg() { rg -a -c 'URL |REDR|LEAK' "$image.raw" >/dev/null || true; }
run_cat() { cat "$image.raw" >/dev/null; }
run_carve_e01() { "$cli" carve "$image.E01" --all >/dev/null 2>&1; }
run_verify() { ewfverify -q "$image.E01" >/dev/null; }
run_carve; run_rg; run_cat; run_carve_e01; run_verify
carve_t=() rg_t=() cat_t=() e01_t=() verify_t=()
for ((i = 0; i < runs; i++)); do
    carve_t+=("$(seconds run_carve)")
    rg_t+=("$(seconds run_rg)")
    cat_t+=("$(seconds run_cat)")
    e01_t+=("$(seconds run_carve_e01)")
    verify_t+=("$(seconds run_verify)")
done
c=$(printf '%s\n' "${carve_t[@]}" | median)
r=$(printf '%s\n' "${rg_t[@]}" | median)
k=$(printf '%s\n' "${cat_t[@]}" | median)
e=$(printf '%s\n' "${e01_t[@]}" | median)
v=$(printf '%s\n' "${verify_t[@]}" | median)
echo "raw: carve --all ${c}s, rg -a -c ${r}s, cat ${k}s; E01: carve --all ${e}s, ewfverify ${v}s (medians of $runs)"
awk -v c="$c" -v r="$r" -v k="$k" -v e="$e" -v v="$v" -v mib="$mib" 'BEGIN {
    printf "  carve %.0f MiB/s, cat %.0f MiB/s\n", mib / c, mib / k
    printf "  speed carve/rg: %.2f (goal at least 5); throughput carve/cat: %.2f (goal at least 0.5)\n",
           r / c, k / c
    printf "  time carve E01/ewfverify: %.2f (goal at most 1.25)\n", e / v }'

if [[ -x /usr/bin/time ]]; then
    make_image "$quarter"
    rss() {
        /usr/bin/time -v -o "$out/carve-time.txt" "$@" >/dev/null 2>&1
        awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$out/carve-time.txt"
    }
    for ext in raw E01; do
        a=$(rss "$cli" carve "$out/carve-$quarter.$ext" --all)
        b=$(rss "$cli" carve "$image.$ext" --all)
        awk -v x="$ext" -v q="$quarter" -v m="$mib" -v a="$a" -v b="$b" 'BEGIN {
            printf "max RSS, carve --all %s: %d KiB for %d MiB, %d KiB for %d MiB: %.2f (goal at most 1.1)\n",
                   x, a, q, b, m, b / a }'
    done
    # What opening an E01 itself keeps per chunk (libewf's table of chunks).
    a=$(rss ewfverify -q "$out/carve-$quarter.E01")
    b=$(rss ewfverify -q "$image.E01")
    awk -v a="$a" -v b="$b" 'BEGIN {
        printf "max RSS, ewfverify (libewf keeps a table of the chunks): %d KiB, %d KiB: %.2f\n",
               a, b, b / a }'
else
    echo "GNU time is missing: apt-get install time" >&2
fi
