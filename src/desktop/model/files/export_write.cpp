// export_write.cpp - The one way an export reaches its file: written on a worker, its failure
// told in one text.
#include "desktop/model/files/export_write.h"

#include <utility>

#include "app/store/app_store.h"
#include "desktop/model/workspace/mac_ws.h"
#include "i18n/mac_i18n.h"
#include "platform/awaitables.h"
#include "platform/error.h"
#include "platform/files.h"

namespace pelkor {

Task<bool> writeExportFile(WorkerGroup::Ref workers, std::filesystem::path file,
                           std::shared_ptr<const std::string> bytes) {
    // Named: GCC 12 may destroy a temporary of a co_await expression twice.
    auto write = onWorker(std::move(workers), [file = std::move(file), bytes = std::move(bytes)] {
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
    if (AppStore* store = ws.store()) {
        flashExportFailed(*store);
    }
}

void flashExportFailed(AppStore& store) {
    // A desktop pair, looked up in the store's language as macFlash does.
    const std::string text = macTextWithStoreLanguage("无法保存文件", "Couldn't save the file");
    store.setFlash(text);
}

Task<bool> saveGcodeFile(WorkerGroup::Ref workers, AppStore& store, std::weak_ptr<int> life,
                         std::filesystem::path file, std::shared_ptr<const std::string> bytes) {
    auto write = writeExportFile(std::move(workers), std::move(file), std::move(bytes));
    const bool written = co_await write;
    if (life.expired()) {
        co_return written;
    }
    if (written) {
        store.flashKey("flashGcodeSaved");
    } else {
        flashExportFailed(store);
    }
    co_return written;
}

}  // namespace pelkor
