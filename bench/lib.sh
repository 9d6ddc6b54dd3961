# SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
# SPDX-License-Identifier: MIT

# What the benchmark scripts share, sourced by them with `root` set to the
# source tree: the Release tree of their helpers, the rows of
# tests/formats.txt, and the clip-art inputs of make_inputs, made again only
# when the generator or its arguments change.

bench_build=$root/build-bench
make_inputs=$bench_build/bench/make_inputs
archive_count=2000
sheet_size=16000

# build_bench_targets TARGET...: brings the targets of the benchmarks'
# Release tree up to date (BENCH_JOBS: parallel jobs, default every CPU).
build_bench_targets() {
    cmake -S "$root" -B "$bench_build" -DCMAKE_BUILD_TYPE=Release -DPIXSHIFT_TESTS=OFF >/dev/null
    cmake --build "$bench_build" -j"${BENCH_JOBS:-$(nproc)}" --target "$@" >/dev/null
}

# format_rows: one line "name switch by extension tables" for every row of
# tests/formats.txt.
format_rows() {
    local name switch by option extension decoders tables
    while read -r name switch by option extension decoders tables; do
        case $name in '' | '#'*) continue ;; esac
        echo "$name $switch $by $extension $tables"
    done <"$root/tests/formats.txt"
}

# program_formats: "name switch extension" for the rows of the "program"
# table, the formats the tests run the program over every input kind in.
program_formats() {
    local name switch by extension tables
    format_rows | while read -r name switch by extension tables; do
        if [[ ,$tables, == *,program,* ]]; then echo "$name $switch $extension"; fi
    done
}

# inputs_stamp [ARG...]: what the inputs made by make_inputs ARG... depend on.
inputs_stamp() { echo "$(sha256sum "$make_inputs" | cut -c1-16) $*"; }

# make_archive DIR [W H]: DIR holds the clip-art archive of make_inputs
# (archive_count line-art ART files, mixed sizes, or all W x H).
make_archive() {
    local dir=$1 stamp
    shift
    stamp=$(inputs_stamp "$@")
    if [ "$(cat "$dir/stamp" 2>/dev/null)" != "$stamp" ]; then
        printf 'making the archive in %s\n' "$(realpath -m "$dir")" >&2
        rm -rf "$dir" && mkdir -p "$dir"
        "$make_inputs" archive "$dir" $archive_count "$@"
        echo "$stamp" >"$dir/stamp"
    fi
}

# make_sheet DIR: DIR/sheet.art (run-length ART) and DIR/sheet.pbm, the
# sheet_size x sheet_size line-art sheet of make_inputs.
make_sheet() {
    local stamp
    stamp=$(inputs_stamp sheet)
    if [ "$(cat "$1/sheet.stamp" 2>/dev/null)" != "$stamp" ]; then
        printf 'making the %s² sheet in %s\n' "$sheet_size" "$(realpath -m "$1")" >&2
        mkdir -p "$1"
        "$make_inputs" sheet $sheet_size $sheet_size "$1/sheet.art" "$1/sheet.pbm"
        echo "$stamp" >"$1/sheet.stamp"
    fi
}
