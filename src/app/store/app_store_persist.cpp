// app_store_persist.cpp - Saving the application state: debounced, off the main thread, newest
// wins.
#include <algorithm>
#include <optional>
#include <utility>

#include "app/store/app_store.h"
#include "app/store/state_writer.h"
#include "app/store/stored_state.h"
#include "gcode/emit/precision_settings.h"
#include "i18n/i18n.h"
#include "model/text/json_path.h"
#include "model/text/json_record.h"
#include "model/text/json_writer.h"
#include "platform/awaitables.h"
#include "platform/error.h"
#include "platform/key_value_store.h"
#include "platform/release_on_worker.h"

namespace pelkor {

WorkerGroup::Ref AppStore::workersOf(const std::weak_ptr<AppStore*>& self) {
    const std::shared_ptr<AppStore*> alive = self.lock();
    return alive ? WorkerGroup::Ref((*alive)->workers_) : WorkerGroup::Ref();
}

StateSnapshot AppStore::snapshot() const {
    return StateSnapshot{state_, projects_, unwrittenSettings(kv_, storageKey_)};
}

std::uint64_t AppStore::beginSave() {
    keepPrecisionDeviceType();
    if (persistTask_.valid()) {
        persistTask_.cancel();
        persistTask_ = {};
    }
    const std::uint64_t generation = ++persistGen_;
    changesAsked_ = changes_;  // the snapshot each request takes is of this moment
    askedWork_ = UserWork(state_, projects_);
    writer_->setNewest(generation);
    return generation;
}

void AppStore::persist(bool immediate) {
    const std::uint64_t generation = beginSave();
    backgroundAgain_ = false;  // this save holds everything asked for so far
    if (immediate) {
        saveNow(generation, snapshot());
        return;
    }
    persistTask_ = spawn(executor_, saveLater(self_, writer_, snapshot(), generation));
}

Task<bool> AppStore::persistUnsavedAndConfirm() {
    return saveUnsavedAndConfirm(self_, writer_);
}

Task<bool> AppStore::saveUnsavedAndConfirm(std::weak_ptr<AppStore*> self,
                                           std::shared_ptr<StateWriter> writer) {
    if (auto alive = self.lock(); alive && (*alive)->settingsUnwritten()) {
        // One last try of the settings the store refused before an end keeps them aside.
        KeyValueStore* kv = &(*alive)->kv_;
        auto attempt = onWorker(workersOf(self), [kv] { return writeWhatIsHeld(*kv); });
        alive.reset();  // the store may go meanwhile; the key-value store outlives it
        (void)co_await attempt;
    }
    while (true) {
        auto alive = self.lock();
        if (!alive) {
            co_return false;
        }
        AppStore& store = **alive;
        if (store.changes_ == store.changesAsked_ && store.stateStored()) {
            co_return !store.settingsUnwritten();
        }
        if ((store.kv_.readOnly() || store.lastSaveFailed_) && !store.userWorkUnsaved()) {
            // Console lines, the machine's state, a start's own repairs: every start makes them
            // again, and keeping a whole copy of the library for them would only alarm.
            co_return true;
        }
        if (!store.savingEverythingOnWorker()) {
            break;
        }
        // Encoding it again here would take as long, on this thread, and drop the worker's.
        auto ended = store.workerSaveEnds_.wait();
        alive.reset();  // the store may go meanwhile
        co_await ended;
    }
    auto save = saveAndConfirm(self, std::move(writer));
    const bool stored = co_await save;
    const std::shared_ptr<AppStore*> alive = self.lock();
    co_return alive&& stored && !(*alive)->settingsUnwritten();
}

bool AppStore::settingsUnwritten() const {
    return !unwrittenSettings(kv_, storageKey_).empty();
}

bool AppStore::userWorkAtRisk() const {
    return settingsUnwritten() || stateWorkAtRisk();
}

bool AppStore::stateWorkAtRisk() const {
    return (kv_.readOnly() || lastSaveFailed_) && !storedWork_.heldBy(state_, projects_);
}

bool AppStore::writeWhatIsHeld(KeyValueStore& kv) {
    if (!kv.tryWriting()) {
        return false;
    }
    try {
        kv.flush();
        return true;
    } catch (const Error&) {
        return false;  // still refused: it stays held, and the next try comes
    }
}

bool AppStore::savingEverythingOnWorker() const {
    return workerSaveGen_ != 0 && workerSaveGen_ == persistGen_ && changes_ == changesAsked_ &&
           !backgroundAgain_;
}

// Marks a save handed to a worker for as long as the task awaiting it lives, so that whoever
// waits for it hears of its end, a cancellation included.
class AppStore::WorkerSave {
  public:
    WorkerSave(std::weak_ptr<AppStore*> self, std::uint64_t generation)
        : self_(std::move(self)), generation_(generation) {
        if (auto alive = self_.lock()) {
            (*alive)->workerSaveGen_ = generation_;
        }
    }
    WorkerSave(const WorkerSave&) = delete;
    WorkerSave& operator=(const WorkerSave&) = delete;
    ~WorkerSave() {
        if (auto alive = self_.lock()) {
            (*alive)->workerSaveEnded(generation_);
        }
    }

  private:
    std::weak_ptr<AppStore*> self_;
    std::uint64_t generation_;
};

void AppStore::workerSaveEnded(std::uint64_t generation) {
    if (workerSaveGen_ == generation) {
        workerSaveGen_ = 0;
    }
    workerSaveEnds_.wakeAll();
}

void AppStore::persistInBackground() {
    if (backgroundSave_.valid() && !backgroundSave_.done()) {
        backgroundAgain_ = true;
        return;
    }
    const std::uint64_t generation = beginSave();
    backgroundSave_ = spawn(executor_, saveInBackground(self_, writer_, snapshot(), generation));
}

Task<bool> AppStore::persistAndConfirm(std::shared_ptr<StateSnapshot> stored) {
    return saveAndConfirm(self_, writer_, std::move(stored));
}

Task<bool> AppStore::saveAndConfirm(std::weak_ptr<AppStore*> self,
                                    std::shared_ptr<StateWriter> writer,
                                    std::shared_ptr<StateSnapshot> stored) {
    // A request made while this one is written drops it; the state is then saved again as it
    // is, which holds that request too. The rounds are few: each needs a change meanwhile.
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        auto alive = self.lock();
        if (!alive) {
            co_return false;
        }
        AppStore& store = **alive;
        const std::uint64_t generation = store.beginSave();
        store.backgroundAgain_ = false;  // this save holds everything asked for so far
        ++store.confirmedSaves_;
        std::optional<WorkerSave> underWay(std::in_place, self, generation);
        StateSnapshot snapshot = store.snapshot();
        if (stored) {
            *stored = snapshot;  // the projects shared
        }
        auto work = onWorker(workersOf(self), [writer, generation, snapshot = std::move(snapshot)] {
            return writer->save(snapshot, generation);
        });
        alive.reset();  // the store may go while the worker writes
        const SaveOutcome outcome = co_await work;
        alive = self.lock();
        if (!alive) {
            co_return outcome.kind == SaveOutcome::Kind::Written;
        }
        --(*alive)->confirmedSaves_;
        const bool again = (*alive)->finishDebouncedSave(generation, outcome);
        underWay.reset();
        if (outcome.kind != SaveOutcome::Kind::Dropped && !again) {
            co_return outcome.kind == SaveOutcome::Kind::Written;
        }
    }
    co_return false;
}

Task<void> AppStore::saveLater(std::weak_ptr<AppStore*> self, std::shared_ptr<StateWriter> writer,
                               StateSnapshot snapshot, std::uint64_t generation) {
    co_await sleepFor(kSaveDelay);  // a newer request cancels the wait
    if (self.expired()) {
        co_return;
    }
    auto write =
        encodeAndWrite(std::move(self), std::move(writer), std::move(snapshot), generation);
    co_await write;
}

Task<void> AppStore::saveInBackground(std::weak_ptr<AppStore*> self,
                                      std::shared_ptr<StateWriter> writer, StateSnapshot snapshot,
                                      std::uint64_t generation) {
    while (true) {
        auto write = encodeAndWrite(self, writer, std::move(snapshot), generation);
        co_await write;
        auto alive = self.lock();
        if (!alive || !(*alive)->backgroundAgain_) {
            co_return;
        }
        // One more, with the state as it is now: requests made meanwhile are in it.
        AppStore& store = **alive;
        store.backgroundAgain_ = false;
        generation = store.beginSave();
        snapshot = store.snapshot();
    }
}

Task<void> AppStore::encodeAndWrite(std::weak_ptr<AppStore*> self,
                                    std::shared_ptr<StateWriter> writer, StateSnapshot snapshot,
                                    std::uint64_t generation) {
    // Encoding and writing both leave the main thread; the writer drops the result when a
    // newer request has come meanwhile.
    // Named, not a temporary of the co_await expression: GCC 12 may destroy such a temporary
    // twice.
    ProjectList projects = snapshot.projects;
    const WorkerSave underWay(self, generation);
    auto work = onWorker(workersOf(self), [writer, generation, snapshot = std::move(snapshot)] {
        return writer->save(snapshot, generation);
    });
    SaveOutcome outcome = co_await work;
    if (auto alive = self.lock()) {
        (*alive)->learnSizes(projects, outcome);
        (*alive)->finishDebouncedSave(generation, outcome);
    }
}

void AppStore::learnSizes(const ProjectList& projects, const SaveOutcome& outcome) {
    if (outcome.projectBytes.size() == projects.size()) {
        letGo(sizes_.learnAll(projects, outcome.projectBytes));
    }
}

void AppStore::letGo(ProjectList projects) {
    if (!projects.empty()) {
        releaseOnWorker(std::move(projects));
    }
}

void AppStore::learnSizesLater() {
    ProjectList unlearnt = sizes_.unlearnt(projects_);
    std::erase_if(sizeMeasures_, [](const TaskHandle<void>& task) { return task.done(); });
    if (!unlearnt.empty()) {
        sizeMeasures_.push_back(spawn(executor_, measureSizes(self_, std::move(unlearnt))));
    }
}

Task<void> AppStore::measureSizes(std::weak_ptr<AppStore*> self, ProjectList projects) {
    // The projects are immutable and shared: the worker reads its own references to them.
    auto work = onWorker(workersOf(self), [projects](const CancelToken& token) {
        std::vector<std::uint64_t> bytes;
        bytes.reserve(projects.size());
        for (const SharedProject& p : projects) {
            token.throwIfCancelled();  // the store is going: it waits for this worker
            bytes.push_back(StateSizes::measure(*p));
        }
        return bytes;
    });
    const std::vector<std::uint64_t> bytes = co_await work;
    if (auto alive = self.lock()) {
        for (std::size_t i = 0; i < projects.size(); ++i) {
            (*alive)->sizes_.learn(projects[i], bytes[i]);
        }
    }
}

std::size_t AppStore::sizeMeasuresPending() const {
    return static_cast<std::size_t>(
        std::count_if(sizeMeasures_.begin(), sizeMeasures_.end(),
                      [](const TaskHandle<void>& task) { return task.valid() && !task.done(); }));
}

bool AppStore::projectSizesKnown() const {
    return sizes_.unlearnt(projects_).empty();
}

void AppStore::noteProjectSizes(const ProjectList& projects,
                                const std::vector<std::uint64_t>& bytes) {
    for (std::size_t i = 0; i < projects.size() && i < bytes.size(); ++i) {
        sizes_.learn(projects[i], bytes[i]);
    }
}

bool AppStore::finishDebouncedSave(std::uint64_t generation, const SaveOutcome& outcome) {
    if (generation != persistGen_) {
        return false;
    }
    if (trimConsoleToFit(outcome)) {
        persistInBackground();
        return true;
    }
    reportSaveFailure(outcome);
    return false;
}

void AppStore::saveNow(std::uint64_t generation, const StateSnapshot& snapshot) {
    const SaveOutcome outcome = writer_->save(snapshot, generation);
    learnSizes(snapshot.projects, outcome);
    if (generation != persistGen_) {
        return;
    }
    if (trimConsoleToFit(outcome)) {
        persist(true);  // each round has fewer lines to give: the rounds end
        return;
    }
    reportSaveFailure(outcome);
}

namespace {

// What a console line takes in the saved state, its comma included.
std::uint64_t savedLineBytes(const std::string& line) {
    JsonPath::Root root;
    JsonWriter out = JsonWriter::measuring();
    (void)writeJson(out, line, JsonPath(root));
    return out.size() + 1;
}

}  // namespace

bool AppStore::trimConsoleToFit(const SaveOutcome& outcome) {
    if (outcome.kind != SaveOutcome::Kind::TooLarge || outcome.bytes <= writer_->maxBytes()) {
        return false;
    }
    const std::uint64_t excess = outcome.bytes - writer_->maxBytes();
    std::vector<std::string>& log = state_.consoleLog;
    std::uint64_t freed = 0;
    std::size_t kept = log.size();
    while (kept > 0 && freed < excess) {
        freed += savedLineBytes(log[--kept]);
    }
    if (freed < excess) {
        return false;  // more than the console passes the limit
    }
    log.resize(kept);
    notify(StoreChange::State);
    return true;
}

void AppStore::reportSaveFailure(const SaveOutcome& outcome) {
    if (outcome.kind == SaveOutcome::Kind::Written) {
        storedWork_ = askedWork_;
        const bool refusalTold = std::exchange(storeRefusalTold_, false);
        if (std::exchange(lastSaveFailed_, false)) {
            saveRetry_.cancel();
            saveRetryWaits_ = false;
            if (flash_ == I18n::text("saveFailed", state_.settings.language) ||
                (flash_ && flash_ == refusalTold_)) {
                setFlash(std::nullopt);  // the banner said what is no longer so
            }
        }
        if (refusalTold) {
            // The user heard that nothing could be saved, and its banner is long gone.
            setFlash(I18n::text("savedAgain", state_.settings.language));
        }
        return;
    }
    if (outcome.kind != SaveOutcome::Kind::Failed && outcome.kind != SaveOutcome::Kind::TooLarge) {
        return;
    }
    lastSaveFailed_ = true;
    if (outcome.storeRefused) {
        tellStoreRefused(outcome.error);
        retrySaveLater();
        return;
    }
    Batch batch(*this);
    appendConsole("save failed: " + outcome.error);
    if (outcome.kind == SaveOutcome::Kind::TooLarge) {
        flashWith("saveTooLarge", {{"{mb}", std::to_string(wholeMegabytes(outcome.bytes))},
                                   {"{max}", std::to_string(writer_->maxBytes() >> 20)}});
        return;
    }
    setFlash(I18n::text("saveFailed", state_.settings.language));
}

std::string AppStore::refusalText() const {
    const std::vector<std::string> unwritten = kv_.unwrittenKeys();
    const bool state = lastSaveFailed_ || std::find(unwritten.begin(), unwritten.end(),
                                                    storageKey_) != unwritten.end();
    const bool settings = settingsUnwritten();
    // A refused record of the run alone is no work of the user's: the plain text tells it.
    const char* key = state && settings ? "workSaveFailed"
                      : settings        ? "settingsSaveFailed"
                                        : "saveFailed";
    return I18n::text(key, state_.settings.language);
}

void AppStore::tellStoreRefused(const std::string& reason) {
    if (storeRefusalTold_) {
        return;
    }
    storeRefusalTold_ = true;
    refusalTold_ = refusalText();
    Batch batch(*this);
    if (kv_.readOnly()) {
        runNotes_.push_back("save failed: " + reason);  // so only while it cannot be written
    }
    appendConsole("save failed: " + reason);
    setFlash(refusalTold_);
}

void AppStore::retrySaveLater() {
    if (saveRetryWaits_ || (kv_.readOnly() && !kv_.mayTurnWritable())) {
        return;
    }
    saveRetryWaits_ = true;
    saveRetry_ = executor_.after(kSaveRetryDelay, [self = std::weak_ptr<AppStore*>(self_)] {
        const std::shared_ptr<AppStore*> alive = self.lock();
        if (!alive) {
            return;
        }
        AppStore& store = **alive;
        store.saveRetryWaits_ = false;
        if (store.kv_.readOnly() || store.settingsUnwritten()) {
            if (!store.writableTry_.valid() || store.writableTry_.done()) {
                store.writableTry_ = spawn(store.executor_, saveOnceWritable(self));
            }
            return;
        }
        // A save under way reports its own outcome, and a failure asks for the next try.
        if (store.lastSaveFailed_ && !store.savePending()) {
            store.persistInBackground();
        }
    });
}

Task<void> AppStore::saveOnceWritable(std::weak_ptr<AppStore*> self) {
    KeyValueStore* kv = nullptr;
    {
        const std::shared_ptr<AppStore*> alive = self.lock();
        if (!alive) {
            co_return;
        }
        kv = &(*alive)->kv_;
    }
    // The key-value store outlives the store, which waits for its workers as it goes.
    auto opening = onWorker(workersOf(self), [kv] { return writeWhatIsHeld(*kv); });
    const bool writable = co_await opening;
    auto alive = self.lock();
    if (!alive) {
        co_return;
    }
    AppStore& store = **alive;
    store.writableTry_ = {};
    if (!writable) {
        store.retrySaveLater();  // the disk has no room yet: no save could land
        co_return;
    }
    const bool startedUnwritable = std::exchange(store.startedUnwritable_, false);
    store.dropRunNotes();
    // Only settings were refused and told: they are written now.
    const bool settingsToldOnly =
        store.storeRefusalTold_ && !store.lastSaveFailed_ &&
        store.refusalTold_ == I18n::text("settingsSaveFailed", store.state_.settings.language);
    if (settingsToldOnly) {
        store.storeRefusalTold_ = false;
        store.setFlash(I18n::text("settingsSavedAgain", store.state_.settings.language));
    }
    if (store.lastSaveFailed_ || startedUnwritable) {
        if (startedUnwritable && !settingsToldOnly) {
            store.storeRefusalTold_ = true;  // the start's notice said nothing could be saved
        }
        if (!store.savePending()) {
            store.persistInBackground();  // its outcome tells that saving works again
        }
    }
}

bool AppStore::dropRunNotes() {
    if (runNotes_.empty()) {
        return false;
    }
    std::vector<std::string>& log = state_.consoleLog;
    for (const std::string& note : runNotes_) {
        if (auto found = std::find(log.begin(), log.end(), note); found != log.end()) {
            log.erase(found);
        }
    }
    runNotes_.clear();
    notify(StoreChange::State);
    return true;
}

std::uint64_t AppStore::stateBytes() {
    return sizes_.whole(state_, projects_);
}

std::uint64_t AppStore::maxStateBytes() const {
    return writer_->maxBytes();
}

bool AppStore::stateStored() const {
    return writer_->wrote(persistGen_) && !backgroundAgain_;
}

std::uint64_t AppStore::restBytes() {
    if (!restBytes_) {
        restBytes_ = StateSizes::rest(state_);
    }
    return *restBytes_;
}

std::uint64_t AppStore::editLimitBytes() const {
    const std::uint64_t max = writer_->maxBytes();
    return max - max / kOwnRecordsShare;
}

std::uint64_t AppStore::stateRoomBytes() {
    const std::uint64_t bytes = restBytes() + sizes_.bound(projects_);
    return bytes >= editLimitBytes() ? 0 : editLimitBytes() - bytes;
}

bool AppStore::refuseWhenStateWouldPass(std::uint64_t addedBytes) {
    const std::uint64_t rest = restBytes() + addedBytes;
    if (!sizes_.wouldPass(rest, projects_, editLimitBytes())) {
        return false;
    }
    tellStateOverLimit(rest + sizes_.projects(projects_), "not added", "flashStateFull");
    return true;
}

bool AppStore::refuseWhenProjectsWouldPass(const ProjectList& candidate, std::string_view key) {
    const std::uint64_t rest = restBytes();
    if (!sizes_.wouldPass(rest, candidate, editLimitBytes())) {
        return false;
    }
    const std::uint64_t would = rest + sizes_.projects(candidate);
    if (would <= rest + sizes_.projects(projects_)) {
        return false;  // no larger than now: a removal, or an edit that frees room, always goes
    }
    if (bytesBesideStamps(candidate) <= bytesBesideStamps(projects_)) {
        // Larger only by the digits of a new time stamp (a rename to a name as long, a move):
        // the edit adds nothing, and a stamp never takes more than a few bytes.
        return false;
    }
    tellStateOverLimit(would, key == "flashStateFull" ? "not added" : "not changed", key);
    return true;
}

std::uint64_t AppStore::bytesBesideStamps(const ProjectList& list) {
    std::uint64_t bytes = sizes_.projects(list);
    for (const SharedProject& p : list) {
        bytes -= p ? StateSizes::stampBytes(*p) : 0;
    }
    return bytes;
}

void AppStore::tellStateOverLimit(std::uint64_t would, std::string_view consoleWhat,
                                  std::string_view key) {
    Batch batch(*this);
    noteInConsole("! " + std::string(consoleWhat) + ": the saved projects would take " +
                  std::to_string(would) + " bytes, more than the " +
                  std::to_string(editLimitBytes()) + " that edits may fill of the " +
                  std::to_string(writer_->maxBytes()) + " that start-up reads");
    flashWith(key, {{"{mb}", std::to_string(wholeMegabytes(would))},
                    {"{max}", std::to_string(editLimitBytes() >> 20)}});
}

KeepFolders AppStore::keepFolders() const {
    return KeepFolders{services_.dataDir, services_.keepFolders};
}

std::filesystem::path AppStore::unsavedStateFile() {
    return placeForUnsavedState(keepFolders(), restBytes() + sizes_.bound(projects_));
}

void AppStore::appendConsole(std::string line) {
    auto& log = state_.consoleLog;
    log.insert(log.begin(), std::move(line));
    if (log.size() > kMaxConsoleLines) {
        log.resize(kMaxConsoleLines);
    }
    notify(StoreChange::State);
}

void AppStore::noteInConsole(std::string line) {
    appendConsole(std::move(line));
    persist(false);
}

void AppStore::noteRunInConsole(std::string line) {
    const bool nothingUnsaved = changes_ == changesAsked_;
    runNotes_.push_back(line);
    appendConsole(std::move(line));
    if (nothingUnsaved) {
        changesAsked_ = changes_;
    }
}

void AppStore::keepPrecisionDeviceType() {
    const auto& devices = state_.boundDevices;
    auto active = std::find_if(devices.begin(), devices.end(), [this](const BoundDevice& d) {
        return d.id == state_.activeDeviceId;
    });
    if (active == devices.end() || active->model.empty()) {
        return;
    }
    const std::string type = deviceTypeOfModel(active->model);
    if (type != precisionDeviceType(kv_)) {
        kv_.setString(kPrecisionDeviceTypeKey, type);
    }
}

}  // namespace pelkor
