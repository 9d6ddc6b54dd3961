#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
# SPDX-License-Identifier: MIT

# Makes the pictures of docs/ again: the shipped samples converted to PNG by
# pixshift itself, with the command the README shows beside them.
#
#   docs/make_pictures.sh [PIXSHIFT]     (default: build/pixshift)
#
# A test converts the samples the same way and requires these very bytes.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
pixshift=$(realpath "${1:-$root/build/pixshift}")
cd "$root"
# web.png, the web page's screenshot, is scripts/test-web-page --update-docs's.
find docs -maxdepth 1 -name '*.png' ! -name web.png -delete
"$pixshift" "samples/*.*" docs/ /fn >/dev/null
ls docs/*.png | grep -v '/web\.png$'
