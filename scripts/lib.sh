# SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
# SPDX-License-Identifier: MIT

# Sourced by the project's bash scripts: what more than one of them needs,
# kept once. It sets no shell options and runs nothing when sourced.
#   - pass, fail, check, abort, finish: the checks of a package test
#   - as_root: the sudo rule
#   - apt_get: apt-get that waits a bounded time for a lock another apt holds
#   - add_main_suite_sources: a deb-src entry for the release's main suite,
#     for the cross builds' libraries
#   - fetch_source_package: one of Debian's source packages, unpacked
#   - fetch_spng_source, fetch_utf8proc_source: libspng's and utf8proc's,
#     at the versions the Linux build links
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

# ---------------------------------------------------------------- deb-src
# The cross builds compile libraries from Debian's source packages, which
# need a deb-src entry. It is added for the release's main suite, from the
# mirror the machine's own apt sources use for it, in a file of its own; the
# security suite serves no sources here, so it gets none.
main_suite_sources_file=/etc/apt/sources.list.d/pixshift-deb-src.sources

# main_suite_entry SUITE: the first deb entry of the machine's own apt
# sources that serves SUITE, in deb822 (.sources) or one-line (.list) form:
# its URI and its key ring, printed as "URI KEYRING" (KEYRING may be empty).
main_suite_entry() {
  local suite=$1 f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] && [ "$f" != "$main_suite_sources_file" ] || continue
    awk -v suite="$suite" '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ") && enabled != "no" && uris != "") {
          split(uris, u, " "); print u[1], keyring
        }
        types = suites = uris = keyring = enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { next }
      { key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, "")
        if (key == "types") types = $0; else if (key == "suites") suites = $0
        else if (key == "uris") uris = $0; else if (key == "signed-by") keyring = $0
        else if (key == "enabled") enabled = tolower($0) }
      END { flush() }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    # deb [option=value ...] URI SUITE COMPONENT...
    awk -v suite="$suite" '
      $1 != "deb" { next }
      { keyring = ""; i = 2
        if ($2 ~ /^\[/) {
          for (; i <= NF; i++) {
            if ($i ~ /signed-by=/) { keyring = $i; sub(/.*signed-by=/, "", keyring); sub(/\]$/, "", keyring) }
            if ($i ~ /\]$/) { i++; break }
          }
        }
        if ($(i + 1) == suite) print $i, keyring }' "$f"
  done
}

# add_main_suite_sources: writes main_suite_sources_file, as root, unless it
# exists; the caller runs apt-get update. Fails with a message on standard
# error when the release or its deb entry cannot be found.
add_main_suite_sources() {
  local suite uri keyring
  [ ! -e "$main_suite_sources_file" ] || return 0
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME-}")
  if [ -z "$suite" ]; then
    echo "${0##*/}: no VERSION_CODENAME in /etc/os-release" >&2
    return 1
  fi
  read -r uri keyring < <(main_suite_entry "$suite" | head -n 1) || true
  if [ -z "${uri-}" ]; then
    echo "${0##*/}: no deb entry for the suite $suite in the apt sources" >&2
    return 1
  fi
  {
    echo "# Source packages of the release's main suite, from the machine's own"
    echo "# mirror, for the libraries the cross builds compile."
    echo "Types: deb-src"
    echo "URIs: $uri"
    echo "Suites: $suite"
    echo "Components: main"
    [ -z "$keyring" ] || echo "Signed-By: $keyring"
  } | as_root tee "$main_suite_sources_file" >/dev/null
}

# fetch_source_package PACKAGE VERSION TREE: Debian's source package
# PACKAGE at VERSION, with Debian's patches applied, unpacked into the
# directory TREE, which it replaces; the package's files are kept in
# TREE.src/. A TREE already holding that version is kept as it is. Fails
# with a message on standard error.
fetch_source_package() {
  local package=$1 version=$2 tree=$3 served tool unpacked apt_options=(-qq)
  local me=${0##*/}
  for tool in apt-get apt-cache dpkg-source dpkg-parsechangelog; do
    command -v "$tool" >/dev/null || { echo "$me: $tool is missing: install dpkg-dev" >&2; return 1; }
  done
  if [ -e "$tree/debian/changelog" ] &&
     [ "$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Version 2>/dev/null)" = "$version" ]; then
    echo "$me: $package $version already in $tree"
    return 0
  fi
  served="$(apt-cache showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p' | sort -u)"
  if [ -z "$served" ]; then
    echo "$me: no source package $package is known to apt: the install script of this build" \
         "adds the deb-src entry and runs apt-get update" >&2
    return 1
  fi
  if ! grep -qxF "$version" <<<"$served"; then
    echo "$me: $package $version is wanted, but the source suite serves $(paste -sd' ' <<<"$served")" >&2
    return 1
  fi
  # As root, apt fetches into a directory its _apt user cannot write and says
  # so on every run; let it fetch as root without the warning.
  if [ "$(id -u)" = 0 ]; then apt_options+=(-o APT::Sandbox::User=root); fi
  rm -rf "$tree.src" "$tree"
  mkdir -p "$tree.src"
  echo "$me: fetching $package $version"
  (cd "$tree.src" && apt-get "${apt_options[@]}" source "$package=$version" >/dev/null)
  # The one directory the package unpacked into.
  unpacked=$(find "$tree.src" -mindepth 1 -maxdepth 1 -type d)
  if [ -z "$unpacked" ] || [ "$(wc -l <<<"$unpacked")" -ne 1 ] || [ ! -e "$unpacked/debian/changelog" ]; then
    echo "$me: the source package $package did not unpack into one directory of $tree.src" >&2
    return 1
  fi
  # Moved into place last: a tree there is a whole one.
  mv "$unpacked" "$tree"
  echo "$me: $package $version in $tree"
}

# Debian's source versions of the libraries the cross builds compile in;
# the Linux build's -dev packages must be the same.
spng_source_version=0.7.3-3
utf8proc_source_version=2.8.0-1

# fetch_linked_source SOURCE VERSION_VARIABLE DEV_PACKAGE TREE: the source
# package SOURCE at the version VERSION_VARIABLE holds, into TREE, as
# fetch_source_package; fails when the Linux build links another version
# (DEV_PACKAGE's).
fetch_linked_source() {
  local source=$1 variable=$2 dev_package=$3 tree=$4 version linux_version
  version=${!variable}
  linux_version="$(dpkg-query -W -f='${Version}' "$dev_package" 2>/dev/null || true)"
  if [ -n "$linux_version" ] && [ "$linux_version" != "$version" ]; then
    echo "${0##*/}: the Linux build links $dev_package $linux_version, the cross builds compile" \
         "$version: set $variable in scripts/lib.sh to $linux_version" >&2
    return 1
  fi
  fetch_source_package "$source" "$version" "$tree"
}

# fetch_spng_source TREE, fetch_utf8proc_source TREE: libspng's and
# utf8proc's source packages into TREE, as fetch_linked_source.
fetch_spng_source() { fetch_linked_source libspng spng_source_version libspng-dev "$1"; }
fetch_utf8proc_source() { fetch_linked_source utf8proc utf8proc_source_version libutf8proc-dev "$1"; }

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
