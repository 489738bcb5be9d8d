// unsaved_state.cpp - A state that could not be saved, kept in a file where one can be written,
// and what a later start finds of such files.
#include "app/store/unsaved_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

#include "app/store/stored_state.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace pelkor {

namespace {

// Finds a folder for a state that could not be saved, writes it there, leaves a short note when
// asked to record a loss, and lists such files again at a later start. Writing and listing walk
// the same order, the data folder first and then the fallbacks, and pass over a folder that fails
// its check. Nothing is shared in memory between the calls: a file is recognised later by its stem
// and extension alone, so the names written and the names looked for must change together.
constexpr std::string_view kLostExtension = ".txt";

// The folders in order, each with whether it is a fallback (made and checked as our own).
std::vector<std::pair<fs::path, bool>> inOrder(const KeepFolders& folders) {
    // An empty data path is left out, so the list can hold fallbacks alone or nothing, and the
    // loops over it then find no folder.
    std::vector<std::pair<fs::path, bool>> all;
    if (!folders.data.empty()) {
        all.emplace_back(folders.data, false);
    }
    for (const fs::path& folder : folders.fallbacks) {
        all.emplace_back(folder, true);
    }
    return all;
}

// For the data folder the result of making it is not what counts: the answer comes from whether a
// folder is there afterwards. That says nothing about write permission, which takes() or the write
// itself finds out.
bool ready(const fs::path& folder, bool fallback) {
    if (fallback) {
        return makeOwnFolder(folder);
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec);
}

// Whether a file can be made in `folder` now and the disk has room for `bytes` more.
bool takes(const fs::path& folder, std::uint64_t bytes) {
    std::string probe = (folder / ".pelkor-probe-XXXXXX").string();
    // mkstemp puts the real name in place of the X's, in the string's own buffer, so the same
    // string then names the file to remove.
    const int fd = mkstemp(probe.data());
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    std::error_code ec;
    const fs::space_info space = fs::space(folder, ec);
    // The room must be strictly more than asked for, and a disk that cannot tell its free space
    // counts as having none.
    return !ec && space.available > bytes;
}

// Resolves links and relative parts before comparing, and also works for a folder that does not
// exist yet, so two spellings of one place match.
bool sameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const fs::path ca = fs::weakly_canonical(fs::absolute(a, ec), ec);
    const fs::path cb = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return !ec && ca == cb;
}

// Something must stand between stem and extension: "state-unsaved-7.json" passes, while
// "state-unsaved-.json" does not.
bool named(const fs::path& file, std::string_view stem, std::string_view extension) {
    const std::string name = file.filename().string();
    return name.starts_with(stem) && name.ends_with(extension) &&
           name.size() > stem.size() + extension.size();
}

}  // namespace

fs::path placeForUnsavedState(const KeepFolders& folders, std::uint64_t bytes) {
    for (const auto& [folder, fallback] : inOrder(folders)) {
        if (ready(folder, fallback) && takes(folder, bytes)) {
            return freshKeepFile(folder, kUnsavedStateStem);
        }
    }
    // No folder passed, so this is only a first candidate: keepUnsavedState tries it and goes on
    // to the fallbacks when the write fails.
    return freshKeepFile(folders.data, kUnsavedStateStem);
}

UnsavedStateKept keepUnsavedState(const StateSnapshot& snapshot, const fs::path& file,
                                  const KeepFolders& folders) {
    UnsavedStateKept kept;
    std::string error;
    std::optional<std::string> json = encodeSnapshot(snapshot, &error);
    if (!json) {
        kept.error = error.empty() ? std::string("the state could not be encoded") : error;
        return kept;
    }
    if (!snapshot.settings.empty() && json->ends_with('}')) {
        // The settings the store refused go with the state, as one more member of its object.
        json->pop_back();
        *json += ",\"" + std::string(kKeptSettingsMember) +
                 "\":" + keptSettingsJson(snapshot.settings) + "}";
    }
    auto write = [&json](const FilePieceWriter& piece) { piece(*json); };
    auto tell = [&kept](const fs::path& where, const std::string& why) {
        kept.error += (kept.error.empty() ? "" : "; ") + where.string() + ": " + why;
    };
    const std::vector<std::pair<fs::path, bool>> all = inOrder(folders);
    // Finds where in the order the file's folder stands, which decides both its check and where
    // the search goes on. With data, A and B and a file in A, A is tried and then B, but not data.
    auto first = std::find_if(all.begin(), all.end(), [&file](const auto& folder) {
        return sameFolder(folder.first, file.parent_path());
    });
    // A file outside the listed folders is tried without a check, as keepInFileAt makes its folder
    // when missing.
    if (first == all.end() || ready(first->first, first->second)) {
        if (std::optional<std::string> failed = keepInFileAt(file, write)) {
            tell(file, *failed);
        } else {
            kept.file = file;
            kept.error.clear();
            return kept;
        }
    } else {
        tell(file.parent_path(), "not a folder that can be written");
    }
    // The folders after the one that failed; all of them when the file lay elsewhere.
    for (auto it = first == all.end() ? all.begin() : std::next(first); it != all.end(); ++it) {
        if (!ready(it->first, it->second)) {
            tell(it->first, "not a folder that can be written");
            continue;
        }
        const fs::path other = freshKeepFile(it->first, kUnsavedStateStem);
        if (std::optional<std::string> failed = keepInFileAt(other, write)) {
            tell(other, *failed);
            continue;
        }
        kept.file = other;
        // Failures noted for earlier places are dropped, since the error is meant only for a state
        // that went nowhere.
        kept.error.clear();
        return kept;
    }
    return kept;
}

std::optional<fs::path> noteUnsavedStateLost(const KeepFolders& folders, std::string_view reason) {
    const std::string text = std::string(reason) + "\n";
    for (const auto& [folder, fallback] : inOrder(folders)) {
        if (!ready(folder, fallback)) {
            continue;
        }
        fs::path note = freshKeepFile(folder, kLostStateStem);
        // The fresh name ends in ".json"; findKeptStates looks for notes under this other
        // extension.
        note.replace_extension(kLostExtension);
        // keepInFileAt gives back the failure's text, so an empty result means the note was
        // written.
        if (!keepInFileAt(note, [&text](const FilePieceWriter& piece) { piece(text); })) {
            return note;
        }
    }
    return std::nullopt;
}

KeptStates findKeptStates(const KeepFolders& folders) {
    struct Found {
        fs::path file;
        fs::file_time_type time;
    };
    std::vector<Found> kept;
    std::vector<Found> lost;
    for (const auto& [folder, fallback] : inOrder(folders)) {
        std::error_code ec;
        if (fallback ? !closeOwnFolder(folder) : !fs::is_directory(folder, ec)) {
            continue;
        }
        // A folder that cannot be opened yields an empty walk here instead of an exception.
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
            std::error_code entryEc;
            // is_regular_file follows links, so a link to a regular file has to be ruled out
            // separately.
            if (!entry.is_regular_file(entryEc) || entry.is_symlink(entryEc)) {
                continue;
            }
            const fs::path& file = entry.path();
            const bool isKept = named(file, kUnsavedStateStem, ".json");
            const bool isLost = named(file, kLostStateStem, kLostExtension);
            if (isKept || isLost) {
                (isKept ? kept : lost).push_back({file, entry.last_write_time(entryEc)});
            }
        }
    }
    auto newestFirst = [](std::vector<Found>& list) {
        std::sort(list.begin(), list.end(), [](const Found& a, const Found& b) {
            // Equal times fall back to the path, larger first, which keeps the order the same from
            // one start to the next.
            return a.time != b.time ? a.time > b.time : a.file > b.file;
        });
        std::vector<fs::path> files;
        files.reserve(list.size());
        for (Found& f : list) {
            files.push_back(std::move(f.file));
        }
        return files;
    };
    return KeptStates{newestFirst(kept), newestFirst(lost)};
}

// Only the folder itself matches, not one inside it: with "/tmp" emptied, "/tmp/x" gives false.
bool goesAtRestart(const fs::path& folder, const std::vector<fs::path>& emptied) {
    return std::any_of(emptied.begin(), emptied.end(),
                       [&folder](const fs::path& one) { return sameFolder(one, folder); });
}

bool isKeptStateInFallback(const fs::path& file, const KeepFolders& folders) {
    if (!named(file, kUnsavedStateStem, ".json")) {
        return false;
    }
    return std::any_of(folders.fallbacks.begin(), folders.fallbacks.end(),
                       [&file](const fs::path& folder) {
                           // Ownership is asked only of the folder that holds the file, and a
                           // match there is not enough without it.
                           return sameFolder(folder, file.parent_path()) && isOwnFolder(folder);
                       });
}

}  // namespace pelkor
