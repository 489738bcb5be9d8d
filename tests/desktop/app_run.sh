# app_run.sh - Shared by the scripts that run pelkor-studio: a fresh home with its XDG folders,
# offscreen, and a clean way to ask the program to quit.

# A fresh home, removed at exit; HOME, the XDG folders and the offscreen platform point into it.
fresh_home() {
  home=$(mktemp -d)
  trap 'chmod -R u+w "$home" 2>/dev/null; rm -rf "$home"' EXIT
  export QT_QPA_PLATFORM=offscreen HOME="$home" XDG_DATA_HOME="$home/data" \
         XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
}

# Sends SIGTERM to the process and waits up to 10 s for it to end; its exit status, or 124 when
# it did not end (it is then killed).
stop_and_wait() {
  local pid=$1
  kill -TERM "$pid" 2>/dev/null
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    wait "$pid"
    return 124
  fi
  wait "$pid"
}

# Waits up to 30 s until the process catches SIGTERM: before its window is up the signal still
# ends it the default way, and a slow start (a sanitizer on a busy machine) takes that long.
wait_until_it_catches_sigterm() {
  local pid=$1 mask
  for _ in $(seq 1 300); do
    # An ended process (gone, or a zombie not yet waited for) catches nothing any more.
    mask=$(awk '/^State:/ && $2 == "Z" { exit 1 } /^SigCgt:/ { print $2 }' \
      "/proc/$pid/status" 2>/dev/null) || return 0
    [[ -n $mask ]] && (((16#$mask >> 14) & 1)) && return 0
    sleep 0.1
  done
}

# Runs the command (the program, maybe behind a wrapper) for two seconds, or until it is up,
# with its standard error in $home/stderr, then stops it; fails the script when it ended early.
run_for_a_while() {
  "$@" 2> "$home/stderr" &
  local pid=$!
  sleep 2
  wait_until_it_catches_sigterm "$pid"
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "pelkor-studio exited early with status $?"
    cat "$home/stderr"
    exit 1
  fi
  stop_and_wait "$pid"
}
