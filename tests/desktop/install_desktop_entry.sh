#!/usr/bin/env bash
# `cmake --install` puts the program, its desktop entry and its icon where desktops look.
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > "$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"
entry="$prefix/share/applications/pelkor-studio.desktop"
icon="$prefix/share/icons/hicolor/scalable/apps/pelkor-studio.svg"
for f in "$prefix/bin/pelkor-studio" "$entry" "$icon"; do
  [[ -f $f ]] || { echo "not installed: $f"; find "$prefix"; exit 1; }
done
[[ $(head -n 1 "$entry") == "[Desktop Entry]" ]] || { echo "no [Desktop Entry] group"; exit 1; }
for line in "Type=Application" "Name=PELKOR Studio" "Exec=pelkor-studio" "Icon=pelkor-studio"; do
  grep -qx "$line" "$entry" || { echo "the entry lacks $line"; exit 1; }
done
grep -q '^Categories=.*;$' "$entry" || { echo "the categories do not end in ';'"; exit 1; }
grep -q '<svg' "$icon" || { echo "the icon is no SVG picture"; exit 1; }
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$entry" || exit 1
fi
echo "the program, its desktop entry and its icon are installed"
