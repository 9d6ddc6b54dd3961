#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
# SPDX-License-Identifier: MIT

# A rerun over outputs that are links: how long `pixshift "*.ART"` takes in
# a directory whose outputs already exist as plain files, as hard links (a
# snapshot made with `cp -al`, as rsnapshot and `rsync --link-dest` make),
# and as symbolic links into another directory (a link farm). Every output
# that is a link makes the guard look for the picture it may lead to, so
# this shows whether a run stays linear in the number of files.
#
#   bench/link_rerun.sh [PIXSHIFT...]      default: build/pixshift
#
# Environment: BENCH_WORK (default a directory on /dev/shm), LINK_COUNTS
# (default "1000 4000 8000"). Prints one Markdown table per program.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=${BENCH_WORK:-/dev/shm/pixshift-link-rerun}
counts=${LINK_COUNTS:-1000 4000 8000}
[ $# -gt 0 ] || set -- "$root/build/pixshift"

seconds_of() {  # runs the command in the directory, prints its wall time
    local dir=$1 start end
    shift
    start=$(date +%s.%N)
    (cd "$dir" && "$@" >/dev/null)
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}

# A directory of `count` copies of one ART sample with their WPG outputs.
make_converted() {
    local dir=$1 count=$2 px=$3 i
    mkdir -p "$dir"
    for ((i = 0; i < count; i++)); do cp "$root/samples/sample_plain.art" "$dir/P$i.ART"; done
    (cd "$dir" && "$px" "*.ART" >/dev/null)
}

for px in "$@"; do
    px=$(cd "$(dirname "$px")" && pwd)/$(basename "$px")
    echo
    echo "$px"
    echo
    echo "| files | plain outputs s | hard-linked snapshot s | symbolic-link farm s |"
    echo "|---:|---:|---:|---:|"
    for count in $counts; do
        rm -rf "$work" && mkdir -p "$work"
        make_converted "$work/plain" "$count" "$px"
        make_converted "$work/hard" "$count" "$px"
        cp -al "$work/hard" "$work/snapshot"
        make_converted "$work/farm" "$count" "$px"
        mkdir -p "$work/store"
        for wpg in "$work"/farm/*.WPG; do
            mv "$wpg" "$work/store/" && ln -s "../store/$(basename "$wpg")" "$wpg"
        done
        plain=$(seconds_of "$work/plain" "$px" "*.ART")
        hard=$(seconds_of "$work/hard" "$px" "*.ART")
        farm=$(seconds_of "$work/farm" "$px" "*.ART")
        printf '| %d | %.2f | %.2f | %.2f |\n' "$count" "$plain" "$hard" "$farm"
    done
    rm -rf "$work"
done
