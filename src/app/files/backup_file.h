// backup_file.h - A JSON backup read for import: a whole state to install or projects to merge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/app/app_state.h"
#include "model/design/project.h"
#include "model/text/json_path.h"

namespace pelkor {

inline constexpr std::size_t kMaxBackupBytes = 8'388'608;

struct BackupContents {
    enum class Kind {
        Unusable,       // too large, not JSON, or none of the shapes below
        ReplaceState,   // `state` replaces the application state
        MergeProjects,  // `projects` join the library
    };
    Kind kind = Kind::Unusable;
    AppState state;
    std::vector<Project> projects;
    // Image and avatar paths cleared because they may not be used.
    std::size_t clearedPicturePaths = 0;
    // Each project's size as the state saves it, in the order of `state.projects` or
    // `projects`: measured by the thread that read the backup, so that the store need not.
    std::vector<std::uint64_t> projectBytes;
    // Unusable: the data takes more than `limit` (`bytes`), and was not read.
    bool tooLarge = false;
    std::uint64_t bytes = 0;
    std::uint64_t limit = kMaxBackupBytes;
    // MergeProjects: the data holds a whole library whose state could not be read (a record of it
    // fails to decode); only its projects come in, and these keys of its state are left out.
    std::vector<std::string> leftOut;
};

// Tries, in this order: an object whose "state" decodes to a state with projects or
// categories (replace); an object that decodes as a state with projects or categories of its
// own and holds a key of the state besides "projects" (replace); an object whose "projects" is a
// list of projects (merge); a bare list of projects (merge). A key that is present must decode for
// its shape to count. Data of more than `maxBytes` (an outside backup's limit unless the program
// wrote the file itself), or nested deeper than any state, is not read. Picture paths that fail
// isUsablePicturePath are cleared: an avatar, and the file of an image element.
BackupContents readBackup(std::string_view data, std::uint64_t maxBytes = kMaxBackupBytes);

// A backup of `bytes` refused unread as more than `limit`.
BackupContents backupTooLarge(std::uint64_t bytes, std::uint64_t limit);

// Whether `json` holds a whole library: a "state" object, or keys of a state besides
// "projects". Any size: the caller has parsed it.
bool holdsWholeLibrary(const JsonValue& json);

}  // namespace pelkor
