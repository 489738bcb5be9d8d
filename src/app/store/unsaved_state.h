// unsaved_state.h - A state that could not be saved, kept in a file where one can be written,
// and what a later start finds of such files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/store/state_snapshot.h"

namespace pelkor {

// The start of the name of a note left when a state could be neither saved nor kept anywhere.
inline constexpr std::string_view kLostStateStem = "state-lost-";

// The data folder, then the folders that take what it refuses (AppStoreServices::keepFolders).
struct KeepFolders {
    std::filesystem::path data;
    std::vector<std::filesystem::path> fallbacks;
};

// The file that would keep a state of about `bytes`: a fresh "state-unsaved-<ms>.json" in the
// first folder that can be written and has room for it (a fallback is made as the user's own
// folder first); in the data folder when none has.
std::filesystem::path placeForUnsavedState(const KeepFolders& folders, std::uint64_t bytes);

// Where a state went, or why it went nowhere.
struct UnsavedStateKept {
    std::optional<std::filesystem::path> file;
    std::string error;  // each place tried and why it failed, when it went nowhere
};

// Encodes the snapshot once and writes it atomically to `file`, else to a fresh file in each
// folder after the folder of `file`, in order, until one takes it. Runs on a worker.
UnsavedStateKept keepUnsavedState(const StateSnapshot& snapshot, const std::filesystem::path& file,
                                  const KeepFolders& folders);

// Leaves "state-lost-<ms>.txt", saying why, in the first folder that takes it, so that the next
// start can say the last changes were lost; its path, none when no folder took even that.
std::optional<std::filesystem::path> noteUnsavedStateLost(const KeepFolders& folders,
                                                          std::string_view reason);

// What earlier ends left in the folders, each list newest first. A fallback folder that
// others may read is closed to them (closeOwnFolder) as it is read.
struct KeptStates {
    std::vector<std::filesystem::path> kept;  // "state-unsaved-*.json"
    std::vector<std::filesystem::path> lost;  // "state-lost-*.txt"
};
KeptStates findKeptStates(const KeepFolders& folders);

// Whether `folder` is one of `emptied`, the folders the computer empties when it restarts
// (AppStoreServices::emptiedAtRestart).
bool goesAtRestart(const std::filesystem::path& folder,
                   const std::vector<std::filesystem::path>& emptied);

// Whether `file` keeps a state a previous end could not save in one of the fallback folders.
bool isKeptStateInFallback(const std::filesystem::path& file, const KeepFolders& folders);

}  // namespace pelkor
