// stored_state.cpp - The application state as found in storage at start: read, cleaned, or kept
// aside.
#include "app/store/stored_state.h"

#include <cmath>
#include <functional>
#include <optional>
#include <system_error>
#include <type_traits>

#include "app/store/project_order.h"
#include "app/store/state_size.h"
#include "model/app/app_state_text.h"
#include "model/text/json_record.h"
#include "model/text/number_text.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/key_value_store.h"
#include "platform/memory_tuning.h"

namespace pelkor {

namespace {

template <class List>
void cutTo(List& list, std::size_t limit) {
    if (list.size() > limit) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(limit), list.end());
    }
}

std::string millisText(double ms) {
    return std::to_string(static_cast<long long>(std::floor(ms)));
}

// The line cut to at most `maxBytes`, never inside a character.
void cutLine(std::string& line, std::size_t maxBytes) {
    if (line.size() <= maxBytes) {
        return;
    }
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) {
        --end;
    }
    line.resize(end);
}

}  // namespace

std::filesystem::path freshKeepFile(const std::filesystem::path& dataDir, std::string_view stem) {
    double ms = std::floor(nowMs());
    std::error_code ec;
    std::filesystem::path file;
    do {
        file = dataDir / (std::string(stem) + millisText(ms) + ".json");
        ms += 1;
    } while (std::filesystem::exists(file, ec));
    return file;
}

std::optional<std::string> keepInFileAt(
    const std::filesystem::path& file, const std::function<void(const FilePieceWriter&)>& produce) {
    try {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        // The user's projects: nobody else on the computer reads them.
        writeFileAtomically(file, produce, FileReaders::OwnerOnly);
        return std::nullopt;
    } catch (const Error& error) {
        return error.description();
    }
}

std::optional<std::string> writeKeptFile(
    const std::filesystem::path& dataDir, std::string_view stem,
    const std::function<void(const FilePieceWriter&)>& produce) {
    const std::filesystem::path file = freshKeepFile(dataDir, stem);
    if (keepInFileAt(file, produce)) {
        return std::nullopt;
    }
    return file.string();
}

StoredState readStoredState(const KeyValueStore& store, std::string_view key,
                            std::uint64_t maxBytes, const ReadProgress& progress) {
    StoredState result;
    const std::optional<KvKind> kind = store.kindOf(key);
    if (!kind) {
        return result;
    }
    result.present = true;
    const std::uint64_t size = store.valueSize(key).value_or(0);
    result.bytes = size;
    if (size > maxBytes) {
        result.tooLargeBytes = size;
        result.error = "too large: " + std::to_string(size) + " bytes";
        return result;
    }
    if (*kind != KvKind::Bytes && *kind != KvKind::String) {
        // Whatever the row says it holds, its bytes are kept whole: a typed read would give a
        // number in place of the state, or fail on a kind it does not know.
        result.error = *kind == KvKind::Unknown ? "stored under an unknown kind"
                                                : "not stored as a JSON value";
        store.readValueInPieces(key, [&result](std::string_view piece) { result.raw += piece; });
        return result;
    }
    // Copied straight into the text, which is the only whole copy of the value read holds.
    // Copying the bytes takes about a tenth of the time, decoding the rest.
    constexpr double kCopyShare = 0.1;
    std::string text;
    text.reserve(static_cast<std::size_t>(size));
    store.readValueInPieces(key, [&](std::string_view piece) {
        text += piece;
        if (progress && size > 0) {
            progress(kCopyShare * static_cast<double>(text.size()) / static_cast<double>(size));
        }
    });
    StateTextNotes notes;
    if (progress) {
        notes.progress = [&progress](double share) {
            progress(kCopyShare + (1 - kCopyShare) * share);
        };
    }
    result.state = decodeAppStateText(text, &result.error, &notes);
    result.projectBytes = std::move(notes.projectBytes);
    if (!result.state) {
        result.raw = std::move(text);
    } else {
        std::string().swap(text);
        giveBackFreedMemory(size);  // what the reading threads freed stays with them otherwise
    }
    if (result.state && result.projectBytes.size() != result.state->projects.size()) {
        // Read as a whole: the projects are measured here, off the thread that will change them.
        result.projectBytes.clear();
        for (const Project& project : result.state->projects) {
            result.projectBytes.push_back(StateSizes::measure(project));
        }
    }
    return result;
}

void cleanLoadedState(AppState& state) {
    state.device = DeviceState();
    state.job.reset();
    if (state.categories.empty()) {
        state.categories.push_back(ProjectCategory::builtInDefault());
    }
    cutTo(state.consoleLog, kConsoleLinesKeptAtLoad);
    for (std::string& line : state.consoleLog) {
        cutLine(line, kMaxLoadedConsoleLineBytes);
    }
    cutTo(state.messages, kMaxMessages);
    cutTo(state.jobHistory, kMaxHistory);
}

std::vector<Project> takeExcessProjects(AppState& state, std::vector<std::uint64_t>* projectBytes,
                                        std::vector<std::uint64_t>* excessBytes) {
    std::vector<Project> excess;
    if (state.projects.size() <= kMaxProjects) {
        return excess;
    }
    std::vector<std::uint64_t> noBytes;
    std::vector<std::uint64_t>& bytes = projectBytes != nullptr ? *projectBytes : noBytes;
    sortProjectsByUpdated(state.projects, bytes);
    const auto first = state.projects.begin() + static_cast<std::ptrdiff_t>(kMaxProjects);
    excess.assign(std::make_move_iterator(first), std::make_move_iterator(state.projects.end()));
    state.projects.erase(first, state.projects.end());
    if (!bytes.empty()) {
        const auto firstBytes = bytes.begin() + static_cast<std::ptrdiff_t>(kMaxProjects);
        if (excessBytes != nullptr) {
            excessBytes->assign(firstBytes, bytes.end());
        }
        bytes.erase(firstBytes, bytes.end());
    }
    return excess;
}

std::optional<std::string> keepExcessProjects(const std::vector<Project>& projects,
                                              const std::filesystem::path& dataDir) {
    std::optional<std::string> list = encodeJsonText(projects);
    if (!list) {
        return std::nullopt;
    }
    return writeKeptFile(dataDir, "projects-set-aside-", [&list](const FilePieceWriter& write) {
        write("{\"projects\":");
        write(*list);
        write("}");
    });
}

std::string keepUnreadableState(KeyValueStore& store, std::string_view key, std::string_view raw,
                                const std::filesystem::path& dataDir) {
    if (std::optional<std::string> file = writeKeptFile(
            dataDir, "state-unreadable-", [raw](const FilePieceWriter& write) { write(raw); })) {
        return *file;
    }
    // The folder cannot be written: the store keeps the bytes instead.
    std::string asideKey = std::string(key) + ".unreadable-" + millisText(nowMs());
    store.setBytes(asideKey, KvBytes(raw.begin(), raw.end()));
    store.flush();  // named as kept only once it is
    return asideKey;
}

std::string keepOversizedState(KeyValueStore& store, std::string_view key,
                               const std::filesystem::path& dataDir) {
    if (std::optional<std::string> file = writeKeptFile(
            dataDir, "state-too-large-",
            [&store, key](const FilePieceWriter& write) { store.readValueInPieces(key, write); })) {
        return *file;
    }
    // The folder cannot be written: the value moves to a key of its own instead.
    std::string asideKey = std::string(key) + ".too-large-" + millisText(nowMs());
    store.renameKey(key, asideKey);
    store.flush();
    return asideKey;
}

}  // namespace pelkor
