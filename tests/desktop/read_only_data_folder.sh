#!/usr/bin/env bash
# A sound store in a data folder that cannot be written opens read only: the program starts,
# says that changes cannot be saved, and leaves the store exactly as it was.
set -u
app=$1
source "$(dirname "$0")/app_run.sh"
fresh_home
chmod 755 "$home"
folder="$XDG_DATA_HOME/pelkor"

run_for_a_while "$app"   # makes a sound store
before=$(cat "$folder"/store.sqlite3* | md5sum)
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
chmod 777 "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
chmod 555 "$folder"
chmod 444 "$folder"/*
if [[ $(id -u) -eq 0 ]]; then
  # Permissions do not stop root: run as a user they do stop, from a copy that user can reach
  # wherever the build folder lies.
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
ls "$folder" | grep -q unreadable && { echo "a readable store was moved aside"; ls -la "$folder"; exit 1; }
after=$(cat "$folder"/store.sqlite3* | md5sum)
[[ "$before" == "$after" ]] || { echo "the store changed"; exit 1; }
echo "a read-only data folder opened read only and the store stayed as it was"
