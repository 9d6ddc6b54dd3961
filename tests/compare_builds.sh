#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
# SPDX-License-Identifier: MIT

# Runs two pixshift binaries on the same cases and reports every case where
# they behave differently: standard output, standard error, exit status, or
# the files left in the working directory (names, modes, sizes, sha256).
#
#   tests/compare_builds.sh OLD_PIXSHIFT NEW_PIXSHIFT [BUILD]
#
# Each binary runs in a fresh copy of the case's directory, always at the same
# path and called by the same name, so the names in messages agree. Prints one
# line per differing case with a short diff, one per skipped case, then a
# summary line; the exit status is 0 when every case compared is identical,
# 1 when some differ, 2 when the comparison itself could not run.
#
# The inputs are the pictures of samples/ and pictures made by a small
# generator, the target make_picture of the Linux build folder BUILD (build
# of this repository by default), which is brought up to date. As root, the cases
# of unreadable files run as user 65534 (setpriv), since root reads anything.
# Needs cmake, coreutils, findutils, diffutils and, as root, setpriv.
#
# Either binary may be the WebAssembly build for Node, a name ending in .js,
# run as `node JS`, or a Windows build, a name ending in .exe, run as
# `wine EXE` with Wine's settings of scripts/lib.sh (wine_environment) for
# the folder of the first .exe: what the caller exported wins, and the
# prefix is $WINEPREFIX or that folder's wine-prefix (none is made here; it
# should exist already, or Wine's messages on making it show as a
# difference). This script neither starts nor stops a wineserver: keep one
# running for the prefix (scripts/wine-session start), and each run costs tens
# of milliseconds instead of half a second. When either side is an .exe:
#   - that side's standard output and error, written in text mode, have CR LF
#     turned into LF before they are compared; output files never are;
#   - a run that Wine failed to start (status 1, no output at all) runs again,
#     twice at most, with a note on standard error (wine_retrying).
# When either side is one of these two builds, the cases that
# tests/not_applicable.txt names for it (its rows compare_builds/NAME, the
# build windows or node) run on neither side; each is printed once with its
# reason and counted in the summary.
set -euo pipefail
export LC_ALL=C
umask 022

if [ $# -ne 2 ] && [ $# -ne 3 ]; then
    echo "usage: $0 OLD_PIXSHIFT NEW_PIXSHIFT [BUILD]" >&2
    exit 2
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${3:-$root/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
    echo "compare_builds: not a configured build folder: $build" >&2
    exit 2
fi
. "$root/scripts/lib.sh"
is_exe() { [[ $1 == *.[eE][xX][eE] ]]; }
is_js() { [[ $1 == *.js ]]; }
windows=0  # 1 when either side is a Windows build
node=0     # 1 when either side is the build for Node
for binary in "$1" "$2"; do
    if is_exe "$binary"; then
        [ "$windows" -eq 1 ] || first_exe=$binary
        windows=1
        # Wine needs no execute bit.
        [ -f "$binary" ] && continue
    elif is_js "$binary"; then
        node=1
        # Nor does Node.
        [ -f "$binary" ] && continue
    elif [ -f "$binary" ] && [ -x "$binary" ]; then
        continue
    fi
    echo "compare_builds: not an executable file: $binary" >&2
    exit 2
done
if [ "$windows" -eq 1 ]; then
    if ! command -v wine >/dev/null; then
        echo "compare_builds: running a Windows build needs wine" >&2
        exit 2
    fi
    wine_environment "$(dirname "$first_exe")"
fi
if [ "$node" -eq 1 ] && ! command -v node >/dev/null; then
    echo "compare_builds: running the build for Node needs node" >&2
    exit 2
fi
# The builds of the table's second column that either side is.
builds=()
[ "$windows" -eq 0 ] || builds+=(windows)
[ "$node" -eq 0 ] || builds+=(node)

tmp=$(mktemp -d)
trap 'chmod -R u+rwX "$tmp" 2>/dev/null || true; rm -rf "$tmp"' EXIT
# Reachable by user 65534 for the cases that run as that user.
chmod 755 "$tmp"
mkdir -m 755 "$tmp/bin" "$tmp/bin/old" "$tmp/bin/new" "$tmp/inputs" "$tmp/result"
# Each side's binary is bin/SIDE/NAME, NAME pixshift, pixshift.exe or
# pixshift.js; a run goes through the link bin/NAME that leads to it.
declare -A name_of
for side in old new; do
    if is_exe "$1"; then
        name_of[$side]=pixshift.exe
    elif is_js "$1"; then
        name_of[$side]=pixshift.js
    else
        name_of[$side]=pixshift
    fi
    install -m 755 "$1" "$tmp/bin/$side/${name_of[$side]}"
    shift
done
work=$tmp/work
limit=30  # seconds for one run

drop=()
if [ "$(id -u)" -eq 0 ]; then
    if ! command -v setpriv >/dev/null; then
        echo "compare_builds: running as root needs setpriv (util-linux)" >&2
        exit 2
    fi
    drop=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    if ! "${drop[@]}" test -r "$tmp/bin/old/${name_of[old]}"; then
        echo "compare_builds: user 65534 cannot reach $tmp (set TMPDIR to a directory it can)" >&2
        exit 2
    fi
fi

# ---------------------------------------------------------------- inputs
# The generator, tests/tools/make_picture.cpp, is a target of the build.
cmake --build "$build" --target make_picture >/dev/null
make_picture=$build/make_picture

samples=(sample_plain.art sample_packed.art sample_bare.mac sample_macbin.mac sample_page.pub)
for s in "${samples[@]}"; do cp "$root/samples/$s" "$tmp/inputs/"; done

generated=()
while read -r file kind pattern width height seed; do
    case $file in '' | '#'*) continue ;; esac
    "$make_picture" "$kind" "$pattern" "$width" "$height" "$seed" "$tmp/inputs/$file"
    [ "$width" -eq 0 ] || generated+=("$file")
done <<'EOF'
# file          kind    pattern width height seed
PLAIN1.ART      plain   noise      1    13    11
PLAIN7.ART      plain   noise      7    13    17
PLAIN8.ART      plain   figure     8    13     0
PLAIN9.ART      plain   noise      9    13    19
PLAIN17.ART     plain   figure    17    13     0
PLAIN100.ART    plain   noise    100    37    23
PLAIN2041.ART   plain   noise   2041    37    29
PACKED1.ART     packed  noise      1    13    31
PACKED9.ART     packed  noise      9    13    37
PACKED100.ART   packed  figure   100    37     0
PACKED2041.ART  packed  noise   2041    37    41
EDGE9.ART       leftedge noise     9    13    43
EDGE100.ART     leftedge figure  100    37     0
NOISE.MAC       mac     noise    576   720 12345
ZERO.ART        plain   noise      0    10     1
EOF

# ---------------------------------------------------------------- setup steps
# A case's setup is a list of steps separated by ";", each the name of one of
# these functions and its arguments. They run inside the fresh case directory.
setup_put() { local f; for f in "$@"; do cp "$tmp/inputs/$f" .; done; }  # FILE...
setup_putas() { cp "$tmp/inputs/$1" "$2"; }                              # FILE NAME
setup_cut() { head -c "$2" "$tmp/inputs/$1" >"$1"; }                       # FILE BYTES
setup_bytes() { printf '%b' "${2:-}" >"$1"; }                              # NAME [ESCAPES]
setup_link() { ln -s "$2" "$1"; }                                          # NAME TARGET
setup_mkdir() { mkdir -p "$@"; }                                           # DIR...
setup_lock() { chmod 000 "$@"; locked=1; }                                 # PATH...
# Run as user 65534 (when root), in a directory it may (drop) or may not
# (drop_readonly) write.
setup_drop() { [ ${#drop[@]} -eq 0 ] || chown -R 65534:65534 .; runner=("${drop[@]}"); }
setup_drop_readonly() { runner=("${drop[@]}"); }
# A directory of every input kind in both cases of letters, a file that is no
# picture, a subdirectory that a run never enters, and an output directory.
setup_many() {
    setup_put "${samples[@]}" PLAIN9.ART PACKED100.ART
    setup_putas sample_bare.mac BARE.MAC
    setup_putas sample_page.pub Page.Pub
    printf 'not a picture\n' >NOTES.TXT
    mkdir sub out
    setup_putas PLAIN8.ART sub/INNER.ART
}

trim() {
    local s=$1
    s=${s#"${s%%[![:space:]]*}"}
    echo "${s%"${s##*[![:space:]]}"}"
}

# ---------------------------------------------------------------- not for every build
# Skipped on both sides when either is a build the row names: there they
# differ for a reason of the system, not of the program. The rows
# compare_builds/PATTERN of the shared table; every pattern must match a case.
na_patterns=()
na_builds=()
na_reasons=()
declare -A pattern_used
while IFS=$'\t' read -r pattern row_builds reason; do
    case $pattern in
    compare_builds/*)
        na_patterns+=("${pattern#compare_builds/}")
        na_builds+=("$row_builds")
        na_reasons+=("$reason")
        ;;
    esac
done <"$root/tests/not_applicable.txt"

# not_applicable_reason CASE: sets reason to why CASE is not for a build
# either side is, or to nothing.
not_applicable_reason() {
    local i build
    reason=
    for i in "${!na_patterns[@]}"; do
        # shellcheck disable=SC2053 # the pattern is a glob
        [[ $1 == ${na_patterns[$i]} ]] || continue
        pattern_used[${na_patterns[$i]}]=1
        for build in "${builds[@]}"; do
            if [[ ,${na_builds[$i]}, == *,$build,* ]]; then
                reason=${na_reasons[$i]}
                return 0
            fi
        done
    done
}

# ---------------------------------------------------------------- one case
cases=0
differing=0
skipped=0
runner=()
locked=0

clear_work() {
    if [ "$locked" -eq 1 ]; then
        chmod -R u+rwX "$work" 2>/dev/null || true
        locked=0
    fi
    rm -rf "$work"
}

# What a run left, one or two lines an entry, each beginning with its path:
# symbolic links with their targets (never followed: one may lead to
# /dev/full), regular files with mode, size and sha256, others with type and
# mode.
snapshot() {
    (cd "$work" && find . -mindepth 1 \
        \( -type l -printf '%p -> %l\n' \) -o \
        \( -type f -printf '%p file %m %s bytes\n' -exec sha256sum {} + \) -o \
        -printf '%p %y %m\n' 2>&1 | sed -E 's/^([0-9a-f]{64})  (.*)$/\2 sha256 \1/' | sort) || true
}

# run_side SIDE SETUP STDIN ARG...: one binary on one case; the results go to
# result/SIDE.{out,err,rc,files}. A Windows build that Wine failed to start
# runs again, twice at most; the build for Node runs under node.
run_side() {
    local side=$1 setup=$2 input=$3
    shift 3
    local result=$tmp/result/$side stdin=/dev/null step steps words status=0
    clear_work
    mkdir "$work"
    cd "$work"
    runner=()
    IFS=';' read -ra steps <<<"$setup"
    for step in "${steps[@]}"; do
        read -ra words <<<"$step"
        [ ${#words[@]} -eq 0 ] || "setup_${words[0]}" "${words[@]:1}"
    done
    if [ "$input" != - ]; then
        printf '%b' "$input" >"$tmp/stdin"
        stdin=$tmp/stdin
    fi
    local binary_name=${name_of[$side]}
    ln -sfn "$side/$binary_name" "$tmp/bin/$binary_name"
    if [ "$binary_name" = pixshift ]; then
        timeout -k 5 "$limit" "${runner[@]}" "$tmp/bin/$binary_name" "$@" <"$stdin" >"$result.out" 2>"$result.err" ||
            status=$?
    elif [ "$binary_name" = pixshift.js ]; then
        timeout -k 5 "$limit" "${runner[@]}" node "$tmp/bin/$binary_name" "$@" <"$stdin" >"$result.out" \
            2>"$result.err" || status=$?
    else
        wine_retrying "$result.out" "$result.err" \
            timeout -k 5 "$limit" "${runner[@]}" wine "$tmp/bin/$binary_name" "$@" <"$stdin" || status=$?
        # A Windows build's console messages end their lines in CR LF.
        sed -i -z 's/\r\n/\n/g' "$result.out" "$result.err"
    fi
    echo "$status" >"$result.rc"
    cd "$tmp"
    snapshot >"$result.files"
}

# The arguments as typed in a shell, wildcards quoted.
shown_args() {
    local a out=()
    for a in "$@"; do
        if [[ -z $a || $a == *[\ \*\?\\]* ]]; then out+=("\"$a\""); else out+=("$a"); fi
    done
    echo "${out[*]}"
}

# Up to 8 changed lines of the two sides' FILE (out, err or files), indented:
# "-" the old binary's, "+" the new one's.
short_diff() {
    diff --unchanged-line-format= --old-line-format=$'-%l\n' --new-line-format=$'+%l\n' \
        "$tmp/result/old.$1" "$tmp/result/new.$1" | head -n 8 | sed "s/^/    $1 /" || true
}

# run_case NAME SETUP STDIN ARG...
#   SETUP: setup steps, "" for none; STDIN: printf %b text, or - for none.
run_case() {
    local name=$1 setup=$2 input=$3
    shift 3
    local r=$tmp/result what=() reason
    cases=$((cases + 1))
    not_applicable_reason "$name"
    if [ -n "$reason" ]; then
        skipped=$((skipped + 1))
        echo "skipped: $name: pixshift $(shown_args "$@"): $reason"
        return 0
    fi
    run_side old "$setup" "$input" "$@"
    run_side new "$setup" "$input" "$@"
    cmp -s "$r/old.out" "$r/new.out" || what+=(stdout)
    cmp -s "$r/old.err" "$r/new.err" || what+=(stderr)
    cmp -s "$r/old.rc" "$r/new.rc" || what+=("status $(<"$r/old.rc") -> $(<"$r/new.rc")")
    cmp -s "$r/old.files" "$r/new.files" || what+=(files)
    [ ${#what[@]} -gt 0 ] || return 0
    differing=$((differing + 1))
    local joined
    joined=$(printf '%s, ' "${what[@]}")
    echo "differs: $name: pixshift $(shown_args "$@"): ${joined%, }"
    local stream
    for stream in out err files; do
        cmp -s "$r/old.$stream" "$r/new.$stream" || short_diff "$stream"
    done
}

# ---------------------------------------------------------------- conversions
# Output formats, the rows of tests/formats.txt: name, the extension it
# writes, the arguments after the input (OUT, with the extension when that
# is what picks the format, and the switch).
formats=()
while read -r name switch by _ extension _; do
    case $name in '' | '#'*) continue ;; esac
    arguments=OUT
    [ "$by" = switch ] || arguments+=.${extension^^}
    [ "$switch" = - ] || arguments+=" $switch"
    formats+=("$name|${extension^^}|$arguments")
done <"$root/tests/formats.txt"
for input in "${samples[@]}" "${generated[@]}"; do
    for entry in "${formats[@]}"; do
        IFS='|' read -r label _ rest <<<"$entry"
        read -ra more <<<"$rest"
        run_case "$input $label" "put $input" - "$input" "${more[@]}"
        run_case "$input $label /v" "put $input" - "$input" "${more[@]}" /v
    done
    run_case "$input /x300" "put $input" - "$input" OUT /x300
    run_case "$input /x100 /y50" "put $input" - "$input" OUT.TIF /x100 /y50
done

# ---------------------------------------------------------------- cut inputs
# Each sample cut inside its header and inside its data.
while read -r file cuts; do
    case $file in '' | '#'*) continue ;; esac
    size=$(stat -c %s "$tmp/inputs/$file")
    for n in $cuts $((size / 2)) $((size - 1)); do
        run_case "$file cut at $n" "cut $file $n" - "$file"
        run_case "$file cut at $n /fg" "cut $file $n" - "$file" OUT /fg
    done
done <<'EOF'
# file              header cuts (then half the file, and all but its last byte)
sample_plain.art    0 1 5 8 9
sample_packed.art   1 7 12 13
EDGE9.ART           1 5 8 9
sample_bare.mac     1 100 127 128 300 512
sample_macbin.mac   1 60 128 200 640
sample_page.pub     1 2 100 1000 1571
EOF

# ---------------------------------------------------------------- output on /dev/full
for input in sample_plain.art sample_page.pub; do
    for entry in "${formats[@]}"; do
        IFS='|' read -r label extension rest <<<"$entry"
        read -ra more <<<"$rest"
        more[0]=${more[0]/OUT/FULL}
        run_case "$input $label on /dev/full" "put $input; link FULL.$extension /dev/full" - "$input" "${more[@]}"
    done
done

# ---------------------------------------------------------------- the rest
# name | setup steps | stdin | arguments
while IFS='|' read -r name setup input args; do
    name=$(trim "$name")
    case $name in '' | '#'*) continue ;; esac
    read -ra argv <<<"$args"
    run_case "$name" "$(trim "$setup")" "$(trim "$input")" "${argv[@]}"
done <<'EOF'
# Reports and the help screen
version               |                                    | -                | --version
version, more after   |                                    | -                | --version /q sample_plain.art
no arguments, n       |                                    | n                |
no arguments, EOF     |                                    | -                |
help, n               |                                    | n                | --help
help, other key       |                                    | x                | --help
help, every page      |                                    | y\ny\ny\ny\n     | --help
help /?, every page   |                                    | y\n\nY\ny\n      | /?
help, two pages       |                                    | yn               | --help
help after a picture  | put sample_plain.art               | n                | sample_plain.art --help
# Unknown switches
switch /q             |                                    | -                | /q
switch /q, picture    | put sample_plain.art               | -                | sample_plain.art /q
switch /q, then help  |                                    | n                | /q --help
help, then /q         |                                    | n                | --help /q
switch lone /         | put sample_plain.art               | -                | sample_plain.art /
switch lone -         | put sample_plain.art               | -                | sample_plain.art -
switch -?             |                                    | -                | -?
switch --HELP         |                                    | -                | --HELP
switch /PIC.ART       | put sample_plain.art               | -                | /PIC.ART
# Missing and unusable inputs
missing file          |                                    | -                | nosuch.art
missing, no extension |                                    | -                | nosuch
no match              | put sample_plain.art               | -                | *.XYZ
missing directory     |                                    | -                | nodir/*.ART
unreadable input      | put sample_plain.art; lock sample_plain.art; drop | - | sample_plain.art
unreadable in a run   | many; lock sample_packed.art; drop | -                | *.* out/
unlistable directory  | mkdir locked; putas sample_plain.art locked/A.ART; lock locked; drop | - | locked/*.ART
input a directory     | mkdir DIR.ART                      | -                | DIR.ART
empty ART             | bytes EMPTY.ART                    | -                | EMPTY.ART
ART of 1 byte         | bytes ONE.ART \x00                 | -                | ONE.ART
ART, unknown kind     | bytes ODD.ART \x12\x34\x56\x78     | -                | ODD.ART
ART of width 0        | put ZERO.ART                       | -                | ZERO.ART
MAC of 10 bytes       | bytes SHORT.MAC 0123456789         | -                | SHORT.MAC
PUB, not AA AA        | putas sample_bare.mac BARE.PUB     | -                | BARE.PUB
# Unusable outputs
output dir missing    | put sample_plain.art               | -                | sample_plain.art nodir/OUT.TIF
output a directory    | put sample_plain.art; mkdir OUT.WPG | -               | sample_plain.art OUT.WPG
output dir read-only  | put sample_plain.art; drop_readonly | -               | sample_plain.art OUT.TIF
output hidden .WPG    | put sample_plain.art               | -                | sample_plain.art .
output ./             | put sample_plain.art               | -                | sample_plain.art ./
output under a file   | put sample_plain.art               | -                | sample_plain.art sample_plain.art/OUT.WPG
# The output would replace the input, or another picture
output = input        | put sample_plain.art               | -                | sample_plain.art sample_plain.art
output = input, MAC   | put sample_bare.mac                | -                | sample_bare.mac sample_bare.mac
output = input, case  | put sample_plain.art               | -                | SAMPLE_PLAIN.ART sample_plain.art
output links to input | put sample_plain.art; link SAME.WPG sample_plain.art | - | sample_plain.art SAME.WPG
output links to picture | put sample_plain.art sample_packed.art; link OTHER.WPG sample_packed.art | - | sample_plain.art OTHER.WPG
shell-expanded *.ART  | put sample_packed.art sample_plain.art | -            | sample_packed.art sample_plain.art
shell-expanded *.MAC  | put sample_bare.mac sample_macbin.mac | -             | sample_bare.mac sample_macbin.mac
output onto a PUB     | put sample_plain.art sample_page.pub | -              | sample_plain.art sample_page.pub
output onto PUB, /ft  | put sample_plain.art sample_page.pub | -              | sample_plain.art sample_page.pub /ft
# Output names
name OUT.TIFF         | put sample_plain.art               | -                | sample_plain.art OUT.TIFF
name out.Tif          | put sample_plain.art               | -                | sample_plain.art out.Tif
name OUT.XYZ          | put sample_plain.art               | -                | sample_plain.art OUT.XYZ
name OUT.TIF /fp      | put sample_plain.art               | -                | sample_plain.art OUT.TIF /fp
name out/             | put sample_plain.art; mkdir out    | -                | sample_plain.art out/
name out\             | put sample_plain.art; mkdir out    | -                | sample_plain.art out\
name without extension | put sample_plain.art              | -                | sample_plain
name upper, no ext    | put PLAIN9.ART                     | -                | plain9
option number /fq5 /fb | put sample_plain.art              | -                | sample_plain.art OUT /fq5 /fb
densities /x0 /y300   | put sample_packed.art              | -                | sample_packed.art OUT /x0 /y300
density /x70000       | put sample_packed.art              | -                | sample_packed.art OUT.TIF /x70000
density /x-5          | put sample_plain.art               | -                | sample_plain.art OUT.TIF /x-5
# Runs over many files
many *.* default      | many                               | -                | *.*
many *.* out/         | many                               | -                | *.* out/
many *.* *.TIF        | many                               | -                | *.* *.TIF
many *.* *.*          | many                               | -                | *.* *.*
many * NEW.TIF        | many                               | -                | * NEW.TIF
many * out/ /fg       | many                               | -                | * out/ /fg
many *.art /fp /v     | many                               | -                | *.art /fp /v
many *.MAC *.GIF      | many                               | -                | *.MAC *.GIF /v
many ?AMPLE*          | many                               | -                | ?AMPLE* out/ /fi
many sub/*.*          | many                               | -                | sub/*.* out/
many *.* to /dev/full | many; link full.tif /dev/full      | -                | *.* full.tif
many *.* missing dir  | many                               | -                | *.* nodir/
EOF

for pattern in "${na_patterns[@]}"; do
    if [ -z "${pattern_used[$pattern]+set}" ]; then
        echo "compare_builds: tests/not_applicable.txt names no case: compare_builds/$pattern" >&2
        exit 2
    fi
done
if [ "$skipped" -gt 0 ]; then
    summary="$cases cases: $((cases - differing - skipped)) identical"
    [ "$differing" -eq 0 ] || summary+=", $differing differ"
    echo "compare_builds: $summary, $skipped skipped as not for the ${builds[*]} build (reasons above)"
    [ "$differing" -eq 0 ] || exit 1
    exit 0
fi
if [ "$differing" -eq 0 ]; then
    echo "compare_builds: $cases cases, all identical"
    exit 0
fi
echo "compare_builds: $differing of $cases cases differ"
exit 1
