// kept_file.h - Projects brought back from a file the program kept aside in its data folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "app/files/backup_file.h"
#include "app/files/kept_versions.h"
#include "app/store/kept_settings.h"
#include "app/store/stored_state.h"
#include "app/store/unsaved_state.h"
#include "model/app/kept_back.h"
#include "model/design/project.h"
#include "model/design/project_category.h"
#include "platform/cancel_token.h"
#include "platform/task.h"
#include "platform/worker_group.h"

namespace pelkor {

class MappedFile;

// Whether `file` is one the program kept aside: a ".json" file directly in its data folder
// (projects past the library's limit, a stored state it could not use or save, a library a
// backup replaced). Such a file holds a state or {"projects": [...]}, of any size.
bool isKeptFile(const std::filesystem::path& file, const std::filesystem::path& dataDir);

// Whether `file` is one the program kept aside in any folder it keeps states in: a kept file of
// the data folder, or a state an end could not save in a fallback folder. Open brings back what
// such a file holds whatever its size, and Import takes it whole up to kMaxKeptImportBytes.
bool isKeptByProgram(const std::filesystem::path& file, const KeepFolders& folders);

// The most a kept file may take to import whole as a backup: the program wrote it from a state
// it held, so it may be as large as a saved state (an outside backup may take kMaxBackupBytes).
inline constexpr std::uint64_t kMaxKeptImportBytes = kMaxStoredStateBytes;

// What the library can take now.
struct KeptFileRoom {
    std::size_t projects = 0;  // more projects
    std::uint64_t bytes = 0;   // more bytes of saved state
    // The versions the library holds (its projects, and what came back from kept files as one
    // of them): a kept project found there, by its own version or one the file's records say it
    // was, is not brought back.
    HeldVersions present;
};

// One reading of a kept file.
struct KeptFileTake {
    enum class Outcome { Read, NotFound, NotProjects, Failed };
    Outcome outcome = Outcome::Failed;
    std::string error;            // why reading failed
    std::vector<Project> back;    // what fits, newest first, pictures restored
    std::uint64_t backBytes = 0;  // their size in the file
    // Each of `back` measured as the state saves it, one for one: the store takes these with
    // them and measures none.
    std::vector<std::uint64_t> backMeasured;
    // The texts of `back`, one for one: what stays kept when the library does not take them.
    std::vector<std::string_view> backTexts;
    // Pictures of `back` left out, by why: over the caps, not readable as a picture (or not
    // written), a path outside "imports".
    std::size_t picturesTooLarge = 0;
    std::size_t picturesUnreadable = 0;
    std::size_t picturesOutside = 0;
    std::size_t alreadyBack = 0;  // found in the library as they are
    // The texts of the projects that did not fit (or did not decode), newest first; these and
    // `backTexts` stay valid while `source` lives.
    std::vector<std::string_view> rest;
    std::shared_ptr<const MappedFile> source;
    // The file holds more than its list of projects (a whole state: settings, categories,
    // machines, messages, history): it is never removed for its projects.
    bool holdsMore = false;
    // A whole state's categories, which come back with the projects of theirs that come back.
    std::vector<ProjectCategory> categories;
    // Where its list of projects lies in the text; `listEnd` is npos for a list cut short.
    std::size_t listStart = std::string_view::npos;
    std::size_t listEnd = std::string_view::npos;
    // A whole state's records of what came back to its library from kept files: what its own
    // projects were before.
    std::vector<KeptBack> records;
    // The settings the store refused when the state was kept, to be written back.
    std::vector<KeptSetting> settings;
    // Every project of the list, as found in the text: what is to leave the file is checked
    // against the library once more before it goes.
    struct Listed {
        std::string_view text;
        std::string id;
        double updatedAt = 0;
    };
    std::vector<Listed> listed;
    // A whole state, read as Import would read it: all but its projects, its projects (each
    // text that does not read, by where it starts), and the items of its list that are no
    // project. What the alert advises is told from these, the file not read again.
    StateRestAsBackup restAsBackup;
    std::set<const char*> unreadable;
    std::size_t listedOthers = 0;
};

// Reads the kept file's list of projects (a state's "projects", an object's "projects" or a
// bare list; a state's list may be empty) without holding it decoded: each project is measured in
// the text, and only those that fit `room`, newest first, are decoded, their pictures restored into
// `imports`. A list cut short keeps its whole projects. The other projects of a whole state are
// read too and let go at once, for importsAsWholeBackup. Runs on a worker; `progress` hears
// the share read; throws CancelledError soon after `stop` is cancelled (between projects), the
// file left as it was.
KeptFileTake takeFromKeptFile(const std::filesystem::path& file,
                              const std::filesystem::path& imports, const KeptFileRoom& room,
                              const CancelToken& stop = CancelToken(),
                              const std::function<void(double)>& progress = {});

// Writes the projects still kept into a fresh "projects-set-aside-<ms>.json" in `dataDir`, as
// {"projects": [...]}: a kept file that opens the same way. Its path; none when it could not be
// written. Runs on a worker.
std::optional<std::string> keepRestOf(const KeptFileTake& take,
                                      const std::filesystem::path& dataDir);

// Writes the file the take was read from again, atomically, every byte as it was but its list
// of projects, which holds only those still kept (`take.rest`, in the file's order). The
// error's text when it was not written. Runs on a worker.
std::optional<std::string> keepOnlyRestIn(const KeptFileTake& take,
                                          const std::filesystem::path& file);

// Removes a kept file on a worker of `workers` (on the calling thread once they are closed, so
// that it still goes): freeing the blocks of hundreds of megabytes would hold the window. The
// error, none when it went.
Task<std::error_code> removeOnWorker(WorkerGroup::Ref workers, std::filesystem::path file);

// Whether Import takes the kept file the take was read from whole, as a backup that replaces the
// state, once it was written again without what came back (`rewritten`: keepOnlyRestIn) or as it
// was: told from what the take read. Never for a file left with no project.
bool importsAsWholeBackup(const KeptFileTake& take, bool rewritten);

}  // namespace pelkor
