#!/usr/bin/env bash
# Starts the application offscreen, asks it to quit with SIGTERM and expects a clean exit.
set -u
app=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export QT_QPA_PLATFORM=offscreen HOME="$home" XDG_DATA_HOME="$home/data" \
       XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"

"$app" &
pid=$!
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid"
  echo "pelkor-studio exited early with status $?"
  exit 1
fi
kill -TERM "$pid"
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill -KILL "$pid"
  echo "pelkor-studio did not quit within 10 s of SIGTERM"
  exit 1
fi
wait "$pid"
status=$?
if [[ $status -ne 0 ]]; then
  echo "pelkor-studio exited with status $status"
  exit 1
fi
echo "pelkor-studio started and quit cleanly"
