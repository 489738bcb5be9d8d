#!/usr/bin/env bash
# Installs what is missing, builds PELKOR Studio (Release) and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build/release Release -DPELKOR_BUILD_TESTS=OFF -DPELKOR_BUILD_BENCHMARKS=OFF
app="$root/build/release/src/desktop/pelkor-studio"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "No display found: starting under xvfb-run."
  exec xvfb-run -a "$app" "$@"
fi
exec "$app" "$@"
