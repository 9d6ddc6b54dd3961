# SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
# SPDX-License-Identifier: MIT

# Sourced by the project's bash scripts: what more than one of them needs,
# kept once. It sets no shell options and runs nothing when sourced.
#   - pass, fail, check, abort, finish: the checks of a package test
#   - as_root: the sudo rule
#   - apt_get: apt-get that waits a bounded time for a lock another apt holds
#   - wine_environment: Wine's settings for a build's prefix
#   - wine_retrying: a run under Wine, started again when Wine failed to
#     start it

# ---------------------------------------------------------------- checks
# Each check prints PASS: or FAIL: and its description; finish prints the
# closing line and exits 0 when none failed, 1 otherwise.
checks=0
failures=0
pass() { checks=$((checks + 1)); echo "PASS: $*"; }
fail() { checks=$((checks + 1)); failures=$((failures + 1)); echo "FAIL: $*"; }
check() {  # check DESCRIPTION COMMAND...: passes when COMMAND succeeds
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
finish() {
  if [ "$failures" -eq 0 ]; then
    echo "${0##*/}: PASS ($checks checks)"
    exit 0
  fi
  echo "${0##*/}: FAIL ($failures of $checks checks failed)"
  exit 1
}
abort() { fail "$*"; finish; }

# ---------------------------------------------------------------- root
# as_root COMMAND...: COMMAND as root, through sudo when not root already.
as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# ---------------------------------------------------------------- apt
# On its own apt-get stops at once when another apt holds one of its locks,
# as a desktop's automatic updates often do; apt_get waits for them instead,
# for a bounded time: dpkg's lock through apt-get's DPkg::Lock::Timeout, and
# the other locks (the package lists' lock of "update", the download
# cache's), which that option does not cover, by trying again every few
# seconds while apt-get reports one held.

# How long apt_get waits for a lock, in seconds, and how long between tries.
apt_lock_timeout=600
apt_lock_retry_interval=5

# apt_get ARGUMENTS...: apt-get with the arguments, as root; its status, once
# it has run without finding a lock held or the time is up.
apt_get() {
  local log status deadline=$((SECONDS + apt_lock_timeout)) said_waiting=0
  log=$(mktemp)
  while :; do
    status=0
    # Untranslated messages, so that a held lock can be told from other failures.
    as_root env LC_ALL=C apt-get -o "DPkg::Lock::Timeout=$apt_lock_timeout" "$@" 2>"$log" || status=$?
    if [ "$status" = 0 ] || ! grep -q '^E: Could not get lock' "$log" || [ "$SECONDS" -ge "$deadline" ]; then
      cat "$log" >&2
      rm -f "$log"
      return "$status"
    fi
    if [ "$said_waiting" = 0 ]; then
      echo "apt_get: another apt holds a lock; trying again for up to $apt_lock_timeout seconds" >&2
      said_waiting=1
    fi
    sleep "$apt_lock_retry_interval"
  done
}

# ---------------------------------------------------------------- Wine
# wine_environment BUILD_DIR: exports Wine's settings for running the
# programs of the cross build in BUILD_DIR. What the caller exported wins;
# unset, these are filled in:
#   WINEDEBUG=-all                       no debug channels on stderr
#   WINEDLLOVERRIDES="mscoree=;mshtml="  no Mono or Gecko install prompts
#   WINEPREFIX=BUILD_DIR/wine-prefix     the build's own prefix, which
#                                        scripts/wine-session makes
wine_environment() {
  : "${WINEDEBUG=-all}"
  : "${WINEDLLOVERRIDES=mscoree=;mshtml=}"
  if [ -z "${WINEPREFIX-}" ]; then
    WINEPREFIX="$(realpath -m -- "$1")/wine-prefix"
  fi
  export WINEDEBUG WINEDLLOVERRIDES WINEPREFIX
}

# How often a run is tried in all when Wine failed to start it.
wine_start_attempts=3

# wine_never_started STATUS OUT ERR: whether a run that ended with STATUS and
# wrote the files OUT and ERR ended before its Windows program began: status
# 1 and no output, where every program run here prints something. Wine
# without its preloader (Debian ships none) now and then finds the fixed
# address of the shared user data taken ("failed to map the shared user
# data: c0000018", shown only when WINEDEBUG lets errors through).
wine_never_started() {
  [ "$1" = 1 ] && [ ! -s "$2" ] &&
    { [ ! -s "$3" ] || grep -q 'wine: failed to map the shared user data' "$3"; }
}

# wine_retrying OUT ERR COMMAND...: COMMAND, a run of a program under Wine,
# with its standard output in the file OUT and its error in ERR; started
# again, up to wine_start_attempts times in all, while Wine failed to start
# it, with a note on standard error each time. Its status is COMMAND's last.
wine_retrying() {
  local out=$1 err=$2 status attempt=1
  shift 2
  while :; do
    status=0
    "$@" >"$out" 2>"$err" || status=$?
    if [ "$attempt" -ge "$wine_start_attempts" ] || ! wine_never_started "$status" "$out" "$err"; then
      return "$status"
    fi
    echo "${0##*/}: Wine did not start the program of: $*; running it again" >&2
    attempt=$((attempt + 1))
  done
}
