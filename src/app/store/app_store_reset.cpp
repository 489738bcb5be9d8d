// app_store_reset.cpp - Back to the first start: job stopped, link dropped, every setting and
// the application's own files gone, the first-run state installed.
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "app/files/app_data_wipe.h"
#include "app/services/device_session.h"
#include "app/services/job_runner.h"
#include "app/store/app_store.h"
#include "app/store/state_writer.h"
#include "app/store/welcome_state.h"
#include "platform/awaitables.h"
#include "platform/error.h"
#include "platform/key_value_store.h"
#include "platform/paths.h"

namespace pelkor {

namespace {

constexpr Millis kJobStopWait{1200};
constexpr Millis kLinkDropWait{800};

// Lets the job runner's or the session's own main-thread work finish; a cancelled wait ends
// early and the reset goes on.
Task<void> settle(Millis delay) {
    try {
        co_await sleepFor(delay);
    } catch (const CancelledError&) {
    }
}

// The store file and SQLite's files beside it: the store is cleared through its own
// connection, never deleted under it.
std::vector<std::filesystem::path> keyValueFiles(const KeyValueStore& kv) {
    const std::string file = kv.file().string();
    return {file, file + "-journal", file + "-wal", file + "-shm"};
}

// A data folder given by a caller could be anything; a filesystem root or the home folder is
// never the application's own.
bool isOwnFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::weakly_canonical(folder, ec);
    if (ec || real.empty() || real == real.root_path()) {
        return false;
    }
    const char* home = std::getenv("HOME");
    return home == nullptr || !std::filesystem::equivalent(real, home, ec);
}

// The application's own folders; one that cannot be found or made is skipped. The documents
// folder and the shared temporary folder hold the user's and other programs' files.
std::vector<std::filesystem::path> ownFolders(const std::filesystem::path& dataDir) {
    std::vector<std::filesystem::path> folders{dataDir};
    for (auto folder : {&configDir, &cacheDir, &privateTempDir}) {
        try {
            folders.push_back(folder());
        } catch (const Error&) {
        }
    }
    std::erase_if(folders, [](const std::filesystem::path& f) { return !isOwnFolder(f); });
    return folders;
}

}  // namespace

bool AppStore::jobIsActive() const {
    return jobStreaming_ || jobPreparing_ || sdUpload_.active ||
           (state_.job && (state_.job->status == "running" || state_.job->status == "paused"));
}

TaskHandle<void> AppStore::resetApp() {
    if (resetting_) {
        return resetTask_;
    }
    setResetting(true);
    resetTask_ = spawn(executor_, runReset(self_));
    return resetTask_;
}

Task<void> AppStore::runReset(std::weak_ptr<AppStore*> self) {
    auto store = [&self]() -> AppStore* {
        auto alive = self.lock();
        return alive ? *alive : nullptr;
    };
    AppStore* s = store();
    if (s == nullptr) {
        co_return;
    }
    if (s->jobIsActive()) {
        s->jobs().requestStop();
        co_await settle(kJobStopWait);
        if ((s = store()) == nullptr) {
            co_return;
        }
    }
    s->device().cancelConnect();
    if (s->state_.device.connected || s->device().hasLink()) {
        s->device().disconnect();
        co_await settle(kLinkDropWait);
        if ((s = store()) == nullptr) {
            co_return;
        }
    }
    s->clearForReset();
}

void AppStore::clearForReset() {
    // A debounced save still waiting or under way must not write the old state afterwards.
    for (TaskHandle<void>* save : {&persistTask_, &backgroundSave_}) {
        if (save->valid()) {
            save->cancel();
            *save = {};
        }
    }
    backgroundAgain_ = false;
    writer_->setNewest(++persistGen_);

    kv_.clearAll();
    const std::vector<std::filesystem::path> keep = keyValueFiles(kv_);
    for (const std::filesystem::path& folder : ownFolders(services_.dataDir)) {
        clearFolder(folder, keep);
    }

    Batch batch(*this);
    if (backupToReplace_) {
        answerBackupToReplace(false);  // the library it would have replaced is gone
    }
    setBtDevices({});
    setBtScanning(false);
    setJobPreparing(false);
    setJobPrepareProgress(0);
    setJobStreaming(false);
    if (jobKeepAwake_) {
        jobKeepAwake_ = false;
        notify(StoreChange::Job);
    }
    setSdUpload(SdUploadState());
    setJobEstimate(std::string());
    setJobEstimateMs(0);
    install(makeWelcomeState(*services_.designs));
    persist(true);
    normalizeCategories();
    updateKeepAwake();
    setFlash(std::nullopt);
    setResetting(false);
}

}  // namespace pelkor
