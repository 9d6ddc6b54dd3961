# Sourced by the scripts that run apt-get. On its own apt-get stops at once
# when another apt holds one of its locks, as a desktop's automatic updates
# often do; apt_get waits for them instead, for a bounded time: dpkg's lock
# through apt-get's DPkg::Lock::Timeout, and the other locks (the package
# lists' lock of "update", the download cache's), which that option does not
# cover, by trying again every few seconds while apt-get reports one held.

# How long apt_get waits for a lock, in seconds, and how long between tries.
apt_lock_timeout=600
apt_lock_retry_interval=5

# apt_get ARGUMENTS...: apt-get with the arguments, through sudo when not
# root; its status, once it has run without finding a lock held or the time
# is up.
apt_get() {
  local sudo=() log status deadline=$((SECONDS + apt_lock_timeout)) said_waiting=0
  if [ "$(id -u)" != 0 ]; then sudo=(sudo); fi
  log=$(mktemp)
  while :; do
    status=0
    # Untranslated messages, so that a held lock can be told from other failures.
    "${sudo[@]}" env LC_ALL=C apt-get -o "DPkg::Lock::Timeout=$apt_lock_timeout" "$@" 2>"$log" || status=$?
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
