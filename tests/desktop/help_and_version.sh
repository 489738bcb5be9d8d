#!/usr/bin/env bash
# --help and --version print and leave with status 0 without opening a window (no display is
# needed at all); an unknown option is an error that shows the usage, with a display or without.
set -u
app=$1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
fail() { echo "$1"; exit 1; }

out=$("$app" --help) || fail "--help exited with status $?"
grep -q '^Usage: pelkor-studio' <<<"$out" || fail "--help printed no usage: $out"
grep -q -- '--version' <<<"$out" || fail "the usage does not name --version: $out"

out=$("$app" --version) || fail "--version exited with status $?"
grep -Eq '^PELKOR Studio [0-9]+\.[0-9]+\.[0-9]+$' <<<"$out" || fail "--version printed: $out"

# Without a display as with one, an unknown option shows the usage and ends with status 2.
for platform in "" offscreen; do
    if [[ -n $platform ]]; then export QT_QPA_PLATFORM=$platform; fi
    err=$("$app" --frobnicate 2>&1 >/dev/null)
    status=$?
    [[ $status -eq 2 ]] || fail "an unknown option ended with status $status (${platform:-no display})"
    grep -q 'unknown option --frobnicate' <<<"$err" || fail "the unknown option was not named: $err"
    grep -q '^Usage: pelkor-studio' <<<"$err" || fail "the usage was not shown: $err"
done
echo "--help, --version and an unknown option behave"
