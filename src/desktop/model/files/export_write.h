// export_write.h - The one way an export reaches its file: written on a worker, its failure told
// in one text.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/task.h"
#include "platform/worker_group.h"

namespace pelkor {

class AppStore;
class MacWS;

// Replaces `file` atomically with `bytes` on a worker of `workers`: true once written, false when
// the write failed (the file then stays as it was).
Task<bool> writeExportFile(WorkerGroup::Ref workers, std::filesystem::path file,
                           std::shared_ptr<const std::string> bytes);

// "Couldn't save the file" ("无法保存文件") in the store's flash.
void flashExportFailed(MacWS& ws);
void flashExportFailed(AppStore& store);

// A program saved as G-code: written on a worker like every export, then "G-code saved", or the
// exports' failure text; nothing is told once the caller's `life` ended (the store outlives
// it). True once written.
Task<bool> saveGcodeFile(WorkerGroup::Ref workers, AppStore& store, std::weak_ptr<int> life,
                         std::filesystem::path file, std::shared_ptr<const std::string> bytes);

}  // namespace pelkor
