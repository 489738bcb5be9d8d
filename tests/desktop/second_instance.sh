#!/usr/bin/env bash
# While one program holds the data folder's lock a second one says so and does not start; a
# lock file left behind by a crash is taken over.
set -u
app=$1
source "$(dirname "$0")/app_run.sh"
fresh_home
folder="$XDG_DATA_HOME/pelkor"
mkdir -p "$folder"

# Another holder of the lock, as a first program would be.
flock --no-fork "$folder/pelkor.lock" sleep 60 &
holder=$!
trap 'kill "$holder" 2>/dev/null; rm -rf "$home"' EXIT
sleep 0.5
"$app" 2> "$home/stderr" &
pid=$!
# A holder that gives no answer may be in its last moments: the start waits a while for it.
for _ in $(seq 1 400); do
  grep -q 'already running' "$home/stderr" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
grep -q 'already running' "$home/stderr" || { echo "no 'already running' message"; cat "$home/stderr"; exit 1; }
[[ ! -e "$folder/store.sqlite3" ]] || { echo "the second program opened the store"; exit 1; }
stop_and_wait "$pid"
status=$?
[[ $status -ne 0 && $status -ne 124 ]] || { echo "the refused program exited with status $status"; exit 1; }

# The holder dies without letting go: its lock file stays, its lock does not.
kill -KILL "$holder"
wait "$holder" 2>/dev/null
[[ -e "$folder/pelkor.lock" ]] || { echo "no stale lock file"; exit 1; }
run_for_a_while "$app"
status=$?
[[ $status -eq 0 ]] || { echo "exited with status $status"; exit 1; }
echo "a second program is refused and a stale lock is taken over"
