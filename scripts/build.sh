#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh <folder> <build type> [cmake options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
type=$2
shift 2
# Let ccache share results between checkouts in different folders (CI clones afresh).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
cmake --build "$root/$dir" --parallel "$(nproc)"
