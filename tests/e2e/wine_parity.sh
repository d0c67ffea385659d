#!/bin/bash
# tessaly-cli.exe under Wine prints what the Linux tessaly-cli prints: find,
# extract and records (in every format) on the real samples and on a
# generated tree, cookies (in every format) and cache-export on a generated
# user's folders, with the same exit status. Paths aside: both outputs have
# '\' (and its escaped form '\\') turned into '/' before they are compared
# (in both, so a backslash in the data itself stays a difference only when
# the programs differ), and a
# folder's listing is compared as a set, since the order of a directory read
# is the file system's. Last, what only this build does: it reads no disk
# images and says so.
#
# Usage: wine_parity.sh LINUX_CLI WINDOWS_CLI SAMPLES_FOLDER SAMPLE_WRITER
set -u
linux=$1
windows=$2
samples=$3
writer=$4
export WINEDEBUG=-all
wine=/usr/lib/wine/wine64

for program in "$linux" "$windows" "$writer" "$wine"; do
  [ -x "$program" ] || { echo "SKIP: $program is missing"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# The generated tree: nested folders, a hidden one, a name in UTF-8, a link,
# and a chain deeper than MAX_PATH.
long=$(printf 'l%.0s' {1..60})
for at in tree/index.dat tree/a/index.dat tree/a/b/oldindex.dat "tree/caf\xc3\xa9/index.dat" \
          tree/.hidden/index.dat "tree/$long/$long/$long/$long/$long/index.dat"; do
  "$writer" "$(printf "$at")" || exit 1
done
printf 'not an index' > tree/a/index.dat.bak
if [ -d "$samples" ]; then
  mkdir -p samples
  cp "$samples"/*.dat samples/
fi

failures=0
# A separator in a path, also as the TSV and JSON formats escape it ("\\").
normal() { LC_ALL=C sed 's#\\\\#/#g; s#\\#/#g'; }
# compare NAME SORTED ARGS...: runs both programs with ARGS and compares.
compare() {
  local name=$1 sorted=$2
  shift 2
  "$linux" "$@" > linux.out 2> linux.err
  local linuxStatus=$?
  "$wine" "$windows" "$@" > windows.out 2> windows.err
  local windowsStatus=$?
  normal < linux.out > linux.txt
  normal < windows.out > windows.txt
  if [ "$sorted" = sorted ]; then
    LC_ALL=C sort -o linux.txt linux.txt
    LC_ALL=C sort -o windows.txt windows.txt
  fi
  if [ "$linuxStatus" != "$windowsStatus" ] || ! cmp -s linux.txt windows.txt; then
    echo "DIFFERS: $name (exit $linuxStatus on Linux, $windowsStatus under Wine)"
    diff linux.txt windows.txt | head -5
    head -3 windows.err
    failures=$((failures + 1))
  else
    echo "same: $name"
  fi
}

compare "find tree" sorted find tree
files=$(find tree samples -name '*.dat' -not -path '*/.hidden/*' 2>/dev/null | LC_ALL=C sort)
while IFS= read -r file; do
  [ -n "$file" ] || continue
  compare "extract $file" plain extract "$file"
  compare "extract --format html $file" plain extract --format html "$file"
  for format in tsv csv jsonl bodyfile html timesketch; do
    compare "records --format $format $file" plain records --format "$format" "$file"
  done
  compare "records --fragments $file" plain records --fragments "$file"
done <<< "$files"
compare "records tree" sorted records tree

# A user's cache and cookie folders.
"$writer" --profile profile || exit 1
for format in tsv csv jsonl bodyfile html; do
  compare "cookies --format $format profile/Cookies/index.dat" plain \
    cookies --format "$format" profile/Cookies/index.dat
done
compare "cookies profile" sorted cookies profile
# The same files copied out, the same summary and the same manifest, but for
# the types told by content, which the Windows build does not tell.
"$linux" cache-export profile -o export-linux > linux.out 2> linux.err
linuxStatus=$?
"$wine" "$windows" cache-export profile -o export-windows > windows.out 2> windows.err
windowsStatus=$?
manifest() { normal < "$1/manifest.csv" | cut -d, -f1-9 | LC_ALL=C sort; }
listing() { (cd "$1" && find . -type f | LC_ALL=C sort); }
if [ "$linuxStatus" != "$windowsStatus" ] ||
   [ "$(normal < linux.out | sed 's/export-linux/DIR/')" != \
     "$(normal < windows.out | sed 's/export-windows/DIR/')" ] ||
   [ "$(manifest export-linux)" != "$(manifest export-windows)" ] ||
   [ "$(listing export-linux)" != "$(listing export-windows)" ]; then
  echo "DIFFERS: cache-export profile (exit $linuxStatus on Linux, $windowsStatus under Wine)"
  diff <(manifest export-linux) <(manifest export-windows) | head -5
  head -3 windows.err
  failures=$((failures + 1))
else
  echo "same: cache-export profile"
fi

compare "extract of a missing file" plain extract tree/absent.dat
compare "records of a missing file" plain records tree/absent.dat

# not_built NAME EXPECTED ARGS...: the Windows build run with ARGS ends with
# 1, says EXPECTED on its error output and writes nothing.
not_built() {
  local name=$1 expected=$2
  shift 2
  "$wine" "$windows" "$@" > windows.out 2> windows.err
  local status=$?
  if [ "$status" -ne 1 ] || ! grep -qF "$expected" windows.err || [ -s windows.out ] ||
     [ -e case.db ]; then
    echo "DIFFERS: $name under Wine (exit $status): $(head -1 windows.err)"
    failures=$((failures + 1))
  else
    echo "same: $name under Wine says it is not in this build"
  fi
}

# The case database: the Windows build has no SQLite and says so before it
# reads anything.
not_built "records --format sqlite" "Error: this build cannot write SQLite" \
  records --format sqlite -o case.db tree

# A WebCache database: both list it; the Windows build, which has no ESE
# library, says plainly that it cannot read one.
mkdir -p webcache
printf '\0\0\0\0\357\315\253\211' > webcache/WebCacheV01.dat
head -c 70000 /dev/zero >> webcache/WebCacheV01.dat
compare "find webcache" plain find webcache
not_built "records of a WebCache database" \
  "webcache/WebCacheV01.dat: an ESE database (WebCache): WebCache reading is not in this build" \
  records --format jsonl webcache/WebCacheV01.dat

# A disk image (here the start of a FAT boot sector): this build reads none,
# and find and records say so instead of only that it is no folder or no
# index file.
printf '\353\074\220mkfs.fat' > disk.img
for command in find records; do
  "$wine" "$windows" "$command" disk.img > image.out 2> image.err
  status=$?
  if [ "$status" -ne 1 ] || ! grep -q 'this build of Tessaly reads no disk images' image.err; then
    echo "WRONG: $command disk.img (exit $status under Wine)"
    head -3 image.err
    failures=$((failures + 1))
  else
    echo "said: $command disk.img reads no disk images"
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "$failures outputs differ"
  exit 1
fi
echo "every output is the same"
