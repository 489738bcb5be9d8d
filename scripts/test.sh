#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build/test RelWithDebInfo -DPELKOR_WERROR=ON
export QT_QPA_PLATFORM=offscreen
cd "$root/build/test"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
