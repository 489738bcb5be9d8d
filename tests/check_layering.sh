#!/usr/bin/env bash
# Fails when a file of a layer below the ui, or of the desktop workspace model, includes a Qt header.
set -euo pipefail
src=$1
# desktop/model sits in the ui folder but is plain C++: the widgets observe it.
engine_dirs=(platform model i18n geometry image gcode library link app device job desktop/model)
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
# The Qt-free ui folders must not link Qt either.
for dir in desktop/model; do
  [[ -f "$src/$dir/CMakeLists.txt" ]] || continue
  if hits=$(grep -nE 'Qt[0-9]*::|pelkor_platform_qt|pelkor_desktop\b' "$src/$dir/CMakeLists.txt"); then
    echo "$dir links Qt:"
    echo "$hits"
    status=1
  fi
done
exit $status
