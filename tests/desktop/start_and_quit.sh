#!/usr/bin/env bash
# Starts the application offscreen, asks it to quit with SIGTERM and expects a clean exit.
set -u
app=$1
source "$(dirname "$0")/app_run.sh"
fresh_home

run_for_a_while "$app"
status=$?
if [[ $status -eq 124 ]]; then
  echo "pelkor-studio did not quit within 10 s of SIGTERM"
  exit 1
fi
if [[ $status -ne 0 ]]; then
  echo "pelkor-studio exited with status $status"
  exit 1
fi
echo "pelkor-studio started and quit cleanly"
