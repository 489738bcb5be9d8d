// backup_file.h - A JSON backup read for import: a whole state to install or projects to merge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/app/app_state.h"
#include "model/design/project.h"
#include "model/text/json_path.h"

namespace pelkor {

inline constexpr std::size_t kMaxBackupBytes = 8'388'608;
// Arrays and objects nest no deeper than this in a backup that is read: its records nest about
// ten deep.
inline constexpr int kMaxBackupDepth = 64;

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
// A whole state (an object with a key of a state besides "projects", no "state" key) is read as
// the start reads a stored state, a project at a time; `progress` hears the share read of it.
BackupContents readBackup(std::string_view data, std::uint64_t maxBytes = kMaxBackupBytes,
                          const std::function<void(double)>& progress = {});

// A backup of `bytes` refused unread as more than `limit`.
BackupContents backupTooLarge(std::uint64_t bytes, std::uint64_t limit);

// Whether arrays and objects nest deeper than `limit` anywhere in `text`.
bool nestsDeeperThan(std::string_view text, int limit);

// How all but the projects of a whole state's text reads as a backup, its list of projects
// written as [] (`rest`): whether the state replaces the library when its list holds projects
// that each read, and whether it does with none (for its categories). Both false for a text not
// of a plain state's shape (a "state" key, a key written with escapes), which only readBackup
// can judge.
struct StateRestAsBackup {
    bool withProjects = false;
    bool withoutProjects = false;
};
StateRestAsBackup readStateRestAsBackup(std::string_view rest);

// Whether `json` holds a whole library: a "state" object, or keys of a state besides
// "projects". Any size: the caller has parsed it.
bool holdsWholeLibrary(const JsonValue& json);

}  // namespace pelkor
