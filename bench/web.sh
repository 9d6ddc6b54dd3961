#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
# SPDX-License-Identifier: MIT

# The web page's figures (bench/web_page.mjs): module size, time to ready,
# and conversions in headless Chromium against the native build.
#
#   bench/web.sh [WEB_BUILD [LINUX_BUILD]]     (default: build-web build-bench)
#
# Brings the site and the native pixshift and make_inputs up to date; the
# native side is bench/run's Release build by default, configured here when
# missing. The inputs (about 35 MB) go to BENCH_WORK (default
# /dev/shm/pixshift-web-bench) and are kept. Needs scripts/install-browser-deps.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
web_build=${1:-$root/build-web}
linux_build=${2:-$root/build-bench}
work=${BENCH_WORK:-/dev/shm/pixshift-web-bench}
if [ ! -f "$linux_build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$linux_build" -DCMAKE_BUILD_TYPE=Release -DPIXSHIFT_TESTS=OFF >/dev/null
fi
cmake --build "$web_build" --target pixshift_site >/dev/null
cmake --build "$linux_build" --target pixshift make_inputs -j"$(nproc)" >/dev/null
exec node "$root/bench/web_page.mjs" "$web_build/site" "$linux_build" "$work"
