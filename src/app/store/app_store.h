// app_store.h - The one store of the application: its state, transient flags, saving and actions.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/services/machine_owner.h"
#include "app/store/project_order.h"
#include "app/store/state_size.h"
#include "app/store/state_snapshot.h"
#include "app/store/store_change.h"
#include "app/store/unsaved_state.h"
#include "app/store/user_work.h"
#include "app/store/work_notice.h"
#include "model/app/app_state.h"
#include "model/device/ble_scan_device.h"
#include "model/device/sd_upload_state.h"
#include "platform/executor.h"
#include "platform/signal.h"
#include "platform/task.h"
#include "platform/task_waiters.h"
#include "platform/worker_group.h"

namespace pelkor {

class AppStore;
class DesignLibrary;
class DeviceSession;
class JobRunner;
class KeepAwake;
struct StoredPicture;
class KeyValueStore;
class StateWriter;
struct ImportBlob;
struct RgbaImage;
using Picture = RgbaImage;
struct SaveOutcome;
struct StoredState;
struct BackupContents;

// What the store is built with besides the main executor and the key-value store.
struct AppStoreServices {
    const DesignLibrary* designs = nullptr;  // required; must outlive the store
    // Make the session on first use of device() and the runner at the end of start-up
    // (required); each keeps a non-owning reference to the store.
    std::function<std::unique_ptr<DeviceSession>(AppStore&)> makeDeviceSession;
    std::function<std::unique_ptr<JobRunner>(AppStore&)> makeJobRunner;
    KeepAwake* keepAwake = nullptr;  // none: nothing keeps the computer awake during jobs
    std::filesystem::path dataDir;   // empty: appDataDir()
    // Where a state that cannot be saved is kept when the data folder refuses it, in order
    // (keepAsideFolders(): the user's state and cache folders, then temporary ones); none
    // beyond the data folder when empty.
    std::vector<std::filesystem::path> keepFolders;
    // Those of the data and keep folders the computer empties when it restarts
    // (emptiedAtRestart(): /tmp, a tmpfs): a state kept there is said to go then.
    std::vector<std::filesystem::path> emptiedAtRestart;
    std::uint64_t maxStateBytes = 0;  // a larger stored state is kept aside unread; 0: 256 MB
    // The stored state as read beforehand (the start reads it on a worker while its screen
    // shows); none: the store reads it itself.
    std::shared_ptr<StoredState> storedState;
    // Runs on the saving thread once the state is encoded, before it is written (a save, and
    // the library's copy kept before a backup replaces it): tests hold a write there.
    std::function<void()> beforeStateWrite;
    // Runs on the worker that reads a picked file, before it reads: tests hold a long read there.
    std::function<void()> beforePickedFileRead;
};

// A stored state that start-up could not use and kept aside, for the user to be told.
struct StateKeptAside {
    std::string keptIn;               // the file, or the key in the store, that holds it
    std::uint64_t tooLargeBytes = 0;  // its size when it was too large to read; else 0
};

// Projects of a stored state past the library's limit, written to a file at start.
struct ProjectsSetAside {
    std::string file;       // "projects-set-aside-<ms>.json" in the data folder
    std::size_t count = 0;  // how many
};

// Owns the one AppState and the flags of the job, upload and Bluetooth screens; every screen
// reads the state from it and changes it only through it. Bound to the main executor: every
// member is called on its thread. A change batch sends one `changed()` notification.
//
// The projects are kept apart from the state, each immutable behind a shared pointer, so that
// a save takes its snapshot without copying them: `state().projects` is always empty, the
// projects are `projects()`, and a project changes by replacement (updateProject,
// editProject, editProjects).
class AppStore {
  public:
    static constexpr Millis kSaveDelay{450};
    // While the key-value store refuses the state's save or a setting (a full disk, a store
    // opened read only), it is tried again this often, so that it lands once room is made.
    static constexpr Millis kSaveRetryDelay{30'000};
    // A temporary file of an atomic write that no write holds and that was last written this
    // long ago was left by an interrupted write; the age covers the instant between making
    // the file and locking it.
    static constexpr std::chrono::seconds kStaleWriteTempAge{60};

    // Removes stale temporary files of interrupted writes from the data folder and the folders
    // that keep a state it refused (those that are this user's own), loads the
    // stored state, or installs and saves the first-run state (keeping an
    // unreadable stored value aside first), cleans a loaded one, normalizes the categories,
    // sets the keep-awake flag, makes the job runner and lets it prune a stale checkpoint.
    // Throws Error when the key-value store fails.
    AppStore(Executor& main, KeyValueStore& store, AppStoreServices services);
    // A debounced save still pending is written before the store goes.
    ~AppStore();
    AppStore(const AppStore&) = delete;
    AppStore& operator=(const AppStore&) = delete;

    // ---- Reading
    // The persisted state except its projects (its `projects` member is always empty).
    const AppState& state() const { return state_; }
    const ProjectList& projects() const { return projects_; }
    // The first project with the id, or null. Valid until the project changes.
    const Project* project(std::string_view id) const;
    // The project of `activeProjectId`, else the first project, else null.
    const Project* activeProject() const;
    // The same project as the store's shared immutable copy (null when there is none): a
    // worker may read it while the store moves on.
    SharedProject activeShared() const;
    // The whole state with copies of its projects: for exports, costly for a large state.
    AppState fullState() const;

    // ---- Changing
    // Defers notifications until the last open batch closes, then sends one.
    class [[nodiscard]] Batch {
      public:
        explicit Batch(AppStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        AppStore& store_;
    };
    Batch batch() { return Batch(*this); }
    Signal<StoreChange>& changed() { return changed_; }

    // Changes the state in place, projects excepted; callers then ask for a save.
    void edit(const std::function<void(AppState&)>& change);
    // Changes the device state alone (a status report); notifies `StoreChange::Device` only.
    void editDevice(const std::function<void(DeviceState&)>& change);
    // Changes the running job's record and checkpoint alone (progress, status, the line a
    // resume starts at); notifies `StoreChange::JobProgress` only.
    void editJobProgress(
        const std::function<void(std::optional<JobState>&, std::optional<JobCheckpoint>&)>& change);
    // Changes the list of projects (order, insertions, removals); callers then ask for a save.
    // A change that would make the saved state larger than the store can save is undone and
    // told (refuseWhenStateWouldPass): false then. The same holds for the two below.
    bool editProjects(const std::function<void(ProjectList&)>& change);
    // Changes a copy of the first project with the id and puts it in its place; false when
    // there is none or the change is refused. Stamps nothing and does not save.
    bool editProject(std::string_view id, const std::function<void(Project&)>& change);
    // Installs a whole state (its projects move into the store). Does not save. `projectBytes`
    // holds each project's size, in order, as the reader of the state found or measured it (on a
    // worker); without them the projects are measured on a worker, and a change made before
    // that pass ends may have to measure them here near the limit.
    void replaceState(AppState state, const std::vector<std::uint64_t>& projectBytes = {});
    // Puts `project` in the place of the stored project with its id, stamped now, and saves
    // after the debounce; nothing (false) when no project has the id or the change is refused.
    bool updateProject(Project project);

    // ---- Transient flags (never stored)
    const std::optional<std::string>& flash() const { return flash_; }
    void setFlash(std::optional<std::string> text);
    // The flash of a phone-screen text key in the interface language.
    void flashKey(std::string_view key);
    // The key's text in the interface language, each named placeholder ("{name}") filled.
    std::string localText(
        std::string_view key,
        std::initializer_list<std::pair<std::string_view, std::string_view>> values = {}) const;
    // Whether the interface language (the setting resolved) is a Chinese one.
    bool interfaceIsChinese() const;
    // The flash of localText(key, values).
    void flashWith(std::string_view key,
                   std::initializer_list<std::pair<std::string_view, std::string_view>> values);
    // The flash of a key whose "{n}" is a count.
    void flashCount(std::string_view key, std::size_t n);
    bool jobPreparing() const { return jobPreparing_; }
    void setJobPreparing(bool preparing);
    double jobPrepareProgress() const { return jobPrepareProgress_; }
    void setJobPrepareProgress(double progress);
    bool jobKeepAwake() const { return jobKeepAwake_; }
    bool jobStreaming() const { return jobStreaming_; }
    void setJobStreaming(bool streaming);
    // Element ids the next job or framing is limited to.
    const std::optional<std::set<std::string>>& jobOnlyIds() const { return jobOnlyIds_; }
    void setJobOnlyIds(std::optional<std::set<std::string>> ids) { jobOnlyIds_ = std::move(ids); }
    // The desktop workspace's shift of a project at job start.
    using JobShift = std::function<bool(Project&)>;
    const JobShift& jobShift() const { return jobShift_; }
    void setJobShift(JobShift shift) { jobShift_ = std::move(shift); }
    const SdUploadState& sdUpload() const { return sdUpload_; }
    void setSdUpload(SdUploadState upload);
    const std::string& jobEstimate() const { return jobEstimate_; }
    void setJobEstimate(std::string estimate);
    std::int64_t jobEstimateMs() const { return jobEstimateMs_; }
    void setJobEstimateMs(std::int64_t ms);
    // The project of the running job as it started; shared with the job, never copied.
    const SharedProject& jobProject() const { return jobProject_; }
    void setJobProject(SharedProject project);
    const std::vector<BleScanDevice>& btDevices() const { return btDevices_; }
    void setBtDevices(std::vector<BleScanDevice> devices);
    bool btScanning() const { return btScanning_; }
    void setBtScanning(bool scanning);
    bool resetting() const { return resetting_; }
    // A job is prepared, streams, runs or is paused, or an upload runs.
    bool jobIsActive() const;
    void setResetting(bool resetting);

    // ---- Services
    DeviceSession& device();  // made on first use
    JobRunner& jobs();
    // Who may send lines to the machine now; every route to it asks here first.
    MachineOwner& machine() { return machine_; }
    const MachineOwner& machine() const { return machine_; }
    Executor& executor() const { return executor_; }
    KeyValueStore& keyValueStore() const { return kv_; }
    const DesignLibrary& designs() const { return *services_.designs; }
    const std::string& storageKey() const { return storageKey_; }
    // Set when the stored state could not be used at start.
    const std::optional<StateKeptAside>& stateKeptAside() const { return keptAside_; }
    // Set when the stored state held more projects than the library keeps.
    const std::optional<ProjectsSetAside>& projectsSetAside() const { return projectsSetAside_; }
    const std::filesystem::path& dataDir() const { return services_.dataDir; }
    // Where imported pictures are kept: "imports" in the data folder, absolute.
    std::filesystem::path importsFolder() const;
    // A new file name for an imported photo under "imports" in the data folder.
    std::filesystem::path newPhotoFile() const;

    // Keeps the computer awake while a job is prepared, streams, runs or is paused, or an
    // upload runs.
    void updateKeepAwake();

    // Held by a task of the job's side for its whole run: when it goes, the machine's holder
    // is looked at again on the next turn, once the task's handle reads done (the stop's hold
    // ends with its task, after the task's last notice). Safe when the store went first.
    class MachineRecheck {
      public:
        MachineRecheck(std::weak_ptr<AppStore*> store, Poster poster)
            : store_(std::move(store)), poster_(std::move(poster)) {}
        ~MachineRecheck();
        MachineRecheck(const MachineRecheck&) = delete;
        MachineRecheck& operator=(const MachineRecheck&) = delete;

      private:
        std::weak_ptr<AppStore*> store_;
        Poster poster_;
    };
    MachineRecheck recheckMachineAfter() { return {self_, executor_.poster()}; }
    // The flash banner's word that `fileName` is still being read, for as long as it lives.
    WorkNotice readingNotice(std::string fileName) {
        return {self_, executor_, WorkNotice::Step::Reading, std::move(fileName)};
    }
    // The same word for a step of long work on the library (`fileName`: the file it writes).
    WorkNotice workNotice(WorkNotice::Step step, std::string fileName = {}) {
        return {self_, executor_, step, std::move(fileName)};
    }

    // ---- Messages
    void markMessageRead(std::string_view id);
    void markAllMessagesRead();
    int unreadMessageCount() const;

    // Repairs the categories: the default one present, first and named, no repeated ids, the
    // list in category order, every project in a known category. Saves only when it changed.
    void normalizeCategories();

    // ---- Saving and the console
    // A save of the current state: debounced by kSaveDelay and encoded off the main thread,
    // or, immediate, written before it returns. A newer request always wins.
    void persist(bool immediate);
    // A save taken now on this thread and encoded and written on a worker at once, for the
    // frequent save points of a running job. While one is under way, further requests make one
    // more follow it, with the state of that moment; an older state never replaces a newer.
    void persistInBackground();
    // A save of the state as it is now, encoded and written on a worker at once; the task
    // gives true once the state is stored (a newer request that comes meanwhile is saved in its
    // place), false when saving failed or the store went. For what may be let go only once the
    // state holds it. `stored`, when given, takes the state the save wrote.
    Task<bool> persistAndConfirm(std::shared_ptr<StateSnapshot> stored = nullptr);
    // The same, only when the state as it is now is not the one stored: a save waits, is under
    // way or failed, or the state changed since the last save was asked for (a status report's
    // device state excepted: start-up resets it). A save under way on a worker that holds every
    // change is waited for, not made again. Gives true at once when nothing is unsaved, and
    // when the key-value store takes nothing now (read only, or its last save failed) and only
    // the program's own records of the run changed (UserWork): those are no work to keep. Every
    // way out of the program saves through it, so that quitting over a large library that
    // holds nothing new writes nothing, and one that does writes it once, off this thread.
    Task<bool> persistUnsavedAndConfirm();
    // Encodes and writes `snapshot` at once if `generation` is the newest request.
    void saveNow(std::uint64_t generation, const StateSnapshot& snapshot);
    // The state as it is now, sharing the projects.
    StateSnapshot snapshot() const;
    std::uint64_t persistGeneration() const { return persistGen_; }
    // Counts the changes of what is saved (a status report's device state excepted): the
    // same count means the same state.
    std::uint64_t changeCount() const { return changes_; }
    // A debounced save is waiting, encoding or writing, or a retry opens the key-value store
    // for writing to save again.
    bool savePending() const {
        return (persistTask_.valid() && !persistTask_.done()) ||
               (backgroundSave_.valid() && !backgroundSave_.done()) || confirmedSaves_ > 0 ||
               (writableTry_.valid() && !writableTry_.done());
    }
    // How many bytes the saved state may surely still grow by before start-up would not read
    // it (from the sizes known, never measuring the library).
    std::uint64_t stateRoomBytes();
    // When the state grown by `addedBytes` would pass the size start-up reads, tells the user
    // so (flash and console, kept with the next save) and gives true: the addition must not be
    // made.
    bool refuseWhenStateWouldPass(std::uint64_t addedBytes);
    // The size of the state as it would be saved now, exactly: what is not known yet is
    // measured here.
    std::uint64_t stateBytes();
    // Whether the size of every project is known (learnt from the start's reader, a save or a
    // measure on a worker), so that no change needs to measure more than itself.
    bool projectSizesKnown() const;
    // Takes the sizes of projects about to come in (`bytes`, one a project), measured where they
    // were read: the change that brings them in then measures none of them.
    void noteProjectSizes(const ProjectList& projects, const std::vector<std::uint64_t>& bytes);
    // How many projects the store has measured on its own thread to weigh a change.
    std::uint64_t projectsMeasuredHere() const { return sizes_.measuredHere(); }
    // Measures of project sizes under way on workers.
    std::size_t sizeMeasuresPending() const;
    std::uint64_t maxStateBytes() const;
    // What edits may make the saved state take: less than maxStateBytes() by the room kept for
    // what the program adds itself (console lines, messages, the job record and history), so
    // that these never make a state that fitted unsaveable.
    std::uint64_t editLimitBytes() const;
    // Whether the state as it is now is the one stored: false after a save that failed or was
    // refused, until one succeeds.
    bool stateStored() const;
    // Whether the newest save that ended did not go through (failed, too large or refused).
    bool lastSaveFailed() const { return lastSaveFailed_; }
    // Whether an end now would have to keep the user's own work aside: a setting the key-value
    // store refused, or a change of the user's that is not stored while the store takes
    // nothing (read only, or its last save failed). The program's own records never count.
    bool userWorkAtRisk() const;
    // Whether the state holds a change of the user's that is not stored while the store takes
    // nothing: the part of userWorkAtRisk() that is not settings.
    bool stateWorkAtRisk() const;
    // Whether a setting of the user's (not the state, nor a record of the run) is not in the
    // key-value store's file.
    bool settingsUnwritten() const;
    // The data folder and the folders that take a state it refuses.
    KeepFolders keepFolders() const;
    // Those of them the computer empties when it restarts.
    const std::vector<std::filesystem::path>& emptiedAtRestart() const {
        return services_.emptiedAtRestart;
    }
    // The one place for a state that could not be saved, for the quit's question and a
    // signal's end alike: a fresh file in the first of keepFolders() that can be written and
    // has room for the state. keepUnsavedState (on a worker: the snapshot is shared) writes it
    // there or in a later folder; the file reads as the stored state does.
    std::filesystem::path unsavedStateFile();
    // Adds a line at the front of the console log (at most 200 lines); does not save.
    void appendConsole(std::string line);
    // The same, and a save after the debounce: for notices of refusals and imports, which no
    // other change would carry into the stored state.
    void noteInConsole(std::string line);
    // A line about this run alone (the store cannot be written now): shown in the console and
    // saved with the next change, but on its own it leaves nothing unsaved, so that an end
    // over a store that cannot be written keeps no copy of a state the user did not change.
    // Once the store turns writable the line is no longer so and leaves the console, so that
    // no later run reads it as its own.
    void noteRunInConsole(std::string line);

    // ---- Project actions
    // How many more projects the library takes (it holds at most kMaxProjects).
    std::size_t roomForProjects() const;
    // When the library has no room for `adding` more projects, tells the user so (flash and
    // console) and gives true; nothing is added then.
    bool refuseWhenFull(std::size_t adding = 1);
    // A blank project at the front, made active. A blank name gives "Project <n>". Null when
    // the library is full (refuseWhenFull has told the user) or the saved state would pass its
    // limit ("flashStateFull", as any addition); the same for the two below, which then change
    // nothing else either.
    SharedProject createProject(std::optional<std::string> name = std::nullopt,
                                std::optional<std::string> categoryId = std::nullopt);
    bool updateProjectInfo(std::string_view id, std::optional<std::string> name,
                           std::optional<std::string> categoryId);
    // Removes a project just made whose content was then refused, without a flash of its own.
    void takeBackProject(std::string_view id);
    void archiveProject(std::string_view id);
    void restoreProject(std::string_view id);
    void deleteProject(std::string_view id);
    SharedProject createProjectFromCase(std::string_view caseId, bool makeProject);
    SharedProject createProjectFromGenerator(std::string_view generatorId,
                                             std::optional<std::string> text);
    void applyProductProfile(std::string_view model);
    void updateProfile(std::string_view name, std::string_view email,
                       std::optional<std::string> avatarPath);
    void setHomeProjectsView(std::string_view mode);

    // ---- Category actions
    std::optional<ProjectCategory> createCategory(std::string_view name, std::string_view color);
    bool updateCategory(std::string_view id, std::optional<std::string> name,
                        std::optional<std::string> color);
    // The number of projects moved to the default category, or -1 when refused.
    int deleteCategory(std::string_view id);
    void moveProject(std::string_view projectId, std::string_view categoryId);
    void selectCategory(std::string_view id);

    // ---- Import (each outcome is flashed; failures change nothing)
    // A picture's image element, sized for the active project's work area, handed over to be
    // added to that project (the desktop adds it as one undo step).
    using PhotoIntoActive = std::function<void(DesignElement)>;
    // Reads the file on a worker thread, then imports it as importFile does and hands the
    // result to `done` (not called when the store is gone by then). A picture is decoded and
    // stored as JPEG on a worker too; its project is made here, unless `intoActive` is given
    // and a project is active: then the element goes to `intoActive`.
    void importPickedFile(std::filesystem::path file, bool asPhoto,
                          std::function<void(bool)> done = {}, PhotoIntoActive intoActive = {});
    // By kind: a picture (or anything when `asPhoto`), SVG, a JSON backup, G-code by extension,
    // or, for no or another extension, text that looks like G-code.
    bool importFile(const ImportBlob& blob, bool asPhoto);
    // A picture from the photo library or the camera, as "Photo".
    bool importImage(const Picture& image, double scale = 1);
    // Stores the picture as a JPEG under "imports" in the data folder and makes a project of
    // it, fitted on the bed. Pixel sizes default to the decoded picture's. Flashes only on
    // success.
    bool addPhoto(std::string_view data, std::string_view name,
                  std::optional<double> pixelWidth = std::nullopt,
                  std::optional<double> pixelHeight = std::nullopt);
    // A backup picked for import that would replace the whole library and settings: the user
    // is asked first (a picked backup is not replaced before the answer).
    struct BackupToReplace {
        std::string name;                 // the picked file's name
        std::size_t libraryProjects = 0;  // the library's projects when it was picked
        std::size_t backupProjects = 0;
    };
    const std::optional<BackupToReplace>& backupToReplace() const { return backupToReplace_; }
    // Yes: the library is first written to a kept file that Open reads, then the backup
    // replaces the state, the banner naming that file (when the file cannot be written, or a
    // job is active, nothing is replaced and the banner says so; a backup that would replace
    // the state while a job is active is refused before the question too). The copy is the library
    // as it is at the replacement: edits made while it was written are written again. No: nothing
    // changes.
    void answerBackupToReplace(bool replace);
    // Replaces the state or merges projects, by what the backup holds; `notImported` (when
    // given) counts the backup's projects left out by the library's limit, `replaced` tells
    // whether the backup replaced the state. Does not flash, except when the merge is refused
    // for the state's size or a replacement while a job is active (false then, and `refused`
    // set when given).
    bool importBackup(std::string_view data, std::size_t* notImported = nullptr,
                      bool* replaced = nullptr, bool* refused = nullptr);
    // The same for a backup already read.
    bool importBackupContents(BackupContents contents, std::size_t* notImported = nullptr,
                              bool* refused = nullptr);
    // What importFile does with a JSON file, for a backup a worker has read (`name`: the
    // file's): a whole state waits for the question, projects merge at once, and the outcome is
    // flashed.
    bool importReadBackup(std::string_view name, BackupContents contents);
    // Both give the number of the backup's projects left out by the library's limit. The
    // replaced state is saved after the debounce, encoded on a worker. `projectBytes`: each
    // project's size, in order, as measured where it was read.
    std::size_t replaceStateFromBackup(AppState state,
                                       std::vector<std::uint64_t> projectBytes = {});
    // Adds only what fits beside the projects already there; none of those goes. The same
    // number, or none when the projects that fit would take the saved state past its limit:
    // then nothing is added and the user is told.
    std::optional<std::size_t> mergeProjects(std::vector<Project> projects,
                                             const std::vector<std::uint64_t>& projectBytes = {});
    // A project holding the program's lines and a label.
    bool importGcode(std::string_view text, std::string_view fileName);

    // ---- Reset
    // Back to the first start: stops a job (then waits 1200 ms), drops the link (then waits
    // 800 ms when one was held), clears the key-value store and the application's own data,
    // config, cache and temporary folders, and installs the first-run state. A call while a
    // reset runs gives the running one.
    TaskHandle<void> resetApp();

  private:
    // Where the store's tasks start their workers; an empty group, in which none starts, once
    // the store has gone.
    static WorkerGroup::Ref workersOf(const std::weak_ptr<AppStore*>& self);
    static Task<void> runReset(std::weak_ptr<AppStore*> self);
    static Task<void> keepThenReplace(std::weak_ptr<AppStore*> self, StateSnapshot library,
                                      std::shared_ptr<BackupContents> backup);
    // While a job is active a backup does not replace the state: tells so and gives true.
    bool refuseReplaceWhileJob();
    // Finishes a backup import that replaced the state: console and banner.
    // The console line of picture paths a backup's import cleared.
    void noteClearedPicturePaths(const BackupContents& contents);
    static Task<void> readAndImport(std::weak_ptr<AppStore*> self, std::filesystem::path file,
                                    bool asPhoto, std::function<void(bool)> done,
                                    PhotoIntoActive intoActive);
    void clearForReset();
    // Makes a project of a photo already stored; flashes only on success.
    bool addStoredPhoto(const StoredPicture& stored, std::string_view name,
                        std::optional<double> pixelWidth = std::nullopt,
                        std::optional<double> pixelHeight = std::nullopt);
    // The work area (width, height) a new project gets.
    std::pair<double, double> newProjectBed() const;

    static Task<void> saveLater(std::weak_ptr<AppStore*> self, std::shared_ptr<StateWriter> writer,
                                StateSnapshot snapshot, std::uint64_t generation);
    static Task<void> saveInBackground(std::weak_ptr<AppStore*> self,
                                       std::shared_ptr<StateWriter> writer, StateSnapshot snapshot,
                                       std::uint64_t generation);
    static Task<bool> saveAndConfirm(std::weak_ptr<AppStore*> self,
                                     std::shared_ptr<StateWriter> writer,
                                     std::shared_ptr<StateSnapshot> stored = nullptr);
    static Task<bool> saveUnsavedAndConfirm(std::weak_ptr<AppStore*> self,
                                            std::shared_ptr<StateWriter> writer);
    // Whether a save on a worker holds every change asked for so far and is still under way.
    bool savingEverythingOnWorker() const;
    // Whether the user changed anything since the state was last stored or read, a setting
    // the key-value store has not written included.
    bool userWorkUnsaved() const {
        return !storedWork_.heldBy(state_, projects_) || settingsUnwritten();
    }
    // Opens the key-value store for writing when it turns writable and writes what it holds;
    // whether everything is in its file. Checks the whole file: on a worker.
    static bool writeWhatIsHeld(KeyValueStore& kv);
    // A save of `generation` handed to a worker ended, however it ended.
    void workerSaveEnded(std::uint64_t generation);
    class WorkerSave;
    // Encodes and writes on a worker; a failure of the newest request is reported.
    static Task<void> encodeAndWrite(std::weak_ptr<AppStore*> self,
                                     std::shared_ptr<StateWriter> writer, StateSnapshot snapshot,
                                     std::uint64_t generation);
    // A new save request: the generation it writes under; a debounced save waiting is dropped.
    std::uint64_t beginSave();
    // Refuses a change of the projects to `candidate` when it would take the saved state past
    // the limit and make it larger than it is, time stamps aside: tells so under the flash
    // `key`.
    bool refuseWhenProjectsWouldPass(const ProjectList& candidate, std::string_view key);
    // What `list` adds to the saved state but for its projects' time stamps.
    std::uint64_t bytesBesideStamps(const ProjectList& list);
    // The size of the state's own members, kept until they change.
    std::uint64_t restBytes();
    // Measures on a worker the projects whose size is not known yet.
    void learnSizesLater();
    // Drops the store's share of projects on a worker: the last share of a large library frees
    // it there.
    static void letGo(ProjectList projects);
    static Task<void> measureSizes(std::weak_ptr<AppStore*> self, ProjectList projects);
    // A save's measures of its projects.
    void learnSizes(const ProjectList& projects, const SaveOutcome& outcome);
    void tellStateOverLimit(std::uint64_t would, std::string_view consoleWhat,
                            std::string_view key);

    void load();
    std::string keepAside(const StoredState& stored);
    // The state in place of the one there, learning its projects' sizes when `projectBytes`
    // holds one a project.
    void install(AppState state, const std::vector<std::uint64_t>& projectBytes = {});
    void notify(StoreChange change);
    // What the job's side holds of the machine: a stop, a preparation, a job (or the file its
    // card may still run).
    std::optional<MachineUse> jobHoldOnMachine() const;
    void endBatch();
    void adoptStrayProjects();
    void keepPrecisionDeviceType();
    // Tells the failure of the newest save request, if it failed; one that was written after
    // a refusal the user was told of tells that saving works again.
    void reportSaveFailure(const SaveOutcome& outcome);
    // The key-value store refused a write (the state's or a setting's): told once, naming what
    // could not be saved, until a save goes through again. What was not written stays in
    // effect.
    void tellStoreRefused(const std::string& reason);
    // What the banner says of a refusal: the projects, the settings, or both, as refused now.
    std::string refusalText() const;
    // Tries the refused save again after kSaveRetryDelay, unless a try already waits; a store
    // opened read only is tried for writing first when it was so only because the file could
    // not be opened for writing then (a full disk); one that can never be written is not.
    void retrySaveLater();
    // Opens the read-only key-value store for writing on a worker (that checks the whole file)
    // and writes the settings it held, then saves again; while it still cannot be written, the
    // next try waits.
    static Task<void> saveOnceWritable(std::weak_ptr<AppStore*> self);
    // Takes this run's notes of a store that could not be written out of the console; whether
    // there were any.
    bool dropRunNotes();
    // The newest request's outcome: a state that passed the limit only by the program's own
    // console lines is saved again without the oldest of them (true then), else a failure is
    // told.
    bool finishDebouncedSave(std::uint64_t generation, const SaveOutcome& outcome);
    // What the program adds on its own (console lines, messages, the job's record) must never
    // keep a state that fitted from being saved: when dropping the oldest console lines brings
    // a state that was too large under the limit, they go (true).
    bool trimConsoleToFit(const SaveOutcome& outcome);

    std::ptrdiff_t indexOfProject(std::string_view id) const;
    bool hasCategory(std::string_view id) const;
    std::string selectedCategoryForNew() const;
    std::optional<std::string> fallbackActiveProject() const;
    // Inserts a new project at the front and makes it active; null when the saved state would
    // pass its limit (told as any refused addition).
    SharedProject addProject(Project project);

    Executor& executor_;
    KeyValueStore& kv_;
    AppStoreServices services_;
    const std::string storageKey_;

    AppState state_;
    ProjectList projects_;

    std::optional<StateKeptAside> keptAside_;
    std::optional<ProjectsSetAside> projectsSetAside_;
    std::optional<BackupToReplace> backupToReplace_;
    std::shared_ptr<BackupContents> pendingBackup_;  // the backup of the question
    std::optional<std::string> flash_;
    bool jobPreparing_ = false;
    double jobPrepareProgress_ = 0;
    bool jobKeepAwake_ = false;
    bool jobStreaming_ = false;
    std::optional<std::set<std::string>> jobOnlyIds_;
    JobShift jobShift_;
    SdUploadState sdUpload_;
    std::string jobEstimate_;
    std::int64_t jobEstimateMs_ = 0;
    SharedProject jobProject_;
    std::vector<BleScanDevice> btDevices_;
    bool btScanning_ = false;
    bool resetting_ = false;

    std::unique_ptr<DeviceSession> device_;
    std::unique_ptr<JobRunner> jobs_;
    // Declared after the services: gone first, so their leases let go of nothing.
    MachineOwner machine_;

    TaskHandle<void> persistTask_;
    TaskHandle<void> backgroundSave_;
    bool backgroundAgain_ = false;   // a background save was asked for while one ran
    int confirmedSaves_ = 0;         // saves of persistAndConfirm under way
    bool storeRefusalTold_ = false;  // since the last save that went through
    std::string refusalTold_;        // the banner that told it
    bool lastSaveFailed_ = false;
    // The store opened read only for a cause that may pass (another program held it): the
    // start told the user, who hears when saving works again.
    bool startedUnwritable_ = false;
    std::vector<std::string> runNotes_;  // noteRunInConsole's lines
    TimerHandle saveRetry_;
    bool saveRetryWaits_ = false;
    TaskHandle<void> writableTry_;
    TaskHandle<void> resetTask_;
    std::uint64_t persistGen_ = 0;
    std::uint64_t changes_ = 0;       // changes of what is saved (notify), device reports excepted
    std::uint64_t changesAsked_ = 0;  // changes_ when the newest save was asked for
    // The user's work as the newest save request took it, and as the stored state holds it
    // (what start-up made of the stored state counts as stored: it makes it again).
    UserWork askedWork_;
    UserWork storedWork_;
    // The newest generation handed to a worker, until that save ends; and the tasks waiting
    // for such an end.
    std::uint64_t workerSaveGen_ = 0;
    TaskWaiters workerSaveEnds_;
    std::shared_ptr<StateWriter> writer_;
    StateSizes sizes_;
    std::optional<std::uint64_t> restBytes_;  // none when the state changed since
    std::vector<TaskHandle<void>> sizeMeasures_;
    std::shared_ptr<AppStore*> self_;  // the debounced save's weak link to the store
    // The workers of the store's reads, saves and measures: the store waits for them when it
    // goes, as they reach into the key-value store and the data folder.
    WorkerGroup workers_;

    Signal<StoreChange> changed_;
    int batchDepth_ = 0;
    StoreChange pendingChanges_ = StoreChange::None;
};

}  // namespace pelkor
