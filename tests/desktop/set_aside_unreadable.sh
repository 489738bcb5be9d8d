#!/usr/bin/env bash
# Starts the application over a settings file that is not a store: the file must be kept aside
# unchanged, the program must start afresh, say so in its console log and quit cleanly.
set -u
app=$1
source "$(dirname "$0")/app_run.sh"
fresh_home
store="$XDG_DATA_HOME/pelkor/store.sqlite3"
mkdir -p "$(dirname "$store")"
printf 'not a settings file\n' > "$store"

run_for_a_while "$app"
status=$?
if [[ $status -ne 0 ]]; then
  echo "pelkor-studio exited with status $status"
  exit 1
fi
kept=$(ls "$XDG_DATA_HOME"/pelkor/store.sqlite3.unreadable-* 2>/dev/null | head -n 1)
if [[ -z "$kept" || "$(cat "$kept")" != "not a settings file" ]]; then
  echo "the unreadable file was not kept unchanged"
  ls -la "$XDG_DATA_HOME/pelkor"
  exit 1
fi
if ! grep -q "the stored projects and settings could not be read; the library was kept as $kept" "$home/stderr"; then
  echo "the user was not told where the file was kept"
  cat "$home/stderr"
  exit 1
fi
if ! cat "$store"* | grep -aq "stored projects and settings unreadable; library kept as $kept"; then
  echo "the console log of the fresh state does not name the kept file"
  exit 1
fi
echo "the unreadable file was kept as $kept and the program started afresh"
