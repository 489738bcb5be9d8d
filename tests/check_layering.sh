#!/usr/bin/env bash
# Fails when a file of a layer below the ui includes a Qt header.
set -euo pipefail
src=$1
engine_dirs=(platform model i18n geometry image gcode library link app device job)
status=0
for dir in "${engine_dirs[@]}"; do
  [[ -d "$src/$dir" ]] || continue
  if hits=$(grep -rnE '^\s*#\s*include\s*[<"]Q[A-Za-z]*(/|>|")' "$src/$dir" --include='*.h' --include='*.cpp' \
            | grep -v "^$src/platform/qt/"); then
    echo "Qt included below the ui layer:"
    echo "$hits"
    status=1
  fi
done
exit $status
