#!/usr/bin/env bash
# Fails when a file of a layer below the ui, or of the desktop workspace model, includes a Qt header.
set -euo pipefail
src=$1
# The model folders sit among the ui folders but are plain C++: the widgets observe them.
model_dirs=(desktop/model phone/model onboarding/model selftest/model)
engine_dirs=(platform model i18n geometry image gcode library link app device job "${model_dirs[@]}")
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
for dir in "${model_dirs[@]}"; do
  [[ -f "$src/$dir/CMakeLists.txt" ]] || continue
  if hits=$(grep -nE 'Qt[0-9]*::|pelkor_platform_qt|pelkor_desktop\b' "$src/$dir/CMakeLists.txt"); then
    echo "$dir links Qt:"
    echo "$hits"
    status=1
  fi
done
exit $status
