// store_file_screen.h - Keeps a file dialog off the key-value store's own files.
#pragma once

class QFileDialog;

namespace pelkor {

// Qt's own dialog, which neither lists the store's files nor opens them to tell their type:
// closing what it opened would end the store's locks. Call it right after the dialog is made,
// before it lists a folder.
void keepOffStoreFiles(QFileDialog& dialog);

}  // namespace pelkor
