#!/usr/bin/env bash
# Fails when a file dialog is made anywhere but in newFileDialog (desktop/files/file_dialogs.cpp),
# the one that keeps it off the key-value store's files.
set -euo pipefail
src=$1
pattern='new QFileDialog\b|make_(unique|shared)<QFileDialog>|QFileDialog::(get|save)[A-Za-z]*\(|\bQFileDialog\s+[A-Za-z_][A-Za-z0-9_]*\s*[({;]'
if hits=$(grep -rnE "$pattern" "$src" --include='*.h' --include='*.cpp' \
          | grep -v "^$src/desktop/files/file_dialogs.cpp:"); then
  echo "File dialogs made outside newFileDialog:"
  echo "$hits"
  exit 1
fi
