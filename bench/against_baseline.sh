#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
# SPDX-License-Identifier: MIT

# One pixshift against another, the baseline (such as the build before a
# change), in every output format: each converts the 16000 x 16000 line-art
# sheet and a clip-art archive in one run, the two in turn (new, baseline,
# new, baseline, ...) on one CPU, each run timed as a whole process. Every
# row gives the ratio new ÷ baseline of each pair: its median, lowest and
# highest. Prints one Markdown table; nothing asserts.
#
#   bench/against_baseline.sh NEW_PIXSHIFT BASELINE_PIXSHIFT
#
# Environment:
#   BENCH_PAIRS     pairs of runs per row (default 7), after one pair not
#                   counted, whose outputs are compared byte for byte
#   BENCH_CPU       the processor both programs run on (default: the last
#                   one this shell may use)
#   BENCH_CLIP_ART  a directory of real clip art, every file a picture (the
#                   run converts "*.*"); without it, the mixed archive that
#                   bench/clip_art.sh generates (make_inputs archive)
#   BENCH_WORK      the work directory (default /dev/shm/pixshift-bench)
#   BENCH_JOBS      parallel jobs for building make_inputs (default every CPU)
#
# The formats are those of tests/formats.txt: for every extension, its rows
# in the "program" table, or its first row when it has none there (SCG,
# which only the output's name selects).
set -Eeuo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 NEW_PIXSHIFT BASELINE_PIXSHIFT" >&2
    exit 2
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/bench/lib.sh"
new=$(realpath "$1")
base=$(realpath "$2")
pairs=${BENCH_PAIRS:-7}
inputs=${BENCH_WORK:-/dev/shm/pixshift-bench}/clip_art
work=${BENCH_WORK:-/dev/shm/pixshift-bench}/against_baseline

say() { printf '%s\n' "$*" >&2; }
trap 'say "bench/against_baseline.sh: stopped by a failed command at line $LINENO"' ERR

for program in "$new" "$base"; do
    if [ ! -x "$program" ]; then
        say "not an executable file: $program"
        exit 2
    fi
done

say "building make_inputs in $bench_build"
build_bench_targets make_inputs
make_sheet "$inputs"

# Every name handed to pixshift is relative to the work directory, so typed
# names stay short of pixshift's 59-character cut.
mkdir -p "$work"
cd "$work"
ln -sfn "$inputs/sheet.art" sheet.art
if [ -n "${BENCH_CLIP_ART:-}" ]; then
    ln -sfn "$(realpath "$BENCH_CLIP_ART")" archive
    pattern='archive/*.*'
    archive_note="the real clip-art archive $BENCH_CLIP_ART"
else
    make_archive "$inputs/mixed/archive"
    ln -sfn "$inputs/mixed/archive" archive
    pattern='archive/*.art'
    archive_note="no real clip-art archive given (BENCH_CLIP_ART=DIR): the generated mixed archive of make_inputs"
fi
archive_files=$(find -L archive -maxdepth 1 -type f -name "${pattern#archive/}" | wc -l)
archive_bytes=$(find -L archive -maxdepth 1 -type f -name "${pattern#archive/}" -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')

formats=()
declare -A in_program=()
while read -r name switch extension; do
    formats+=("$name $switch $extension")
    in_program[$extension]=1
done < <(program_formats)
while read -r name switch by extension tables; do
    if [ -z "${in_program[$extension]:-}" ]; then
        formats+=("$name $switch $extension")
        in_program[$extension]=1
    fi
done < <(format_rows)

cpus=$(nproc)
cpu=${BENCH_CPU:-$(taskset -cp $$ | sed 's/.*: //; s/.*[,-]//')}
taskset -cp "$cpu" $$ >/dev/null

# run_once OUT PROGRAM ARG...: empties OUT, runs PROGRAM in the work
# directory and sets `us`, its wall time in microseconds.
run_once() {
    local out=$1 t0 t1
    shift
    rm -rf "$out" && mkdir "$out"
    t0=${EPOCHREALTIME/./}
    if ! "$@" </dev/null >/dev/null 2>stderr; then
        say "failed: $*"
        cat stderr >&2
        exit 1
    fi
    t1=${EPOCHREALTIME/./}
    us=$((t1 - t0))
}

seconds() { awk -v us="$1" 'BEGIN { printf "%.3f", us / 1e6 }'; }
# median: the median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

table=()
slower=()
# paired LABEL SOURCE TARGET [SWITCH]: the pairs of one input, each program
# writing TARGET under its own directory (new/ or old/); sets `cells`, the
# row's cells for the input, and `same`, whether the outputs were identical.
paired() {
    local label=$1 source=$2 target=$3 i
    shift 3
    local new_us=() base_us=() ratios=()
    run_once new "$new" "$source" "new/$target" "$@"
    run_once old "$base" "$source" "old/$target" "$@"
    diff -rq new old >/dev/null || same=differ
    for ((i = 0; i < pairs; i++)); do
        run_once new "$new" "$source" "new/$target" "$@"
        new_us+=("$us")
        run_once old "$base" "$source" "old/$target" "$@"
        base_us+=("$us")
        ratios+=("$(awk -v a="${new_us[i]}" -v b="$us" 'BEGIN { printf "%.4f", a / b }')")
    done
    local r lo hi
    r=$(printf '%s\n' "${ratios[@]}" | median)
    lo=$(printf '%s\n' "${ratios[@]}" | sort -g | head -n 1)
    hi=$(printf '%s\n' "${ratios[@]}" | sort -g | tail -n 1)
    if awk -v r="$r" 'BEGIN { exit !(r > 1.03) }'; then slower+=("$format on the $label"); fi
    cells="$(printf '%.3f | %.3f–%.3f' "$r" "$lo" "$hi") | $(seconds "$(printf '%s\n' "${new_us[@]}" | median)") / $(seconds "$(printf '%s\n' "${base_us[@]}" | median)")"
    rm -rf new old
}

for entry in "${formats[@]}"; do
    read -r name switch extension <<<"$entry"
    switches=()
    if [ "$switch" != - ]; then switches=("$switch"); fi
    format="$name (${switch/#-/*.$extension})"
    say "   $format"
    same=identical
    paired sheet sheet.art "sheet.$extension" "${switches[@]}"
    sheet_cells=$cells
    paired archive "$pattern" "*.$extension" "${switches[@]}"
    table+=("| $format | $sheet_cells | $cells | $same |")
done

git_commit() { git -C "$(dirname "$1")" describe --always --dirty --abbrev=12 2>/dev/null || echo "not in a git tree"; }
echo "Machine: $cpus CPUs, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'); both pinned to CPU $cpu;" \
     "$(uname -sr); run $(date -u '+%Y-%m-%d %H:%M UTC')."
echo "new: $new ($(git_commit "$new")); baseline: $base ($(git_commit "$base"))."
echo "Inputs: the ${sheet_size} × ${sheet_size} line-art sheet of make_inputs (run-length ART, $(stat -L -c %s sheet.art) bytes);"
echo "archive: $archive_note, $archive_files files, $archive_bytes bytes, converted in one run (\"$pattern\")."
echo "$pairs pairs a row, new then baseline, after one pair not counted; ratio: new's wall time ÷ the baseline's, pair by pair, and its median; the seconds are medians."
echo
echo "| format | sheet: new ÷ baseline | min–max | sheet s, new / baseline | archive: new ÷ baseline | min–max | archive s, new / baseline | outputs |"
echo "|---|---:|---:|---:|---:|---:|---:|---|"
printf '%s\n' "${table[@]}"
echo
if [ ${#slower[@]} -gt 0 ]; then
    echo "More than 3 % slower than the baseline (median): $(IFS=';'; echo "${slower[*]}" | sed 's/;/; /g')."
else
    echo "No format is more than 3 % slower than the baseline (median)."
fi
