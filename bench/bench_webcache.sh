#!/usr/bin/env bash
# bench_webcache.sh BUILD_DIR: reads the clean WebCache sample (26 MiB,
# ../shared/fixtures/webcache, decompressed into bench/out/) with
# `tessaly-cli records`, output discarded, against Debian's `esedbexport`
# exporting the same tables (those tessaly gives rows from, one run per table
# with -T: esedbexport has no other way to choose tables) and exporting every
# table (one run, a superset: the catalog's own tables too), and prints the times
# and how many times faster tessaly is (goal: at least as fast as the same
# tables). Warm cache: one warm-up run of each, then RUNS runs each with
# hyperfine (medians; CPU time too, steadier on a busy machine), else one
# timed run each.
set -euo pipefail

build=$(cd "${1:?usage: bench_webcache.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
runs=${RUNS:-5}
cli="$build/src/cli/tessaly-cli"
out="$here/out"
sample="$here/../../shared/fixtures/webcache/webcache-clean-WebCacheV01.dat.gz"
file="$out/WebCacheV01.dat"
exports="$out/esedbexport"

# shellcheck source=bench_lib.sh
source "$here/bench_lib.sh"
require_built "$cli"
command -v esedbexport >/dev/null || { echo "esedbexport is missing: apt-get install libesedb-utils" >&2; exit 1; }
[[ -s $sample ]] || { echo "the WebCache sample is missing: $sample" >&2; exit 1; }
mkdir -p "$out"
[[ -s $file ]] || gzip -dc "$sample" >"$file"

# The tables tessaly reads rows from, as its output names them (the table field).
mapfile -t tables < <("$cli" records "$file" --format jsonl |
    sed -n 's/.*"table":"\([^"]*\)".*/\1/p' | sort -u)
mib=$(awk -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.1f", b / 1048576 }')
echo "file: $mib MiB, $("$cli" records "$file" | tail -n +2 | wc -l) records from ${#tables[@]} tables"

same="rm -rf '$exports'*; for t in ${tables[*]}; do esedbexport -T \$t -t '$exports' '$file' >/dev/null || exit 1; rm -rf '$exports'*; done"
every="rm -rf '$exports'*; esedbexport -t '$exports' '$file' >/dev/null; rm -rf '$exports'*"
commands=("$cli records '$file'" "$same" "$every")
names=("tessaly-cli records" "esedbexport, the same tables" "esedbexport, every table")

if command -v hyperfine >/dev/null; then
    csv="$out/webcache.csv"
    hyperfine --style basic --warmup 1 --runs "$runs" --export-csv "$csv" "${commands[@]}" >&2
    # Columns: command, mean, stddev, median, user, system, min, max.
    awk -F, -v n1="${names[1]}" -v n2="${names[2]}" '
        NR == 2 { tw = $4; tc = $5 + $6; printf "tessaly-cli records: median %.4fs, cpu %.4fs\n", tw, tc }
        NR > 2 { name = NR == 3 ? n1 : n2
                 printf "%-29s median %.4fs: tessaly %.1f times faster; cpu %.4fs: %.1f times\n",
                        name, $4, $4 / tw, $5 + $6, ($5 + $6) / tc }' "$csv"
else
    t=$(seconds sh -c "${commands[0]} >/dev/null")
    echo "tessaly-cli records: ${t}s"
    for ((i = 1; i < ${#commands[@]}; i++)); do
        p=$(seconds sh -c "${commands[$i]}")
        awk -v n="${names[$i]}" -v p="$p" -v t="$t" \
            'BEGIN { printf "%-29s %.4fs: tessaly %.1f times faster\n", n, p, p / t }'
    done
fi
rm -rf "$exports"*
