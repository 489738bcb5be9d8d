#!/usr/bin/env bash
# While one program holds the data folder's lock a second one says so and does not start; a
# lock file left behind by a crash is taken over.
set -u
app=$1
home=$(mktemp -d)
holder=
cleanup() {
  [[ -n $holder ]] && kill "$holder" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen HOME="$home" XDG_DATA_HOME="$home/data" \
       XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
folder="$XDG_DATA_HOME/pelkor"
mkdir -p "$folder"

# Another holder of the lock, as a first program would be.
flock --no-fork "$folder/pelkor.lock" sleep 60 &
holder=$!
sleep 0.5
"$app" 2> "$home/stderr" &
pid=$!
for _ in $(seq 1 100); do
  grep -q 'already running' "$home/stderr" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
grep -q 'already running' "$home/stderr" || { echo "no 'already running' message"; cat "$home/stderr"; exit 1; }
[[ ! -e "$folder/store.sqlite3" ]] || { echo "the second program opened the store"; exit 1; }
kill -TERM "$pid" 2>/dev/null
wait "$pid"
status=$?
[[ $status -ne 0 ]] || { echo "the refused program exited with status 0"; exit 1; }

# The holder dies without letting go: its lock file stays, its lock does not.
kill -KILL "$holder"
wait "$holder" 2>/dev/null
holder=
[[ -e "$folder/pelkor.lock" ]] || { echo "no stale lock file"; exit 1; }
"$app" 2> "$home/stderr2" &
pid=$!
sleep 2
kill -0 "$pid" 2>/dev/null || { echo "the program did not start over a stale lock"; cat "$home/stderr2"; exit 1; }
kill -TERM "$pid"
wait "$pid"
status=$?
[[ $status -eq 0 ]] || { echo "exited with status $status"; exit 1; }
echo "a second program is refused and a stale lock is taken over"
