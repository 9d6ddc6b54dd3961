#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
# SPDX-License-Identifier: MIT

# Shows that pixshift's memory does not grow with the picture: converts a
# 20000 x 20000 run-length ART picture to every format and prints each peak
# resident set (GNU time's "Maximum resident set size") beside that of a
# 100 x 100 one. The two should differ by less than 1 MB. Prints figures only.
#
#   bench/memory.sh [PIXSHIFT]   (default: a Release build of this tree;
#                                 BENCH_WORK: where the pictures go, default /dev/shm)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/bench/lib.sh"
work=${BENCH_WORK:-/dev/shm/pixshift-bench}/memory
mkdir -p "$work"

build_bench_targets pixshift make_inputs
pixshift=$(realpath "${1:-$bench_build/pixshift}")

# Names are given relative to the work directory, so the typed names stay
# short: pixshift cuts a typed name at 59 characters.
cd "$work"

# The formats as the tests run the program over every input kind: the rows
# of tests/formats.txt in its "program" table.
mapfile -t formats < <(program_formats)

peak_rss() {  # INPUT OUTPUT SWITCH: prints the peak RSS in KiB of one conversion
    rm -f "$2"
    if ! /usr/bin/time -v -o time.txt "$pixshift" "$1" "$2" "$3" >pixshift.txt 2>&1; then
        cat pixshift.txt >&2
        exit 1
    fi
    awk -F': ' '/Maximum resident set size/ { print $2 }' time.txt
}

"$make_inputs" noise 100 100 7 - small.art
"$make_inputs" noise 20000 20000 7 - large.art

printf 'ArtPacked inputs: 100 x 100 in %s bytes, 20000 x 20000 in %s bytes\n' \
    "$(stat -c %s small.art)" "$(stat -c %s large.art)"
printf '%-18s %14s %14s %12s\n' "peak RSS KiB" "100 x 100" "20000 x 20000" "difference"
for format in "${formats[@]}"; do
    read -r name switch _ <<<"$format"
    small=$(peak_rss small.art small.out "$switch")
    large=$(peak_rss large.art large.out "$switch")
    printf '%-18s %14s %14s %12d\n' "$name" "$small" "$large" $((large - small))
done
cd / && rm -rf "$work"
