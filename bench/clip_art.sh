#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
# SPDX-License-Identifier: MIT

# The work users give pixshift: a clip-art archive of 2,000 line-art
# pictures (88 x 52 up to 640 x 480, made by `make_inputs archive`), and one
# of 2,000 pictures of 88 x 52 (the commonest size), each converted
# in one run to every format, on a memory file system and on the disk,
# against a bare copy of the same files (copy_files: open, read, create,
# write, close per file), the general image tools and, for PNG, zlib's
# deflate of the same image data alone (deflate_floor); then a 16000 x 16000
# line-art sheet (`make_inputs sheet`) to PNG against pnmtopng, gm and ffmpeg.
# Prints Markdown tables; nothing asserts.
#
#   bench/clip_art.sh [PIXSHIFT]     (default: a Release build of this tree)
#
# Environment:
#   BENCH_WORK      the memory file system's work directory
#                   (default /dev/shm/pixshift-bench)
#   BENCH_DISK      the disk's work directory (default build-bench/disk)
#   BENCH_RUNS      paired runs of pixshift and the copy per row (default 5)
#   BENCH_IM_BATCH  how many of the pictures ImageMagick and deark convert,
#                   one second's work or so, scaled up to 2,000 in the table
#                   (default 100)
#
# Pairing: each of the runs times pixshift and then the copy straight
# after it, so both meet the same machine; the table gives the best of each.
# The formats are the rows of tests/formats.txt in its "program" table.
set -Eeuo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/bench/lib.sh"
build=$bench_build
memory=${BENCH_WORK:-/dev/shm/pixshift-bench}/clip_art
disk=${BENCH_DISK:-$build/disk}
runs=${BENCH_RUNS:-5}
im_batch=${BENCH_IM_BATCH:-100}
count=$archive_count

say() { printf '%s\n' "$*" >&2; }
trap 'say "bench/clip_art.sh: stopped by a failed command at line $LINENO"' ERR

missing=()
for tool in /usr/bin/time gm pnmtopng ffmpeg /usr/bin/convert /usr/bin/mogrify cmake c++; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
    say "missing: ${missing[*]}"
    say "apt-get install time graphicsmagick netpbm ffmpeg imagemagick cmake g++"
    exit 1
fi

say "building a Release pixshift in $build"
build_bench_targets pixshift make_inputs copy_files deflate_floor
px=$(realpath "${1:-$build/pixshift}")
copy=$build/bench/copy_files
deflate_floor=$build/bench/deflate_floor

mapfile -t formats < <(program_formats)

# The formats held to 1.4 x the copy on the memory file system, and PNG to
# 3 x; GIF and Manuscript are figures.
target_of() {
    case $1 in
    tif* | wpg | img | pcx) echo 1.4 ;;
    png) echo 3 ;;
    *) echo "" ;;
    esac
}

# measure COMMAND: runs the shell COMMAND once and sets `us` (its wall time,
# microseconds) and `rss` (its peak resident set, KiB).
measure() {
    local t0 t1
    t0=${EPOCHREALTIME/./}
    if ! /usr/bin/time -f %M -o "$work/rss" sh -c "$1" >/dev/null 2>"$work/stderr"; then
        say "failed: $1"
        cat "$work/stderr" >&2
        exit 1
    fi
    t1=${EPOCHREALTIME/./}
    us=$((t1 - t0))
    rss=$(tail -n 1 "$work/rss")
}

seconds() { awk -v us="$1" 'BEGIN { printf "%.4f", us / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
verdict() { awk -v v="$1" -v l="$2" 'BEGIN { print (v <= l) ? "met" : "missed" }'; }
bytes_in() { find "$1" -maxdepth 1 -type f -name "*.$2" -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'; }

table=()
row() { table+=("| $1 | $2 | $3 | $4 | $5 | $6 | $7 |"); }

# paired LABEL SWITCH EXTENSION: pixshift over the archive and the copy,
# `runs` times each, alternating.
paired() {
    local best_px=-1 best_copy=-1 peak=0 i
    for ((i = 0; i < runs; i++)); do
        rm -rf out copy && mkdir out copy
        measure "cd archive && exec '$px' '*.art' ../out/ $2"
        if [ $best_px -lt 0 ] || [ $us -lt $best_px ]; then best_px=$us; fi
        if [ "$rss" -gt $peak ]; then peak=$rss; fi
        measure "exec '$copy' archive copy .art"
        if [ $best_copy -lt 0 ] || [ $us -lt $best_copy ]; then best_copy=$us; fi
    done
    px_us=$best_px
    local r target limit
    r=$(ratio $best_px $best_copy)
    limit=$(target_of "$3")
    target=""
    if [ -n "$limit" ] && [ "$fs" = tmpfs ]; then target="≤ $limit: $(verdict "$r" "$limit")"; fi
    row "$fs: $1" "pixshift" "$(seconds $best_px)" "$peak" "$(bytes_in out "$3")" "$r" "$target"
    row "" "copy_files (the copy)" "$(seconds $best_copy)" "" "$archive_bytes" "1.00" ""
    copy_us=$best_copy
}

# peer NAME RUNS FILES COMMAND EXTENSION: COMMAND converts FILES of the
# archive's pictures in a directory of its own (peer/), RUNS times; its
# best time is scaled to the whole archive.
peer() {
    local best=-1 peak=0 i
    rm -rf peer && mkdir peer
    local pictures=(archive/*.art)
    cp -t peer "${pictures[@]:0:$3}"
    for ((i = 0; i < $2; i++)); do
        rm -f peer/*."$5"
        measure "cd peer && $4"
        if [ $best -lt 0 ] || [ $us -lt $best ]; then best=$us; fi
        if [ "$rss" -gt $peak ]; then peak=$rss; fi
    done
    local scaled=$((best * count / $3)) name=$1 size
    size=$(bytes_in peer "$5")
    if [ "$3" != $count ]; then
        name="$name ($3 files, time × $((count / $3)))"
        size="$size ($3 files)"
    fi
    row "" "$name" "$(seconds $scaled)" "$peak" "$size" "$(ratio $scaled "$copy_us")" "pixshift $(ratio "$px_us" $scaled) × its time"
    rm -rf peer
}

# zlib_floor: zlib's deflate of the archive's PNG image data alone, in
# memory (deflate_floor), beside the PNG row: what no file work can lower.
zlib_floor() {
    local line seconds bytes
    line=$("$deflate_floor" archive "$runs")
    seconds=$(sed -n 's/.*: \([0-9.]*\) s$/\1/p' <<<"$line")
    bytes=$(sed -n 's/.*, \([0-9]*\) deflated,.*/\1/p' <<<"$line")
    local us
    us=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 1e6 }')
    row "" "zlib alone: the image data deflated in memory (deflate_floor)" "$seconds" "" "$bytes (IDAT data)" \
        "$(ratio "$us" "$copy_us")" "pixshift $(ratio "$px_us" "$us") × its time"
}

# archive_run FS DIRECTORY KIND [W H]: the archive of KIND (mixed sizes, or
# all W x H) made in DIRECTORY/KIND, converted to every format.
archive_run() {
    fs=$1
    work=$2
    local kind=$3
    shift 3
    mkdir -p "$work/$kind"
    cd "$work/$kind"
    make_archive archive "$@"
    archive_bytes=$(bytes_in archive art)
    archive_sizes+=("$fs, $kind: $archive_bytes bytes")
    for entry in "${formats[@]}"; do
        read -r name switch extension <<<"$entry"
        say "   $fs, $kind: $name"
        paired "$count $kind ART → $name ($switch)" "$switch" "$extension"
        case $extension in
        png)
            zlib_floor
            peer "gm mogrify -format png" 3 $count "exec gm mogrify -format png *.art" png
            peer "ImageMagick mogrify -format png" 1 "$im_batch" "exec /usr/bin/mogrify -format png *.art" png
            peer "ImageMagick convert, one process per file" 1 "$im_batch" \
                'for f in *.art; do /usr/bin/convert "$f" "${f%.art}.png" || exit 1; done' png
            if command -v deark >/dev/null 2>&1; then
                peer "deark, one process per file" 1 "$im_batch" \
                    'for f in *.art; do deark -q -o "${f%.art}" "$f" || exit 1; done' png
            fi
            ;;
        tif | gif | pcx)
            peer "gm mogrify -format $extension" 3 $count "exec gm mogrify -format $extension *.art" "$extension"
            ;;
        esac
    done
    rm -rf out copy
}

MAGICK_CONFIGURE_PATH=$memory/magick
export MAGICK_CONFIGURE_PATH
mkdir -p "$MAGICK_CONFIGURE_PATH"
# ImageMagick's default policy refuses a 256-megapixel picture.
cat >"$MAGICK_CONFIGURE_PATH/policy.xml" <<'EOF'
<policymap>
  <policy domain="resource" name="memory" value="16GiB"/>
  <policy domain="resource" name="map" value="16GiB"/>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
  <policy domain="resource" name="area" value="4GP"/>
  <policy domain="resource" name="disk" value="16GiB"/>
</policymap>
EOF

say "1. the archives on the memory file system ($memory) and on the disk ($disk)"
archive_sizes=()
archive_run tmpfs "$memory" mixed
archive_run tmpfs "$memory" 88×52 88 52
archive_run disk "$disk" mixed
archive_run disk "$disk" 88×52 88 52

# ---------------------------------------------------------------- the sheet
say "2. the ${sheet_size}² line-art sheet to PNG"
work=$memory
cd "$work"
make_sheet .
sheet=()
sheet_row() { sheet+=("| $1 | $2 | $3 | $4 | $5 |"); }
best_of() {  # RUNS COMMAND OUTPUT: sets best (µs), peak and size
    local i
    best=-1 peak=0
    for ((i = 0; i < $1; i++)); do
        rm -f "$3"
        measure "$2"
        if [ $best -lt 0 ] || [ $us -lt $best ]; then best=$us; fi
        if [ "$rss" -gt $peak ]; then peak=$rss; fi
    done
    size=$(stat -c %s "$3")
}
best_of 5 "exec '$px' sheet.art sheet.png" sheet.png
sheet_px=$best
sheet_row "pixshift" "$(seconds $best)" "$peak" "$size" ""
declare -A sheet_peer=(
    [pnmtopng]="exec pnmtopng -size '2835 2835 1' sheet.pbm > peer.png"
    [gm convert]="exec gm convert sheet.pbm peer.png"
    [ffmpeg -pix_fmt monob]="exec ffmpeg -v error -y -i sheet.pbm -pix_fmt monob peer.png"
)
for name in pnmtopng "gm convert" "ffmpeg -pix_fmt monob"; do
    best_of 3 "${sheet_peer[$name]}" peer.png
    sheet_row "$name" "$(seconds $best)" "$peak" "$size" "$(ratio $sheet_px $best)"
done
rm -f sheet.png peer.png

# ---------------------------------------------------------------- report
cpu=$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')
echo "Machine: $(nproc) CPUs, $cpu; $(uname -sr); run $(date -u '+%Y-%m-%d %H:%M UTC')."
echo "pixshift: $px"
echo "Archives of $count line-art ART files each, mixed sizes (88 × 52 to 640 × 480) and all 88 × 52;"
echo "$(IFS=';'; echo "${archive_sizes[*]}" | sed 's/;/; /g'); best of $runs paired runs."
echo
echo "| conversion | tool | wall s | peak RSS KiB | output bytes | ÷ copy | target |"
echo "|---|---|---:|---:|---:|---:|---|"
printf '%s\n' "${table[@]}"
echo
echo "${sheet_size} × ${sheet_size} line-art sheet to PNG (ART $(stat -c %s "$memory/sheet.art") bytes run-length coded; the peers read it as a PBM):"
echo
echo "| tool | wall s | peak RSS KiB | PNG bytes | pixshift ÷ tool |"
echo "|---|---:|---:|---:|---:|"
printf '%s\n' "${sheet[@]}"
