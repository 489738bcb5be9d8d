#!/usr/bin/env bash
# A program killed by SIGKILL leaves its store's write-ahead log without an index (the index
# lived in its memory). A start on that data folder once it cannot be written reads the log,
# runs read only with its notice, and leaves the store exactly as it was.
set -u
app=$1
source "$(dirname "$0")/app_run.sh"
fresh_home
chmod 755 "$home"
folder="$XDG_DATA_HOME/pelkor"

# The first start saves the first-run state into the log; the kill leaves it there.
"$app" 2> "$home/stderr" &
pid=$!
wait_until_it_catches_sigterm "$pid"
sleep 1
kill -KILL "$pid"
wait "$pid"
[[ -s "$folder/store.sqlite3-wal" ]] || { echo "no log was left"; ls -la "$folder"; exit 1; }
[[ -e "$folder/store.sqlite3-shm" ]] && { echo "a log index file was left"; exit 1; }
before=$(cat "$folder"/store.sqlite3* | md5sum)
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
chmod 777 "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
chmod 555 "$folder"
chmod 444 "$folder"/*
if [[ $(id -u) -eq 0 ]]; then
  # Permissions do not stop root: run as a user they do stop.
  cp "$app" "$home/pelkor-studio"
  chmod 755 "$home/pelkor-studio"
  run_for_a_while setpriv --reuid=65534 --regid=65534 --clear-groups "$home/pelkor-studio"
else
  run_for_a_while "$app"
fi
status=$?
[[ $status -eq 0 ]] || { echo "exited with status $status"; cat "$home/stderr"; exit 1; }
grep -q 'cannot be written; changes will not be saved' "$home/stderr" || { echo "the user was not told"; cat "$home/stderr"; exit 1; }
chmod 755 "$folder"
after=$(cat "$folder"/store.sqlite3* | md5sum)
[[ "$before" == "$after" ]] || { echo "the store changed"; exit 1; }
echo "after a kill, a read-only data folder opened read only with the log read"
