// stored_state.cpp - The application state as found in storage at start: read, cleaned, or kept
// aside.
#include "app/stored_state.h"

#include <cmath>
#include <functional>
#include <optional>
#include <system_error>
#include <type_traits>
#include <variant>

#include "app/project_order.h"
#include "model/json_record.h"
#include "model/number_text.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/key_value_store.h"

namespace pelkor {

namespace {

// The stored value as text; values that are neither bytes nor text are written out so that
// they can be kept aside too.
std::string storedText(const KvValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, KvBytes>) {
                return std::string(v.begin(), v.end());
            } else if constexpr (std::is_same_v<V, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<V, bool>) {
                return v ? "true" : "false";
            } else if constexpr (std::is_same_v<V, double>) {
                return formatGeneral(v);
            } else {
                return std::to_string(v);
            }
        },
        value);
}

bool isBytesOrText(const KvValue& value) {
    return std::holds_alternative<KvBytes>(value) || std::holds_alternative<std::string>(value);
}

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

// A file in `dataDir` named `stem` and the time, never one kept earlier.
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

// Writes what `produce` gives into a fresh keep file in `dataDir`; its path, or none when the
// folder cannot be written.
std::optional<std::string> keepInFile(const std::filesystem::path& dataDir, std::string_view stem,
                                      const std::function<void(const FilePieceWriter&)>& produce) {
    const std::filesystem::path file = freshKeepFile(dataDir, stem);
    try {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        writeFileAtomically(file, produce);
        return file.string();
    } catch (const Error&) {
        return std::nullopt;
    }
}

}  // namespace

StoredState readStoredState(const KeyValueStore& store, std::string_view key,
                            std::uint64_t maxBytes) {
    StoredState result;
    const std::optional<std::uint64_t> size = store.valueSize(key);
    if (size && *size > maxBytes) {
        result.present = true;
        result.tooLargeBytes = *size;
        result.error = "too large: " + std::to_string(*size) + " bytes";
        return result;
    }
    std::optional<KvValue> value = size ? store.get(key) : std::nullopt;
    if (!value) {
        return result;
    }
    result.present = true;
    std::string text = storedText(*value);
    if (!isBytesOrText(*value)) {
        result.error = "not a JSON value";
        result.raw = std::move(text);
        return result;
    }
    result.state = decodeJsonText<AppState>(text, &result.error);
    if (!result.state) {
        result.raw = std::move(text);
    }
    return result;
}

void cleanLoadedState(AppState& state) {
    state.device = DeviceState();
    state.job.reset();
    if (state.categories.empty()) {
        state.categories.push_back(ProjectCategory::builtInDefault());
    }
    if (state.projects.size() > kMaxProjects) {
        sortProjectsByUpdated(state.projects);
        cutTo(state.projects, kMaxProjects);
    }
    cutTo(state.consoleLog, kConsoleLinesKeptAtLoad);
    for (std::string& line : state.consoleLog) {
        cutLine(line, kMaxLoadedConsoleLineBytes);
    }
    cutTo(state.messages, kMaxMessages);
    cutTo(state.jobHistory, kMaxHistory);
}

std::string keepUnreadableState(KeyValueStore& store, std::string_view key, std::string_view raw,
                                const std::filesystem::path& dataDir) {
    if (std::optional<std::string> file = keepInFile(
            dataDir, "state-unreadable-", [raw](const FilePieceWriter& write) { write(raw); })) {
        return *file;
    }
    // The folder cannot be written: the store keeps the bytes instead.
    std::string asideKey = std::string(key) + ".unreadable-" + millisText(nowMs());
    store.setBytes(asideKey, KvBytes(raw.begin(), raw.end()));
    return asideKey;
}

std::string keepOversizedState(KeyValueStore& store, std::string_view key,
                               const std::filesystem::path& dataDir) {
    if (std::optional<std::string> file = keepInFile(
            dataDir, "state-too-large-",
            [&store, key](const FilePieceWriter& write) { store.readValueInPieces(key, write); })) {
        return *file;
    }
    // The folder cannot be written: the value moves to a key of its own instead.
    std::string asideKey = std::string(key) + ".too-large-" + millisText(nowMs());
    store.renameKey(key, asideKey);
    return asideKey;
}

}  // namespace pelkor
