// stored_state.h - The application state as found in storage at start: read, cleaned, or kept
// aside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/app/app_state.h"
#include "platform/files.h"

namespace pelkor {

class KeyValueStore;

// Limits the store keeps its lists to.
inline constexpr std::size_t kMaxProjects = 200;
inline constexpr std::size_t kMaxMessages = 200;
inline constexpr std::size_t kMaxHistory = 150;
inline constexpr std::size_t kMaxConsoleLines = 200;
inline constexpr std::size_t kConsoleLinesKeptAtLoad = 80;
// A console line taken from storage is cut to this many bytes.
inline constexpr std::size_t kMaxLoadedConsoleLineBytes = 2000;
// A stored state larger than this is not read: 200 projects with their pictures stay well
// below it, and reading much more would stall the start and exhaust memory.
inline constexpr std::uint64_t kMaxStoredStateBytes = std::uint64_t{256} << 20;
// Edits may fill all but this share of that limit (1 MiB of 256 MB): the rest is kept for the
// console lines, messages and job records the program adds itself, which stay far below it.
inline constexpr std::uint64_t kOwnRecordsShare = 256;
// An imported design that would take more than this in the saved state is refused: a small
// drawing of large curves can flatten into tens of megabytes of points, and a few such designs
// would pass the state's limit.
inline constexpr std::uint64_t kMaxImportedDesignBytes = std::uint64_t{16} << 20;

// A size in whole megabytes, rounded up, as the user is told it.
inline std::uint64_t wholeMegabytes(std::uint64_t bytes) {
    return (bytes + (std::uint64_t{1} << 20) - 1) >> 20;
}

// What storage held under the state's key.
struct StoredState {
    std::optional<AppState> state;    // decoded
    bool present = false;             // something is stored under the key
    std::string raw;                  // the stored value, when it could not be decoded
    std::string error;                // why it could not be decoded
    std::uint64_t tooLargeBytes = 0;  // the size of a value over the limit, which was not read
    std::uint64_t bytes = 0;          // the stored value's size
    // Each project's size, in order: its length in the stored text when the reading found them
    // apart, else measured by the reading thread. The store takes them with the projects.
    std::vector<std::uint64_t> projectBytes;
};

// Called with the share of the stored state read so far (0 to 1), from the reading threads.
using ReadProgress = std::function<void(double)>;

// Reads and decodes the value under `key`: stored as bytes (as the store writes it) or as
// text. A value of any other kind cannot be decoded; one over `maxBytes` is not read at all.
StoredState readStoredState(const KeyValueStore& store, std::string_view key,
                            std::uint64_t maxBytes = kMaxStoredStateBytes,
                            const ReadProgress& progress = {});

// A loaded state made ready for a fresh run: the machine idle and not connected, no current
// job (its checkpoint stays), the default category when there is none, and the lists other
// than the projects cut to their limits (80 console lines, each cut to
// kMaxLoadedConsoleLineBytes).
void cleanLoadedState(AppState& state);

// More than kMaxProjects projects: sorts them newest first and takes out those past the limit.
// Their sizes (`projectBytes`, one a project) are sorted with them, those of the projects taken
// out moved to `excessBytes`.
std::vector<Project> takeExcessProjects(AppState& state,
                                        std::vector<std::uint64_t>* projectBytes = nullptr,
                                        std::vector<std::uint64_t>* excessBytes = nullptr);

// Writes what `produce` gives into a fresh file in `dataDir` named `stem`, the time in
// milliseconds and ".json" (never a file kept earlier), atomically; its path, or none when the
// folder cannot be written. Every file the program keeps aside for Open is written here.
std::optional<std::string> writeKeptFile(
    const std::filesystem::path& dataDir, std::string_view stem,
    const std::function<void(const FilePieceWriter&)>& produce);

// Writes projects into a fresh file "projects-set-aside-<ms>.json" in `dataDir` as the object
// {"projects": [...]}, which the desktop's Open reads; its path, or none when it could not be
// written.
std::optional<std::string> keepExcessProjects(const std::vector<Project>& projects,
                                              const std::filesystem::path& dataDir);

// The start of the name of a file that keeps a state that could not be saved.
inline constexpr std::string_view kUnsavedStateStem = "state-unsaved-";

// A file in `dataDir` named `stem`, the time in milliseconds and ".json", never one kept
// earlier.
std::filesystem::path freshKeepFile(const std::filesystem::path& dataDir, std::string_view stem);

// Writes what `produce` gives into `file` atomically, readable by its owner alone, its folder
// made when missing; the failure's text, or none when it was written.
std::optional<std::string> keepInFileAt(const std::filesystem::path& file,
                                        const std::function<void(const FilePieceWriter&)>& produce);

// Keeps a stored value that could not be read, so that installing a fresh state loses
// nothing: the file "state-unreadable-<ms>.json" in `dataDir`, or when that cannot be written,
// the key `key` + ".unreadable-<ms>" in the store. Gives where it went; throws Error when
// neither could be written.
std::string keepUnreadableState(KeyValueStore& store, std::string_view key, std::string_view raw,
                                const std::filesystem::path& dataDir);

// Keeps a stored value too large to be read, copied a part at a time: the file
// "state-too-large-<ms>.json" in `dataDir`, or when that cannot be written, the key `key` +
// ".too-large-<ms>" in the store. Gives where it went; throws Error when neither could be
// written.
std::string keepOversizedState(KeyValueStore& store, std::string_view key,
                               const std::filesystem::path& dataDir);

}  // namespace pelkor
