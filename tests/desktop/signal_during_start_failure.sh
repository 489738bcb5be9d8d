#!/usr/bin/env bash
# A start that fails says why on standard error and in a notice; SIGTERM ends that notice and
# the program leaves with a non-zero status.
set -u
app=$1
source "$(dirname "$0")/app_run.sh"
fresh_home
# A folder where the store should be can be neither written nor read.
mkdir -p "$XDG_DATA_HOME/pelkor/store.sqlite3"

"$app" 2> "$home/stderr" &
pid=$!
for _ in $(seq 1 100); do
  grep -q 'pelkor-studio: ' "$home/stderr" && break
  sleep 0.1
done
grep -q 'pelkor-studio: Key-value store' "$home/stderr" || { echo "no reason on standard error"; cat "$home/stderr"; kill -KILL "$pid"; exit 1; }
sleep 1
kill -0 "$pid" 2>/dev/null || { echo "the notice was not shown"; exit 1; }
stop_and_wait "$pid"
status=$?
[[ $status -ne 124 ]] || { echo "SIGTERM did not end the start-failure notice within 10 s"; exit 1; }
[[ $status -ne 0 ]] || { echo "a failed start exited with status 0"; exit 1; }
[[ -d "$XDG_DATA_HOME/pelkor/store.sqlite3" ]] || { echo "what stood in the store's place was moved"; exit 1; }
echo "the start failure was told and SIGTERM ended it with status $status"
