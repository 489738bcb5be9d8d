#!/usr/bin/env bash
# A second start while the program runs brings the running window to the front and ends; the
# socket it goes through is the user's alone, and one left by a killed program is replaced.
set -u
app=$1
source "$(dirname "$0")/app_run.sh"
fresh_home
folder="$XDG_DATA_HOME/pelkor"
socket="$folder/pelkor.sock"

"$app" 2> "$home/first.stderr" &
first=$!
trap 'kill "$first" 2>/dev/null; rm -rf "$home"' EXIT
for _ in $(seq 1 100); do
  [[ -S "$socket" ]] && break
  kill -0 "$first" 2>/dev/null || { echo "the first program ended"; cat "$home/first.stderr"; exit 1; }
  sleep 0.1
done
[[ -S "$socket" ]] || { echo "no socket beside the lock"; cat "$home/first.stderr"; exit 1; }
mode=$(stat -c %a "$socket")
[[ "$mode" =~ ^[67]00$ ]] || { echo "the socket is open to others: $mode"; exit 1; }

timeout 20 "$app" 2> "$home/second.stderr"
status=$?
[[ $status -eq 0 ]] || { echo "the second start exited with status $status"; cat "$home/second.stderr"; exit 1; }
grep -q 'its window was brought to the front' "$home/second.stderr" || {
  echo "the second start did not say so"; cat "$home/second.stderr"; exit 1; }
for _ in $(seq 1 50); do
  grep -q 'a second start brought the window to the front' "$home/first.stderr" && break
  sleep 0.1
done
grep -q 'a second start brought the window to the front' "$home/first.stderr" || {
  echo "the first program saw no request"; cat "$home/first.stderr"; exit 1; }
kill -0 "$first" 2>/dev/null || { echo "the first program ended"; exit 1; }

stop_and_wait "$first"
status=$?
[[ $status -eq 0 ]] || { echo "the first program exited with status $status"; exit 1; }

# A socket left by a program that was killed is no obstacle to the next one.
"$app" 2> "$home/third.stderr" &
third=$!
for _ in $(seq 1 100); do [[ -S "$socket" ]] && break; sleep 0.1; done
kill -KILL "$third"; wait "$third" 2>/dev/null
[[ -S "$socket" ]] || { echo "the killed program left no socket"; exit 1; }
stale=$(stat -c %i "$socket")
"$app" 2> "$home/first.stderr" &
first=$!
for _ in $(seq 1 100); do
  [[ -S "$socket" && $(stat -c %i "$socket") != "$stale" ]] && break
  sleep 0.1
done
timeout 20 "$app" 2> "$home/second.stderr"
grep -q 'its window was brought to the front' "$home/second.stderr" || {
  echo "a stale socket kept the second start from reaching the first"; cat "$home/first.stderr"; exit 1; }
stop_and_wait "$first"
echo "a second start brought the first window to the front"
