#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh <folder> <build type> [cmake options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
type=$2
shift 2
cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
cmake --build "$root/$dir" --parallel "$(nproc)"
