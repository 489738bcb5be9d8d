// export_write.cpp - The one way an export reaches its file: written on a worker, its failure
// told in one text.
#include "desktop/model/files/export_write.h"

#include <utility>

#include "desktop/model/bars/arrange_selection.h"
#include "platform/awaitables.h"
#include "platform/error.h"
#include "platform/files.h"

namespace pelkor {

Task<bool> writeExportFile(std::filesystem::path file, std::shared_ptr<const std::string> bytes) {
    // Named: GCC 12 may destroy a temporary of a co_await expression twice.
    auto write = onWorker([file = std::move(file), bytes = std::move(bytes)] {
        try {
            writeFileAtomically(file, *bytes);
            return true;
        } catch (const Error&) {
            return false;
        }
    });
    co_return co_await write;
}

void flashExportFailed(MacWS& ws) {
    macFlash(ws, "无法保存文件", "Couldn't save the file");
}

}  // namespace pelkor
