#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
# SPDX-License-Identifier: MIT

# Times the GIF writer against netpbm's pamtogif on one noise picture.
#
# Builds a Release tree of its own, makes a SIZE x SIZE noise picture twice
# (a PBM for pamtogif, an uncompressed ART file for this program), and times
#   pamtogif noise.pbm                       (netpbm)
#   gif_writer_bench noise.art writer.gif    (the writer fed row by row, as the driver does)
#   pixshift noise.art out.gif /fg           (the whole converter, when it is built and works)
# with /usr/bin/time -v: the best wall time of RUNS runs and the peak RSS.
# Prints figures only; it asserts nothing.
#
#   bench/gif_bench.sh            SIZE=16000 RUNS=3 by default
#   SIZE=4000 RUNS=5 bench/gif_bench.sh
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build-gif-bench}
SIZE=${SIZE:-16000}
RUNS=${RUNS:-3}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/gif-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

for tool in cmake c++ pamtogif /usr/bin/time; do
    command -v "$tool" > /dev/null || { echo "missing: $tool" >&2; exit 1; }
done

echo "Building a Release tree in $BUILD ..."
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DPIXSHIFT_TESTS=OFF > /dev/null
cmake --build "$BUILD" -j "$(nproc)" --target gif_writer_bench make_noise_art > /dev/null
have_pixshift=1
cmake --build "$BUILD" -j "$(nproc)" --target pixshift > /dev/null 2>&1 || have_pixshift=0

echo "Making a ${SIZE}x${SIZE} noise picture ..."
"$BUILD/bench/make_noise_art" "$SIZE" "$SIZE" "$WORK/noise.pbm" "$WORK/noise.art"

# measure NAME OUTPUT COMMAND...: best wall seconds and largest peak RSS over RUNS runs.
declare -A WALL RSS SIZE_OF OUTPUT
measure() {
    local name=$1 output=$2
    shift 2
    local best="" peak=0 run log wall rss
    for ((run = 0; run < RUNS; run++)); do
        log="$WORK/time.log"
        if ! (cd "$WORK" && /usr/bin/time -v -o "$log" "$@" > "$WORK/stdout" 2> "$WORK/stderr"); then
            echo "  $name failed: $(head -c 300 "$WORK/stderr")" >&2
            return 1
        fi
        wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {
                   n = split($2, t, ":"); s = 0
                   for (i = 1; i <= n; i++) s = s * 60 + t[i]
                   print s }' "$log")
        rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
        if [[ -z $best ]] || awk -v a="$wall" -v b="$best" 'BEGIN {exit !(a < b)}'; then best=$wall; fi
        ((rss > peak)) && peak=$rss
    done
    WALL[$name]=$best
    RSS[$name]=$peak
    OUTPUT[$name]=$WORK/$output
    SIZE_OF[$name]=$(stat -c %s "$WORK/$output" 2> /dev/null || echo 0)
}

echo "Timing, best of $RUNS ..."
measure pamtogif pamtogif.gif sh -c 'pamtogif noise.pbm > pamtogif.gif'
measure gif_writer_bench writer.gif "$BUILD/bench/gif_writer_bench" noise.art writer.gif
names=(pamtogif gif_writer_bench)
if ((have_pixshift)) && measure pixshift out.gif "$BUILD/pixshift" noise.art out.gif /fg \
    && [[ ${SIZE_OF[pixshift]} -gt 0 ]]; then
    names+=(pixshift)
else
    echo "  (pixshift not measured: not built yet, or it wrote no out.gif)"
fi

echo
printf "%-18s %8s %12s %14s %12s  %s\n" program "wall s" "peak RSS KB" "output bytes" "of pamtogif" "same bytes as pamtogif"
for name in "${names[@]}"; do
    share=$(awk -v a="${WALL[$name]}" -v b="${WALL[pamtogif]}" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')
    same=$(cmp -s "${OUTPUT[$name]}" "${OUTPUT[pamtogif]}" && echo yes || echo no)
    printf "%-18s %8s %12s %14s %12s  %s\n" "$name" "${WALL[$name]}" "${RSS[$name]}" "${SIZE_OF[$name]}" "$share" "$same"
done
echo
echo "Target: the writer at most 0.25 of pamtogif's wall time, peak RSS below 4096 KB."
