#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
# SPDX-License-Identifier: MIT

# pixshift-thumbnailer at 16000 x 16000: the peak resident set (GNU time's
# "Maximum resident set size") and the wall time of a thumbnail of a
# run-length ART noise picture at the sizes the desktop asks for, beside the
# same for a 100 x 100 picture; then the time of a thumbnail of files under
# 1 KB whose headers declare far more than they hold, beside the largest
# picture one such file can hold. Prints figures only.
#
#   bench/thumbnailer.sh [THUMBNAILER]   (BENCH_WORK: where the pictures go,
#   default /dev/shm; THUMBNAILER: another build's, for the small files only)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-bench
work=${BENCH_WORK:-/dev/shm/pixshift-bench}/thumbnailer
mkdir -p "$work"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPIXSHIFT_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target pixshift-thumbnailer make_inputs >/dev/null
cd "$work"

"$build/bench/make_inputs" noise 100 100 7 - small.art
"$build/bench/make_inputs" noise 16000 16000 7 - large.art
printf 'ArtPacked noise: 100 x 100 in %s bytes, 16000 x 16000 in %s bytes\n' \
    "$(stat -c %s small.art)" "$(stat -c %s large.art)"

# One thumbnail: "RSS_KiB SECONDS", the wall time the best of three runs.
measure() {  # INPUT SIZE
    local best="" rss=0 i t
    for i in 1 2 3; do
        rm -f thumb.png
        /usr/bin/time -f '%M %e' -o time.txt "$build/pixshift-thumbnailer" -s "$2" "$1" thumb.png
        read -r r t <time.txt
        if [ "$r" -gt "$rss" ]; then rss=$r; fi
        if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
    done
    echo "$rss $best"
}

printf '%-6s %18s %18s %16s %12s\n' size "100² peak RSS KiB" "16000² peak RSS KiB" "16000² wall s" "thumbnail"
for size in 128 256 512 1024; do
    read -r small_rss _ < <(measure small.art "$size")
    read -r large_rss large_wall < <(measure large.art "$size")
    printf '%-6s %18s %18s %16s %12s\n' "$size" "$small_rss" "$large_rss" "$large_wall" \
        "$(file -b thumb.png | sed 's/PNG image data, //; s/, 8-bit grayscale.*//')"
done

# Files under 1 KB: "milliseconds status", the mean of 20 runs at 256.
small_file() {  # INPUT
    local runs=20 start end status=0 i
    start=$(date +%s%N)
    for ((i = 0; i < runs; i++)); do
        rm -f thumb.png
        "$thumbnailer" -s 256 "$1" thumb.png 2>/dev/null || status=$?
    done
    end=$(date +%s%N)
    awk -v ns=$((end - start)) -v n=$runs -v s=$status 'BEGIN { printf "%.1f %d\n", ns / n / 1e6, s }'
}
thumbnailer=${1:-$build/pixshift-thumbnailer}
printf '\xFF\xFF\x48\x00\x48\x00\xF8\xFF\xFF\xFF\x00\x00' >declares_65528x65535.art
printf '\xAA\xAA' >two_bytes.pub
head -c 1000 "$root/samples/sample_page.pub" >cut_page.pub
head -c 1000 "$root/samples/sample_bare.mac" >cut.mac
{ printf '\xAA\xAA'; head -c 998 /dev/urandom; } >garbage.pub
# The most lines 1 KB holds: 494 lines of 1024 pixels, one run each.
{ printf '\xFF\xFF\x48\x00\x48\x00\x00\x04\xEE\x01\x00\x00'
  for ((i = 0; i < 494; i++)); do printf '\x81\x00'; done; } >fullest_1k.art
printf '\n%-26s %6s %14s %7s\n' "file under 1 KB" bytes "ms a thumbnail" status
for f in declares_65528x65535.art two_bytes.pub cut_page.pub cut.mac garbage.pub fullest_1k.art; do
    read -r ms status < <(small_file "$f")
    printf '%-26s %6s %14s %7s\n' "$f" "$(stat -c %s "$f")" "$ms" "$status"
done
cd / && rm -rf "$work"
