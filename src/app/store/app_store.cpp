// app_store.cpp - The one store of the application: start-up, changes, flags, services, messages.
#include "app/store/app_store.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <unordered_set>

#include "app/services/design_library.h"
#include "app/services/device_session.h"
#include "app/services/job_runner.h"
#include "app/services/keep_awake.h"
#include "app/store/category_order.h"
#include "app/store/name_text.h"
#include "app/store/state_writer.h"
#include "app/store/stored_state.h"
#include "app/store/welcome_state.h"
#include "i18n/i18n.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/key_value_store.h"
#include "platform/paths.h"

namespace pelkor {

AppStore::AppStore(Executor& main, KeyValueStore& store, AppStoreServices services)
    : executor_(main),
      kv_(store),
      services_(std::move(services)),
      storageKey_(kAppStateKey),
      machine_([this] { return jobHoldOnMachine(); }, [this] { notify(StoreChange::Job); }),
      writer_(std::make_shared<StateWriter>(
          store, storageKey_,
          services_.maxStateBytes > 0 ? services_.maxStateBytes : kMaxStoredStateBytes)),
      self_(std::make_shared<AppStore*>(this)) {
    if (services_.designs == nullptr || !services_.makeJobRunner) {
        throw std::invalid_argument("AppStore needs a design library and a job runner factory");
    }
    if (services_.dataDir.empty()) {
        services_.dataDir = appDataDir();
    }
    // A setting the key-value store could not write stays in effect; the user hears of it as
    // of a save that failed, on the main thread, and it is tried again as such a save is.
    kv_.setFailureListener([self = std::weak_ptr<AppStore*>(self_),
                            poster = main.poster()](const std::string& reason) {
        poster.post([self, reason] {
            if (auto alive = self.lock()) {
                (*alive)->tellStoreRefused(reason);
                (*alive)->retrySaveLater();
            }
        });
    });
    writer_->setBeforeWrite(services_.beforeStateWrite);
    // Saves killed mid-write leave their temporary files, a whole state's size where a state
    // was kept. A fallback folder is shared with this user's programs on other data folders:
    // a write under way there holds its file, and one not this user's own is not touched.
    removeStaleWriteTemps(services_.dataDir, kStaleWriteTempAge);
    for (const std::filesystem::path& folder : services_.keepFolders) {
        if (isOwnFolder(folder)) {
            removeStaleWriteTemps(folder, kStaleWriteTempAge);
        }
    }
    load();
    normalizeCategories();
    updateKeepAwake();
    jobs().pruneCheckpoint();
    storedWork_ = UserWork(state_, projects_);
    if (kv_.mayTurnWritable()) {
        // Read only for a cause that may pass (another program holds the store, a full disk):
        // tried again as a refused save is, whether or not anything is changed meanwhile.
        startedUnwritable_ = true;
        retrySaveLater();
    }
}

AppStore::~AppStore() {
    kv_.setFailureListener({});
    machine_.close();
    saveRetry_.cancel();
    writableTry_.cancel();
    writableTry_ = {};  // no save of its own to wait for: the workers' end waits for it
    // They refer back to the store and may still call it while they go.
    jobs_.reset();
    device_.reset();
    if (backgroundAgain_ || (savePending() && !writer_->wrote(persistGen_))) {
        // A save on a worker that holds every change is waited for, not made again.
        if (savingEverythingOnWorker()) {
            writer_->waitForSave(persistGen_);
        }
    }
    if (backgroundAgain_ || (savePending() && !writer_->wrote(persistGen_))) {
        persistTask_.cancel();
        backgroundSave_.cancel();
        writer_->setNewest(++persistGen_);       // a save still encoding must not follow this one
        writer_->save(snapshot(), persistGen_);  // too late to report anything
    }
    writer_->close();
    workers_.close();
    self_.reset();
}

void AppStore::load() {
    StoredState stored = services_.storedState
                             ? std::move(*std::exchange(services_.storedState, nullptr))
                             : readStoredState(kv_, storageKey_, writer_->maxBytes());
    if (stored.state) {
        cleanLoadedState(*stored.state);
        writer_->noteStoredBytes(stored.bytes);
        std::vector<std::uint64_t>& bytes = stored.projectBytes;
        std::vector<std::uint64_t> excessBytes;
        std::vector<Project> excess = takeExcessProjects(*stored.state, &bytes, &excessBytes);
        std::optional<std::string> keptIn;
        if (!excess.empty() && !(keptIn = keepExcessProjects(excess, services_.dataDir))) {
            // Nothing is dropped unkept: they stay in the library until they can be set aside.
            std::move(excess.begin(), excess.end(), std::back_inserter(stored.state->projects));
            bytes.insert(bytes.end(), excessBytes.begin(), excessBytes.end());
        }
        // The sizes the reading found come in with the projects, so that no change measures
        // the library.
        install(std::move(*stored.state), bytes);
        changesAsked_ = changes_;  // what was read is what is stored
        learnSizesLater();
        if (keptIn) {
            projectsSetAside_ = ProjectsSetAside{*keptIn, excess.size()};
            const bool one = excess.size() == 1;
            appendConsole("! " + std::to_string(excess.size()) + (one ? " project" : " projects") +
                          " past the library's " + std::to_string(kMaxProjects) +
                          (one ? " was" : " were") + " set aside in " + *keptIn);
            persist(true);  // else the next start would set them aside once more
        }
        return;
    }
    AppState welcome = makeWelcomeState(*services_.designs);
    if (stored.present) {
        // Never replace what cannot be read without keeping a copy.
        const std::string kept = keepAside(stored);
        welcome.consoleLog.insert(
            welcome.consoleLog.begin(),
            "! stored state unreadable (" + stored.error + "); kept in " + kept);
        keptAside_ = StateKeptAside{kept, stored.tooLargeBytes};
    }
    install(std::move(welcome));
    persist(true);
    std::error_code ec;
    if (keptAside_ && keptAside_->tooLargeBytes > 0 &&
        std::filesystem::is_regular_file(keptAside_->keptIn, ec)) {
        // The value is kept in its file and replaced here: without this the data folder would
        // hold it twice. What stays is small, so this is quick.
        try {
            kv_.reclaimSpace();
        } catch (const Error&) {
            // Not a loss: the store works the same, only larger.
        }
    }
}

std::string AppStore::keepAside(const StoredState& stored) {
    if (kv_.readOnly()) {
        // Nothing is ever written to a read-only store: the value stays where it is.
        return kv_.file().string();
    }
    return stored.tooLargeBytes > 0
               ? keepOversizedState(kv_, storageKey_, services_.dataDir)
               : keepUnreadableState(kv_, storageKey_, stored.raw, services_.dataDir);
}

// ---- Reading

const Project* AppStore::project(std::string_view id) const {
    const std::ptrdiff_t index = indexOfProject(id);
    return index < 0 ? nullptr : projects_[static_cast<std::size_t>(index)].get();
}

const Project* AppStore::activeProject() const {
    if (state_.activeProjectId) {
        if (const Project* active = project(*state_.activeProjectId)) {
            return active;
        }
    }
    return projects_.empty() ? nullptr : projects_.front().get();
}

SharedProject AppStore::activeShared() const {
    const Project* active = activeProject();
    for (const SharedProject& p : projects_) {
        if (p.get() == active) {
            return p;
        }
    }
    return nullptr;
}

AppState AppStore::fullState() const {
    AppState whole = state_;
    whole.projects.reserve(projects_.size());
    for (const SharedProject& p : projects_) {
        whole.projects.push_back(*p);
    }
    return whole;
}

std::ptrdiff_t AppStore::indexOfProject(std::string_view id) const {
    auto found = std::find_if(projects_.begin(), projects_.end(),
                              [id](const SharedProject& p) { return p->id == id; });
    return found == projects_.end() ? -1 : found - projects_.begin();
}

// ---- Changing

AppStore::Batch::Batch(AppStore& store) : store_(store) {
    ++store_.batchDepth_;
}

AppStore::Batch::~Batch() {
    store_.endBatch();
}

void AppStore::notify(StoreChange change) {
    if (touches(change,
                StoreChange::OtherState | StoreChange::Projects | StoreChange::JobProgress)) {
        ++changes_;
    }
    if ((change & StoreChange::State) != StoreChange::None) {
        restBytes_.reset();
    }
    pendingChanges_ |= change;
    // Whoever holds the machine may have changed with it: the screens hear of it in this batch.
    machine_.recheck();
    if (batchDepth_ == 0) {
        endBatch();
    }
}

void AppStore::endBatch() {
    if (batchDepth_ > 0 && --batchDepth_ > 0) {
        return;
    }
    const StoreChange changes = std::exchange(pendingChanges_, StoreChange::None);
    if (changes != StoreChange::None) {
        changed_.emit(changes);
    }
}

void AppStore::install(AppState state, const std::vector<std::uint64_t>& projectBytes) {
    ProjectList projects;
    projects.reserve(state.projects.size());
    for (Project& p : state.projects) {
        projects.push_back(std::make_shared<const Project>(std::move(p)));
    }
    state.projects.clear();
    state_ = std::move(state);
    // The library before may be large: freed here it would hold the window.
    letGo(std::exchange(projects_, std::move(projects)));
    if (projectBytes.size() == projects_.size()) {
        letGo(sizes_.learnAll(projects_, projectBytes));
    } else {
        letGo(sizes_.forgetAllBut(projects_));
    }
    notify(StoreChange::State | StoreChange::Projects);
}

void AppStore::edit(const std::function<void(AppState&)>& change) {
    Batch batch(*this);
    change(state_);
    adoptStrayProjects();
    notify(StoreChange::State);
}

void AppStore::editDevice(const std::function<void(DeviceState&)>& change) {
    change(state_.device);
    notify(StoreChange::Device);
}

void AppStore::editJobProgress(
    const std::function<void(std::optional<JobState>&, std::optional<JobCheckpoint>&)>& change) {
    change(state_.job, state_.jobCheckpoint);
    notify(StoreChange::JobProgress);
}

void AppStore::adoptStrayProjects() {
    if (state_.projects.empty()) {
        return;
    }
    assert(false && "projects are changed through editProjects, editProject or updateProject");
    for (Project& p : state_.projects) {
        projects_.push_back(std::make_shared<const Project>(std::move(p)));
    }
    state_.projects.clear();
    notify(StoreChange::Projects);
}

bool AppStore::editProjects(const std::function<void(ProjectList&)>& change) {
    Batch batch(*this);
    ProjectList changed = projects_;
    change(changed);
    std::erase(changed, nullptr);
    if (refuseWhenProjectsWouldPass(changed, "flashStateFull")) {
        return false;
    }
    projects_ = std::move(changed);
    notify(StoreChange::Projects);
    return true;
}

bool AppStore::editProject(std::string_view id, const std::function<void(Project&)>& change) {
    const std::ptrdiff_t index = indexOfProject(id);
    if (index < 0) {
        return false;
    }
    const auto at = static_cast<std::size_t>(index);
    auto copy = std::make_shared<Project>(*projects_[at]);
    change(*copy);
    ProjectList changed = projects_;
    changed[at] = std::move(copy);
    if (refuseWhenProjectsWouldPass(changed, "flashChangeTooLarge")) {
        return false;
    }
    projects_ = std::move(changed);
    notify(StoreChange::Projects);
    return true;
}

void AppStore::replaceState(AppState state, const std::vector<std::uint64_t>& projectBytes) {
    install(std::move(state), projectBytes);
    learnSizesLater();  // what the caller did not know
}

bool AppStore::updateProject(Project project) {
    const std::ptrdiff_t index = indexOfProject(project.id);
    if (index < 0) {
        return false;  // deleted meanwhile
    }
    project.updatedAt = nowMs();
    ProjectList changed = projects_;
    changed[static_cast<std::size_t>(index)] = std::make_shared<const Project>(std::move(project));
    if (refuseWhenProjectsWouldPass(changed, "flashChangeTooLarge")) {
        return false;
    }
    projects_ = std::move(changed);
    notify(StoreChange::Projects);
    persist(false);
    return true;
}

// ---- Transient flags

namespace {
template <class T>
bool assign(T& member, T value) {
    if (member == value) {
        return false;
    }
    member = std::move(value);
    return true;
}
}  // namespace

void AppStore::setFlash(std::optional<std::string> text) {
    if (assign(flash_, std::move(text))) {
        notify(StoreChange::Flash);
    }
}

void AppStore::flashKey(std::string_view key) {
    setFlash(I18n::text(key, state_.settings.language));
}

std::string AppStore::localText(
    std::string_view key,
    std::initializer_list<std::pair<std::string_view, std::string_view>> values) const {
    return fillPlaceholders(I18n::text(key, state_.settings.language), values);
}

void AppStore::flashWith(
    std::string_view key,
    std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    setFlash(localText(key, values));
}

void AppStore::setJobPreparing(bool preparing) {
    if (assign(jobPreparing_, preparing)) {
        notify(StoreChange::Job);
    }
}

void AppStore::setJobPrepareProgress(double progress) {
    if (assign(jobPrepareProgress_, progress)) {
        notify(StoreChange::Job);
    }
}

void AppStore::setJobStreaming(bool streaming) {
    if (assign(jobStreaming_, streaming)) {
        notify(StoreChange::Job);
    }
}

void AppStore::setSdUpload(SdUploadState upload) {
    if (assign(sdUpload_, std::move(upload))) {
        notify(StoreChange::SdUpload);
    }
}

void AppStore::setJobEstimate(std::string estimate) {
    if (assign(jobEstimate_, std::move(estimate))) {
        notify(StoreChange::Job);
    }
}

void AppStore::setJobEstimateMs(std::int64_t ms) {
    if (assign(jobEstimateMs_, ms)) {
        notify(StoreChange::Job);
    }
}

void AppStore::setJobProject(SharedProject project) {
    if (assign(jobProject_, std::move(project))) {
        notify(StoreChange::Job);
    }
}

void AppStore::setBtDevices(std::vector<BleScanDevice> devices) {
    if (assign(btDevices_, std::move(devices))) {
        notify(StoreChange::Bluetooth);
    }
}

void AppStore::setBtScanning(bool scanning) {
    if (assign(btScanning_, scanning)) {
        notify(StoreChange::Bluetooth);
    }
}

void AppStore::setResetting(bool resetting) {
    if (assign(resetting_, resetting)) {
        notify(StoreChange::Resetting);
    }
}

// ---- Services

DeviceSession& AppStore::device() {
    if (!device_) {
        if (!services_.makeDeviceSession) {
            throw std::logic_error("AppStore was built without a device session factory");
        }
        device_ = services_.makeDeviceSession(*this);
    }
    return *device_;
}

JobRunner& AppStore::jobs() {
    if (!jobs_) {
        jobs_ = services_.makeJobRunner(*this);
    }
    return *jobs_;
}

AppStore::MachineRecheck::~MachineRecheck() {
    poster_.post([store = std::move(store_)] {
        if (const std::shared_ptr<AppStore*> alive = store.lock()) {
            (*alive)->machine_.recheck();
        }
    });
}

std::optional<MachineUse> AppStore::jobHoldOnMachine() const {
    const bool uploading = jobs_ && jobs_->sdUploading();
    if (jobs_ && jobs_->stopping()) {
        return MachineUse::Stop;
    }
    if (uploading || sdUpload_.active) {
        return MachineUse::Upload;  // a line now would be written into the card's file
    }
    if (jobPreparing_) {
        return MachineUse::Preparing;
    }
    if (jobIsActive() || (jobs_ && jobs_->cardMayStillRun())) {
        return MachineUse::Job;
    }
    return std::nullopt;
}

void AppStore::updateKeepAwake() {
    const bool jobRuns =
        state_.job && (state_.job->status == "running" || state_.job->status == "paused");
    const bool awake = jobStreaming_ || jobPreparing_ || sdUpload_.active || jobRuns;
    if (assign(jobKeepAwake_, awake)) {
        notify(StoreChange::Job);
    }
    if (services_.keepAwake != nullptr) {
        services_.keepAwake->setKeepAwake(awake);
    }
}

// ---- Messages

void AppStore::markMessageRead(std::string_view id) {
    auto& messages = state_.messages;
    auto found = std::find_if(messages.begin(), messages.end(),
                              [id](const AppMessage& m) { return m.id == id; });
    if (found == messages.end() || found->read) {
        return;
    }
    found->read = true;
    notify(StoreChange::State);
    persist(false);
}

void AppStore::markAllMessagesRead() {
    for (AppMessage& message : state_.messages) {
        message.read = true;
    }
    notify(StoreChange::State);
    persist(false);
}

int AppStore::unreadMessageCount() const {
    return static_cast<int>(std::count_if(state_.messages.begin(), state_.messages.end(),
                                          [](const AppMessage& m) { return !m.read; }));
}

// ---- Categories

void AppStore::normalizeCategories() {
    std::vector<ProjectCategory> categories = state_.categories;
    auto builtIn = std::find_if(categories.begin(), categories.end(), isDefaultCategory);
    if (builtIn != categories.end()) {
        builtIn->isDefault = true;
        builtIn->id = kDefaultCategoryId;
        if (trimWhitespace(builtIn->name).empty()) {
            builtIn->name = "Default";
        }
    } else {
        categories.insert(categories.begin(), ProjectCategory::builtInDefault());
    }
    std::unordered_set<std::string> seen;
    std::erase_if(categories,
                  [&seen](const ProjectCategory& c) { return !seen.insert(c.id).second; });
    sortCategories(categories);

    Batch batch(*this);
    bool projectsChanged = false;
    for (SharedProject& slot : projects_) {
        if (!slot->categoryId.empty() && seen.contains(slot->categoryId)) {
            continue;
        }
        auto copy = std::make_shared<Project>(*slot);
        copy->categoryId = kDefaultCategoryId;
        SharedProject moved = std::move(copy);
        sizes_.learnRetagged(slot, moved);
        slot = std::move(moved);
        projectsChanged = true;
    }
    const bool categoriesChanged = categories != state_.categories;
    if (!projectsChanged && !categoriesChanged) {
        return;
    }
    if (categoriesChanged) {
        state_.categories = std::move(categories);
        notify(StoreChange::State);
    }
    if (projectsChanged) {
        notify(StoreChange::Projects);
    }
    persist(false);
}

bool AppStore::hasCategory(std::string_view id) const {
    return std::any_of(state_.categories.begin(), state_.categories.end(),
                       [id](const ProjectCategory& c) { return c.id == id; });
}

}  // namespace pelkor
