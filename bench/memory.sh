#!/usr/bin/env bash
# Shows that pixshift's memory does not grow with the picture: converts a
# 20000 x 20000 run-length ART picture to WPG and prints its peak resident
# set (GNU time's "Maximum resident set size") beside that of a 100 x 100
# one. The two should differ by less than 1 MB. Prints figures only.
#
#   bench/memory.sh        (BENCH_WORK: where the pictures go, default /dev/shm)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-bench
work=${BENCH_WORK:-/dev/shm/pixshift-bench}/memory
mkdir -p "$work"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPIXSHIFT_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target pixshift >/dev/null
c++ -O2 -std=c++20 -I"$root/tests" "$root/bench/make_inputs.cpp" "$root/tests/support/fixtures.cpp" \
    -o "$build/make_inputs"

# Names are given relative to the work directory: an argument that begins
# with "/" is a switch to pixshift.
cd "$work"

peak_rss() {  # INPUT OUTPUT: prints the peak RSS in KiB of one conversion to WPG
    rm -f "$2"
    if ! /usr/bin/time -v -o time.txt "$build/pixshift" "$1" "$2" /fw >pixshift.txt 2>&1; then
        cat pixshift.txt >&2
        exit 1
    fi
    awk -F': ' '/Maximum resident set size/ { print $2 }' time.txt
}

"$build/make_inputs" noise 100 100 7 - small.art
"$build/make_inputs" noise 20000 20000 7 - large.art

small=$(peak_rss small.art small.wpg)
large=$(peak_rss large.art large.wpg)
printf '%-26s %12s %14s\n' "picture" "input bytes" "peak RSS KiB"
printf '%-26s %12s %14s\n' "100 x 100 ArtPacked" "$(stat -c %s small.art)" "$small"
printf '%-26s %12s %14s\n' "20000 x 20000 ArtPacked" "$(stat -c %s large.art)" "$large"
printf 'difference: %d KiB\n' $((large - small))
cd / && rm -rf "$work"
