#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
# SPDX-License-Identifier: MIT

# Writes the seed corpora of the fuzz targets into fuzz/corpus/: the sample
# pictures behind control bytes, and tiny hand-made headers and coded lines.
# The layouts of the control bytes are described in harness/fuzz_targets.h.
set -euo pipefail
cd "$(dirname "$0")"
samples=../samples
rm -f corpus/unpack_row/* corpus/conversion/* corpus/command_line/*

bytes() { printf "$(printf '\\x%s' "$@")"; }   # bytes 0a ff ... -> raw bytes
le16() { bytes "$(printf '%02x' $(($1 & 255)))" "$(printf '%02x' $((($1 >> 8) & 255)))"; }

# unpack_row: length, rows, fault byte, coded stream
row() { local name=$1 length=$2 rows=$3 fault=$4; shift 4
        { le16 "$length"; bytes "$rows" "$fault"; bytes "$@"; } > "corpus/unpack_row/$name"; }
row literal 3 00 00 02 11 22 33
row repeat 3 00 00 fe 55
row noop_and_cut_run 3 01 00 80 00 ab fd 77 99
row literal_excess 3 01 00 04 01 02 03 04 05 06 07
row end_of_file 72 01 00 01 12
row read_error 72 03 81 81 0f 7f
row empty_line 0 02 00 00
{ le16 72; bytes 07 00; tail -c +513 "$samples/sample_bare.mac" | head -c 1200; } > corpus/unpack_row/macpaint_lines
{ le16 28; bytes 0f 00; tail -c +13 "$samples/sample_packed.art" | head -c 800; } > corpus/unpack_row/art_lines

# conversion: kind, row, option, flags, x, y, fault, file
conv() { local name=$1 kind=$2 format=$3 option=$4 flags=$5 x=$6 y=$7 fault=$8 file=$9
         { bytes "$kind" "$format"; le16 "$option"; bytes "$flags"; le16 "$x"; le16 "$y"; le16 "$fault"; cat "$file"; } \
           > "corpus/conversion/$name"; }
conv plain_wpg       00 01 0     00 0   0   0    "$samples/sample_plain.art"
conv packed_tif_mm   00 00 65535 00 0   0   0    "$samples/sample_packed.art"
conv bare_gif        01 06 0     00 0   0   0    "$samples/sample_bare.mac"
conv macbin_pcx_rev  01 07 0     01 0   0   0    "$samples/sample_macbin.mac"
conv pub_img         02 05 0     00 300 300 0    "$samples/sample_page.pub"
conv plain_bit       00 03 0     01 0   150 0    "$samples/sample_plain.art"
conv packed_rle      00 04 1     00 0   0   0    "$samples/sample_packed.art"
conv pub_scg         02 02 0     00 100 0   0    "$samples/sample_page.pub"
conv plain_disk_full 00 01 0     02 0   0   100  "$samples/sample_plain.art"
conv mac_read_error  01 01 0     04 0   0   3000 "$samples/sample_bare.mac"
conv page_png        02 08 9     00 0   0   0    "$samples/sample_page.pub"
conv packed_png_full 00 08 0     02 0   0   300  "$samples/sample_packed.art"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
{ bytes 00 00; le16 20; le16 0; le16 2; bytes f0 0f aa 55 01 02 03 04; } > "$tmp/plain20"
{ bytes ff ff; le16 300; le16 0; le16 20; le16 3; le16 0; bytes 02 11 22 33 fe 55 80 00 ab fd 77; } > "$tmp/packed20"
{ le16 5; le16 25; le16 2; le16 4; bytes f0 0f aa 55 01 02 03 04; } > "$tmp/left_edge20"
{ bytes 00 00 05; } > "$tmp/short_art"
{ bytes 12 34 00 00 00 00 00 00; } > "$tmp/foreign_art"
{ head -c 100 /dev/zero; } > "$tmp/mac100"
{ bytes 00 0a; head -c 63 /dev/zero; printf PNTG; head -c 59 /dev/zero; } > "$tmp/macbinary128"
{ bytes aa aa; } > "$tmp/pub_signature"
{ bytes 00 00; le16 65528; le16 0; le16 1; } > "$tmp/widest_plain"
conv tiny_plain_tif   00 00 0 00 0 0 0 "$tmp/plain20"
conv tiny_packed_wpg  00 01 0 00 0 0 0 "$tmp/packed20"
conv tiny_edge_png    00 08 0 00 0 0 0 "$tmp/left_edge20"
conv short_art        00 01 0 00 0 0 0 "$tmp/short_art"
conv foreign_art      00 01 0 00 0 0 0 "$tmp/foreign_art"
conv mac_100_bytes    01 01 0 00 0 0 0 "$tmp/mac100"
conv macbinary_empty  01 03 0 00 0 0 0 "$tmp/macbinary128"
conv pub_only_header  02 07 0 00 0 0 0 "$tmp/pub_signature"
conv widest_plain_gif 00 06 0 00 0 0 0 "$tmp/widest_plain"

# command_line: arguments separated by 0 bytes; after a lone 01, match names
cl() { local name=$1; shift; local IFS=$'\x1f'; printf '%s' "$*" | tr '\037' '\000' > "corpus/command_line/$name"; }
cl plain PIC
cl tif_motorola PIC OUT.TIF /ft-1
cl directory_output '*.ART' 'C:\OUT\' $'\x01' PIC1.ART PIC2.ART
cl densities /x300 /y150 /v in.mac '*.*' $'\x01' A.MAC B.MAC
cl unknown_switch /q
cl lone_dot pic.art . /fp
cl long_extension in out.tiff
cl empty_switches /f - /x
cl new_tif '*.art' NEW.TIF $'\x01' PIC1.ART PIC2.ART README.TXT
cl wildcard_output 'dir\*.art' '*.tif' /fg12 $'\x01' x.art
