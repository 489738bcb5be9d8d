// export_write.h - The one way an export reaches its file: written on a worker, its failure told
// in one text.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/task.h"

namespace pelkor {

class MacWS;

// Replaces `file` atomically with `bytes` on a worker: true once written, false when the write
// failed (the file then stays as it was).
Task<bool> writeExportFile(std::filesystem::path file, std::shared_ptr<const std::string> bytes);

// "Couldn't save the file" ("无法保存文件") in the store's flash.
void flashExportFailed(MacWS& ws);

}  // namespace pelkor
