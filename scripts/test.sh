#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# -O2 without debug information: half the compile time of RelWithDebInfo, same code speed.
"$root/scripts/build.sh" build/test Release -DPELKOR_WERROR=ON -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
export QT_QPA_PLATFORM=offscreen
(cd "$root/build/test" && ctest --output-on-failure --parallel "$(nproc)" --timeout 300)
# Every fuzz target a few seconds on its seeds, when clang is there to build them.
if command -v clang++-14 >/dev/null; then
  jobs=$(nproc)
  FUZZ_JOBS=$((jobs < 4 ? jobs : 4)) "$root/scripts/fuzz.sh" 3
fi
