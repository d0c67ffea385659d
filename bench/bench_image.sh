#!/usr/bin/env bash
# bench_image.sh BUILD_DIR: reads an NTFS disk image of about 50,000 files in 5,000
# folders with 100 index files (image_gen's tree, copies of the shared samples), raw and
# as E01, and compares in one run:
#   tessaly-cli find IMAGE     against fls -r -p IMAGE (every name of the same image,
#                              through the same library): goal at most 1.0 times
#   tessaly-cli records IMAGE  against the same fls: goal at most 1.5 times
# Warm cache: one warm-up run of each, then RUNS alternating runs; the medians are
# compared. Then the peak memory (GNU time's maximum resident set) of find and records on
# an image of the same size with twice the files, against the first: goal at most 1.2
# times (fls's own figure beside it: what the Sleuth Kit itself keeps per file).
# The images are made once into bench/out/ (mkntfs, a FUSE mount with ntfs-3g, which
# needs root, and ewfacquire); the mount is undone however the script ends.
set -euo pipefail

build=$(cd "${1:?usage: bench_image.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
runs=${RUNS:-5}
cli="$build/src/cli/tessaly-cli"
gen="$build/bench/image_gen"
out="$here/out"
samples="$here/../../shared/fixtures/indexdat"

# shellcheck source=bench_lib.sh
source "$here/bench_lib.sh"
require_built "$cli" "$gen"
for tool in fls mkntfs ntfs-3g ewfacquire; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: make bench installs it" >&2; exit 1; }
done
[[ -d $samples ]] || { echo "no samples in $samples: image benchmark skipped" >&2; exit 0; }
mapfile -t sample_files < <(find "$samples" -maxdepth 1 -name '*.dat' | sort)

mount_point=""
cleanup() {
    if [[ -n $mount_point ]]; then
        umount "$mount_point" 2>/dev/null || umount -l "$mount_point" 2>/dev/null || true
        rmdir "$mount_point" 2>/dev/null || true
    fi
}
trap cleanup EXIT

# make_image NAME FOLDERS MiB: bench/out/NAME.raw and NAME.E01, made once.
make_image() {
    local name=$1 folders=$2 mib=$3 raw="$out/$1.raw"
    [[ -f $out/$name.complete ]] && return
    rm -f "$raw" "$out/$name".E?? "$out/$name.complete"
    mkdir -p "$out"
    echo "writing $raw ($folders folders) ..." >&2
    truncate -s "${mib}M" "$raw"
    mkntfs -q -F -f "$raw" >/dev/null 2>&1
    mount_point=$(mktemp -d "${TMPDIR:-/tmp}/tessaly-bench-ntfs.XXXXXX")
    ntfs-3g -o big_writes "$raw" "$mount_point" ||
        { echo "cannot mount $raw with ntfs-3g (root and FUSE are needed)" >&2; exit 1; }
    "$gen" "$mount_point/Users" "$folders" "${sample_files[@]}"
    cleanup
    mount_point=""
    ewfacquire -u -q -t "$out/$name" -f encase6 -c fast -S 1GiB "$raw" >/dev/null
    touch "$out/$name.complete"
}
# Both the same size, so that only the number of files differs.
make_image ntfs-50k 5000 512
make_image ntfs-100k 10000 512

small="$out/ntfs-50k"
index_files=$("$cli" find "$small.raw" | wc -l)
echo "image: $(fls -r -p "$small.raw" | wc -l) names, $index_files index files"

# The same files by both: every index.dat fls lists, against find's evidence paths.
diff <(fls -r -p "$small.raw" | grep -E '/index\.dat$' | cut -f2 | sort) \
     <("$cli" find "$small.raw" | cut -f1 | sed 's|^[^#]*#/||' | sort) >/dev/null ||
    { echo "tessaly-cli find and fls disagree on $small.raw" >&2; exit 1; }

# compare IMAGE: the medians of fls, find and records, alternating.
compare() {
    local image=$1 i
    run_fls() { fls -r -p "$image" >/dev/null; }
    run_find() { "$cli" find "$image" >/dev/null; }
    run_records() { "$cli" records "$image" >/dev/null; }
    run_fls; run_find; run_records
    local fls_t=() find_t=() records_t=()
    for ((i = 0; i < runs; i++)); do
        fls_t+=("$(seconds run_fls)")
        find_t+=("$(seconds run_find)")
        records_t+=("$(seconds run_records)")
    done
    local f t r
    f=$(printf '%s\n' "${fls_t[@]}" | median)
    t=$(printf '%s\n' "${find_t[@]}" | median)
    r=$(printf '%s\n' "${records_t[@]}" | median)
    echo "$(basename "$image"): fls -r -p ${f}s, tessaly-cli find ${t}s, records ${r}s (medians of $runs)"
    awk -v f="$f" -v t="$t" -v r="$r" 'BEGIN {
        printf "  ratio find/fls: %.2f (goal at most 1.0); records/fls: %.2f (goal at most 1.5)\n",
               t / f, r / f }'
}
compare "$small.raw"
compare "$small.E01"

if [[ -x /usr/bin/time ]]; then
    rss() { { /usr/bin/time -v "$@" >/dev/null; } 2>&1 |
            awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'; }
    for command in find records; do
        a=$(rss "$cli" "$command" "$out/ntfs-50k.E01")
        b=$(rss "$cli" "$command" "$out/ntfs-100k.E01")
        awk -v c="$command" -v a="$a" -v b="$b" 'BEGIN {
            printf "max RSS, %s: %d KiB for 50,000 files, %d KiB for 100,000: %.2f (goal at most 1.2)\n",
                   c, a, b, b / a }'
    done
    a=$(rss fls -r -p "$out/ntfs-50k.E01")
    b=$(rss fls -r -p "$out/ntfs-100k.E01")
    awk -v a="$a" -v b="$b" 'BEGIN {
        printf "max RSS, fls -r -p: %d KiB for 50,000 files, %d KiB for 100,000: %.2f\n", a, b, b / a }'
else
    echo "GNU time is missing: apt-get install time" >&2
fi
