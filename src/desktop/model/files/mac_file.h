// mac_file.h - The desktop's document controller: project files linked to library projects,
// unsaved changes, recent files, the save-changes question and the open, save and quit flows.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/files/project_file.h"
#include "app/store/project_order.h"
#include "platform/executor.h"
#include "platform/signal.h"
#include "platform/task.h"
#include "platform/worker_group.h"

namespace pelkor {

class AppStore;
class KeyValueStore;
struct StateSnapshot;
class MacWS;

// The designs stay in the store's library; this adds which project is linked to which file
// (its canonical path), the fingerprint each had when last opened or saved, the recent files
// and the dialogs the window shows. Main thread only; reading, coding, writing and hashing run
// on workers, so a large project never blocks input. `changed()` follows every change of the
// published state.
class MacFile {
  public:
    static constexpr std::size_t kRecentLimit = 10;
    static constexpr Millis kWatchDelay{250};
    static constexpr Millis kAnswerDelay{350};

    struct Recent {
        std::string name;  // the file's name, extension included
        std::string path;  // canonical; the entry's identity
        bool operator==(const Recent&) const = default;
    };
    struct Problem {
        std::string id;
        std::string title;
        std::string message;
        bool goodNews = false;  // told as information, not as a warning
    };
    using Action = std::function<void()>;
    struct Ask {
        std::string name;  // the document name the question shows
        Action then;
    };
    // Imported shapes placed as the preferences say: the SVG text (for an ".svg" file) and the
    // ids of the elements the import added.
    using PlaceImported = std::function<void(const std::optional<std::string>& svgText,
                                             const std::set<std::string>& newIds)>;
    // What the save dialog gave: a file, the user's cancel, or a failure of the dialog.
    struct ExportResult {
        std::optional<std::filesystem::path> file;
        std::optional<std::string> error;  // none with no file: the user cancelled
    };

    // `imports` is the data folder's "imports"; `settings` keeps the links, fingerprints and
    // recent files under "macFile.*".
    MacFile(Executor& main, KeyValueStore& settings, std::filesystem::path imports);
    ~MacFile();
    MacFile(const MacFile&) = delete;
    MacFile& operator=(const MacFile&) = delete;

    Signal<>& changed() { return changed_; }

    // ---- Wiring (by the application)
    // The store is reached through the workspace; without one, the flows do nothing.
    void setWorkspace(MacWS* ws) { ws_ = ws; }
    void setPlaceImported(PlaceImported place) { placeImported_ = std::move(place); }
    // Ends the program once the store is saved.
    void setQuit(Action quit) { quit_ = std::move(quit); }
    // Takes the program's windows off the screen once the end is decided, before the last
    // save (a large library takes seconds to write, and a window that stops answering
    // meanwhile looks hung), and brings them back when that save fails and a question comes.
    void setWindowsAway(Action hide, Action show) {
        hideWindows_ = std::move(hide);
        showWindows_ = std::move(show);
    }
    // Reads the settings again once a kept state brought some back into the store.
    void setSettingsBack(Action back) { settingsBack_ = std::move(back); }
    // Questions and the save dialog are prepared but not shown, problems are printed
    // ("ALERT <title>: <message>"), and answers run at once.
    void setTestMode(bool on) { testMode_ = on; }
    bool testMode() const { return testMode_; }
    // Whether a flow is still working (for tests and the benchmark).
    bool busy() const { return running_ > 0; }

    // ---- Published state
    bool dirty() const { return dirty_; }
    const std::string& title() const { return title_; }
    bool showOpen() const { return showOpen_; }
    void setShowOpen(bool shown);
    bool showSave() const { return showSave_; }
    void setShowSave(bool shown);
    const PKProjectDoc& saveDoc() const { return saveDoc_; }
    const std::string& saveName() const { return saveName_; }
    bool askShown() const { return askShown_; }
    bool problemShown() const { return problemShown_; }
    void closeProblem();
    const std::optional<Ask>& ask() const { return ask_; }
    // A question set or dropped as it is, without asking (its action is not run).
    void setAsk(std::optional<Ask> ask);
    const std::optional<Problem>& problem() const { return problem_; }
    // Forgets the last problem and closes its alert.
    void clearProblem();
    const std::vector<Recent>& recent() const { return recent_; }
    const std::map<std::string, std::string>& links() const { return links_; }
    // The links as the settings keep them (project id to file), read from the settings
    // themselves; empty when the stored table is unreadable.
    static std::map<std::string, std::string> storedLinks(const KeyValueStore& settings);
    const std::map<std::string, std::string>& base() const { return base_; }

    // ---- Document state
    // Watches the store (debounced by kWatchDelay) and refreshes once now; once only.
    void watchStore(AppStore& store);
    void refreshDirty();
    // Against the stored base fingerprint; a project without one takes its current one.
    bool isDirty(const Project& project);
    std::string documentName(const Project& project) const;
    std::optional<std::filesystem::path> linkedPath(const std::string& projectId) const;
    // Where the save dialog starts: the folder of the file being saved over, else the last
    // folder a file was chosen in, else the user's Documents folder.
    std::filesystem::path saveFolder() const;
    // Where the other file dialogs start (import, export, G-code): the same rule, with the
    // active project's file in place of the file being saved over.
    std::filesystem::path dialogFolder() const;
    // A file chosen in a file dialog: its folder becomes the last folder used.
    void noteFolderUsed(const std::filesystem::path& file);
    void saveLinksAndBase();
    void addRecent(const std::filesystem::path& file);
    void clearRecent();
    void showProblem(std::string title, std::string message);
    // The same alert for what went well (projects brought back), told as information.
    void showGoodNews(std::string title, std::string message);

    // ---- Flows
    void newProject();
    void showOpenPanel();
    // Project and JSON files: the question, then opening with a link; others: the store's import.
    void openURL(const std::filesystem::path& file);
    // Reads, decodes and opens; `done` (when given) learns whether a project was opened. A file
    // larger than `maxBytes` is refused as too large. A file the program kept aside in its data
    // folder (isKeptFile) is read whatever its size and brings back what fits (openKeptFile).
    void openFile(const std::filesystem::path& file, bool link, std::function<void(bool)> done = {},
                  std::uintmax_t maxBytes = kMaxProjectFileBytes);
    // Opens a file that keeps an earlier end's state (the start's notice offers it); `landed`
    // runs once the opening ended and what it brought back is stored, never when the program
    // ends first, so that the notice is told again then.
    void openKeptState(const std::filesystem::path& file, Action landed);
    void openRecent(const Recent& entry);
    void openLibraryProject(const std::string& projectId);
    void save(Action after = {});
    void saveAs(Action after = {});
    // Writes the prepared document atomically to the chosen file, then ends the export.
    void exportTo(const std::filesystem::path& file);
    void handleExportResult(const ExportResult& result);
    // The save-changes gate, then, while a job holds the machine, the job question; then ends.
    void quitApp();
    void terminate();
    // Quitting while a job runs: the question is up (prepared only in test mode); the answer
    // true stops the job, laser off and its checkpoint kept for a later resume, then ends the
    // program; false keeps both running.
    bool jobQuitAsked() const { return jobQuitAsked_; }
    bool jobQuitShown() const { return jobQuitShown_; }
    void answerJobQuit(bool stopAndQuit);
    static std::string jobQuitMessage();
    static std::string jobQuitDetail();
    static std::string jobQuitButton();
    // Quitting while the state could not be saved (too large, or the store failed): the
    // question is up (prepared only in test mode). Keep writes the state into
    // `stateQuitFile()`, which Open reads, and then ends the program; Discard ends it as it
    // is; Cancel keeps it running. A file that cannot be written is a problem, and the
    // program stays.
    enum class StateQuitAnswer { Keep, Discard, Cancel };
    bool stateQuitAsked() const { return stateQuitAsked_; }
    // Whether the user answered Discard, or Keep and it was kept: the program ends with the
    // state as it is, and nothing saves or keeps it again.
    bool stateQuitSettled() const { return stateQuitSettled_; }
    // Whether an end is under way: its windows went and its last save (or keep) runs.
    bool ending() const { return ending_; }
    // The desktop session ends with this end: a save that fails now asks nothing and ends all
    // the same, as the program's end keeps the state in a file.
    void endWithoutAsking() { endWithoutAsking_ = true; }
    bool stateQuitShown() const { return stateQuitShown_; }
    const std::filesystem::path& stateQuitFile() const { return stateQuitFile_; }
    void answerStateQuit(StateQuitAnswer answer);
    // Names what could not be saved: the projects, the settings, or both.
    std::string stateQuitMessage() const;
    std::string stateQuitDetail() const;
    static std::string stateQuitKeepButton();
    static std::string stateQuitDiscardButton();
    // Whether quitting now would ask something before saving: unsaved changes or a job
    // holding the machine.
    bool quitWouldAsk() const;
    // The save-changes gate around any action.
    void askToSaveThen(Action action);
    void saveFromPrompt(bool save);
    void cancelAsk();
    std::string savePromptMessage() const;
    // Where the changes stay if the user does not save: in the library, or, while the library
    // cannot be saved, only as long as the program runs.
    std::string savePromptDetail() const;
    void saveProjectCopyAs(const std::string& name);

  private:
    struct Opened;
    struct Life;

    AppStore* store() const;
    SharedProject activeShared() const;
    SharedProject sharedProject(const std::string& id) const;
    void notify() { changed_.emit(); }
    void showAlert(Problem problem);
    template <class T>
    void publish(T& field, T value);
    // Runs the task, counted in busy() while it runs.
    void run(Task<void> task);
    Task<void> refreshTask();
    Task<void> gateTask(Action action);
    Task<void> openTask(std::filesystem::path file, bool link, std::function<void(bool)> done,
                        std::uintmax_t maxBytes);
    Task<bool> openDecoded(Opened opened, std::filesystem::path file, bool link);
    // Brings back the kept file's projects that fit the library, newest first, and keeps the
    // rest in a new kept file; says how many came back, how many are still kept, and where.
    Task<bool> openKeptFile(std::filesystem::path file);
    Task<void> landKeptState(bool opened, Action landed);
    // The toast and the alert once a kept file's opening has done its work: `back` projects
    // came back, `stillKept` stay kept, `told` the alert's parts.
    void tellKeptOutcome(AppStore& store, std::size_t back, std::size_t stillKept, bool foundBack,
                         const std::vector<std::string>& told);
    // The store persisted at once on a worker (AppStore::persistAndConfirm), the banner saying
    // so once it takes more than a moment; false when it was not stored.
    Task<bool> saveLibrary(std::shared_ptr<StateSnapshot> stored = nullptr);
    Task<void> saveTask(Action after);
    Task<void> saveAsTask(Action after);
    Task<void> exportTask(std::filesystem::path file, PKProjectDoc doc);
    Task<void> finishExport(std::filesystem::path file, std::string id, Action after);
    Task<void> importTask(std::filesystem::path file);
    void runPending();
    void stopJobThenTerminate();
    Task<void> terminateTask();
    void windowsAway(bool away);
    Task<void> keepStateThenQuit(std::filesystem::path file);
    void setRecent(std::vector<Recent> list);
    void removeRecent(const std::string& path);
    void loadSettings();
    std::string editedTitle(const Project& project, bool dirty) const;
    // The folder of the project's linked file, else the last folder used, else Documents.
    std::filesystem::path folderFor(const std::optional<std::string>& projectId) const;

    Executor& main_;
    KeyValueStore& settings_;
    std::filesystem::path imports_;
    MacWS* ws_ = nullptr;
    PlaceImported placeImported_;
    Action quit_;
    Action hideWindows_;
    Action showWindows_;
    Action settingsBack_;
    bool testMode_ = false;
    int running_ = 0;

    bool dirty_ = false;
    std::string title_;
    bool showOpen_ = false;
    bool showSave_ = false;
    PKProjectDoc saveDoc_;
    std::string saveName_ = "Untitled.pelkor";
    bool askShown_ = false;
    bool jobQuitAsked_ = false;
    bool jobQuitShown_ = false;
    bool stateQuitAsked_ = false;
    bool stateQuitShown_ = false;
    bool stateQuitSettled_ = false;
    bool ending_ = false;
    bool endWithoutAsking_ = false;
    std::filesystem::path stateQuitFile_;
    bool problemShown_ = false;
    std::optional<Ask> ask_;
    std::optional<Problem> problem_;
    std::vector<Recent> recent_;
    std::map<std::string, std::string> links_;  // project id to canonical file path
    std::map<std::string, std::string> base_;   // project id to fingerprint
    std::filesystem::path lastFolder_;
    Action afterSave_;
    std::optional<std::string> savingId_;
    struct Pending {
        bool save = false;
        Action then;
    };
    std::optional<Pending> pending_;
    TimerHandle pendingTimer_;
    AppStore* watched_ = nullptr;
    Connection watch_;
    TimerHandle watchTimer_;
    std::weak_ptr<const Project> printed_;  // the project hashed last, and its fingerprint
    std::string print_;

    // The kept files being opened (canonical paths), each with the openings that wait for it.
    std::map<std::string, std::vector<std::function<void(bool)>>> keptOpenings_;

    std::shared_ptr<Life> life_;
    Signal<> changed_;
    // The reads, hashes and writes of the flows: the controller waits for them when it goes, as
    // they reach into the store's snapshots and the files it names.
    WorkerGroup workers_;
};

}  // namespace pelkor
