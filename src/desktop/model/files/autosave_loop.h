// autosave_loop.h - The timed backup copy of the open project in the data folder's "Autosave".
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/store/project_order.h"
#include "platform/executor.h"
#include "platform/task.h"
#include "platform/worker_group.h"

namespace pelkor {

struct Project;

inline constexpr std::string_view kAutosaveFolderName = "Autosave";
inline constexpr std::size_t kAutosaveNameBytes = 200;

// "<dataDir>/Autosave"; not created here.
std::filesystem::path autosaveFolder(const std::filesystem::path& dataDir);

// The autosave file of a project: its name, then "-", the last 6 characters of its id and
// ".pelkor". In both parts "/", ":", "\", NUL and other control characters become "-", and so
// does a leading "."; the name is cut at a character boundary to 200 bytes. One project maps
// to one file; renaming it starts another.
std::string autosaveFileName(std::string_view name, std::string_view id);

// Saves the active project every interval on the main executor; the first save comes one
// full interval after the start, each later one an interval after the one before ended. The
// project is taken as the store's shared snapshot and encoded and written (atomically) on a
// worker, so the main thread only takes the snapshot. Every failure is silent: no project, an
// encoder that throws, a folder or file that cannot be written.
class AutosaveLoop {
  public:
    // The project file's bytes; throws when the project cannot be encoded. Runs on a worker.
    using Encoder = std::function<std::string(const Project&)>;
    // The active project now, or null.
    using ProjectSource = std::function<SharedProject()>;

    AutosaveLoop(Executor& main, std::filesystem::path dataDir, ProjectSource activeProject,
                 Encoder encode);
    ~AutosaveLoop();
    AutosaveLoop(const AutosaveLoop&) = delete;
    AutosaveLoop& operator=(const AutosaveLoop&) = delete;

    // Stops the loop and starts one every `minutes`; less than 1, or an interval too long for
    // the clock, leaves it stopped (autosave off).
    void restart(std::int64_t minutes);
    void stop();
    bool running() const { return loop_.valid() && !loop_.done(); }
    // A save is being encoded or written on its worker.
    bool saving() const { return saving_ > 0; }

    // Writes the active project's autosave now; the file, or none when nothing was written.
    Task<std::optional<std::filesystem::path>> autosave();
    // The file of the last autosave that succeeded.
    const std::optional<std::filesystem::path>& lastAutosave() const { return lastAutosave_; }
    std::filesystem::path folder() const { return autosaveFolder(dataDir_); }

  private:
    using Self = std::weak_ptr<AutosaveLoop*>;
    static Task<void> run(Self self, Millis interval);
    static Task<std::optional<std::filesystem::path>> saveOnce(Self self);

    Executor& main_;
    std::filesystem::path dataDir_;
    ProjectSource activeProject_;
    Encoder encode_;
    TaskHandle<void> loop_;
    std::optional<std::filesystem::path> lastAutosave_;
    int saving_ = 0;
    std::shared_ptr<AutosaveLoop*> self_;
    WorkerGroup workers_;  // the writes, waited for when the loop goes
};

}  // namespace pelkor
