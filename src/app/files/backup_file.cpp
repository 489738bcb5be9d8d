// backup_file.cpp - A JSON backup read for import: a whole state to install or projects to merge.
#include "app/files/backup_file.h"

#include <array>
#include <map>
#include <optional>

#include "app/files/avatar_store.h"
#include "app/files/json_spans.h"
#include "app/files/picture.h"
#include "app/store/state_size.h"
#include "model/app/app_state_text.h"
#include "model/text/json_record.h"

namespace pelkor {

namespace {

// A file that holds a state, projects, or both; each key may be missing or null.
struct Envelope {
    std::optional<AppState> state;
    std::optional<std::vector<Project>> projects;
};

constexpr auto kEnvelope =
    jsonRecord<Envelope>(JsonDiscipline::Strict, jsonField("state", &Envelope::state),
                         jsonField("projects", &Envelope::projects));

// The keys of a state besides "projects".
constexpr std::array<std::string_view, 16> kStateKeys = {"onboardingDone",
                                                         "settings",
                                                         "profile",
                                                         "device",
                                                         "categories",
                                                         "selectedCategoryId",
                                                         "activeProjectId",
                                                         "activePresetId",
                                                         "customParams",
                                                         "messages",
                                                         "job",
                                                         "jobCheckpoint",
                                                         "jobHistory",
                                                         "consoleLog",
                                                         "boundDevices",
                                                         "activeDeviceId"};

// What a backup's top-level object holds, found without parsing its values.
struct BackupShape {
    // An object without a "state" key whose keys are written without escapes: a whole state
    // of it needs no document of its own to be judged.
    bool plain = false;
    bool holdsStateKeys = false;   // a key of a state besides "projects", not null
    bool holdsCategories = false;  // "categories", a list that is not empty
};

BackupShape backupShapeOf(std::string_view text) {
    const JsonSpans spans(text);
    // Of a repeated key the last, as a parsed document keeps it.
    std::map<std::string_view, std::string_view> members;
    bool escaped = false;
    const bool whole = spans.forEachMember(
        spans.skipBlanks(0), [&](std::string_view key, std::size_t value, std::size_t end) {
            escaped = escaped || key.find('\\') != std::string_view::npos;
            if (end != JsonSpans::kNone) {
                members[key] = spans.slice(value, end);
            }
        });
    BackupShape shape;
    if (!whole || escaped || members.contains("state")) {
        return shape;
    }
    shape.plain = true;
    for (std::string_view key : kStateKeys) {
        auto found = members.find(key);
        shape.holdsStateKeys =
            shape.holdsStateKeys || (found != members.end() && found->second != "null");
    }
    if (auto categories = members.find("categories"); categories != members.end()) {
        const std::string_view list = categories->second;
        const JsonSpans inside(list);
        shape.holdsCategories = list.front() == '[' && list[inside.skipBlanks(1)] != ']';
    }
    return shape;
}

std::optional<Envelope> decodeEnvelope(const JsonValue& json) {
    JsonPath::Root root;
    Envelope envelope;
    if (!kEnvelope.read(json, envelope, JsonPath(root))) {
        return std::nullopt;
    }
    return envelope;
}

// An object with projects alone is a list to merge, not a state that would wipe the
// settings, profile, messages and history.
bool holdsMoreThanProjects(const JsonValue& json) {
    for (std::string_view key : kStateKeys) {
        auto found = json.find(key);
        if (found != json.end() && !found->is_null()) {
            return true;
        }
    }
    return false;
}

// Whether the object has categories of its own: a state whose projects went elsewhere still
// holds its library's settings.
bool holdsCategories(const JsonValue& json) {
    auto found = json.find("categories");
    return found != json.end() && found->is_array() && !found->empty();
}

std::size_t clearUnusablePaths(std::vector<Project>& projects) {
    std::size_t cleared = 0;
    for (Project& project : projects) {
        for (DesignElement& element : project.elements) {
            if (element.type == "image" && element.src &&
                !isUsablePicturePath(*element.src, kMaxPictureFileBytes)) {
                element.src.reset();
                ++cleared;
            }
        }
    }
    return cleared;
}

// Each project's size as the state saves it.
std::vector<std::uint64_t> measured(const std::vector<Project>& projects) {
    std::vector<std::uint64_t> bytes;
    bytes.reserve(projects.size());
    for (const Project& project : projects) {
        bytes.push_back(StateSizes::measure(project));
    }
    return bytes;
}

BackupContents replacing(AppState state) {
    BackupContents contents;
    contents.kind = BackupContents::Kind::ReplaceState;
    std::optional<std::string>& avatar = state.profile.avatarPath;
    if (avatar && !avatar->empty() && !isUsableAvatarFile(*avatar)) {
        avatar.reset();
        ++contents.clearedPicturePaths;
    }
    contents.clearedPicturePaths += clearUnusablePaths(state.projects);
    contents.projectBytes = measured(state.projects);
    contents.state = std::move(state);
    return contents;
}

// The keys of a state besides "projects" that `json` holds.
std::vector<std::string> stateKeysIn(const JsonValue& json) {
    std::vector<std::string> keys;
    for (std::string_view key : kStateKeys) {
        auto found = json.find(key);
        if (found != json.end() && !found->is_null()) {
            keys.emplace_back(key);
        }
    }
    return keys;
}

BackupContents merging(std::vector<Project> projects) {
    BackupContents contents;
    contents.kind = BackupContents::Kind::MergeProjects;
    contents.clearedPicturePaths = clearUnusablePaths(projects);
    contents.projectBytes = measured(projects);
    contents.projects = std::move(projects);
    return contents;
}

}  // namespace

// A file of nothing but brackets would make the parser build millions of nested values first.
bool nestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

bool holdsWholeLibrary(const JsonValue& json) {
    if (!json.is_object()) {
        return false;
    }
    auto state = json.find("state");
    return (state != json.end() && state->is_object()) || holdsMoreThanProjects(json);
}

BackupContents backupTooLarge(std::uint64_t bytes, std::uint64_t limit) {
    BackupContents refused;
    refused.tooLarge = true;
    refused.bytes = bytes;
    refused.limit = limit;
    return refused;
}

BackupContents readBackup(std::string_view data, std::uint64_t maxBytes,
                          const std::function<void(double)>& progress) {
    if (data.size() > maxBytes) {
        return backupTooLarge(data.size(), maxBytes);
    }
    if (nestsDeeperThan(data, kMaxBackupDepth)) {
        return {};
    }
    // A whole state is read as the start reads one: a document of all of it would take many
    // times its size. One that does not read is read as a document below, which finds what
    // else it holds.
    if (const BackupShape shape = backupShapeOf(data); shape.plain && shape.holdsStateKeys) {
        StateTextNotes notes;
        notes.progress = progress;
        std::optional<AppState> state = decodeAppStateText(data, nullptr, &notes);
        if (state && (!state->projects.empty() || shape.holdsCategories)) {
            return replacing(std::move(*state));
        }
    }
    std::optional<JsonValue> json = parseJsonText(data);
    if (!json) {
        return {};
    }
    std::optional<Envelope> envelope = decodeEnvelope(*json);
    if (envelope && envelope->state &&
        (!envelope->state->projects.empty() || !envelope->state->categories.empty())) {
        return replacing(std::move(*envelope->state));
    }
    if (json->is_object() && holdsMoreThanProjects(*json)) {
        if (std::optional<AppState> state = decodeJson<AppState>(*json);
            state && (!state->projects.empty() || holdsCategories(*json))) {
            return replacing(std::move(*state));
        }
    }
    if (envelope && envelope->projects && !envelope->projects->empty()) {
        BackupContents contents = merging(std::move(*envelope->projects));
        // A state reaches here only when it did not read: what it holds besides its projects
        // stays behind, and the user is told.
        contents.leftOut = stateKeysIn(*json);
        return contents;
    }
    if (std::optional<std::vector<Project>> projects = decodeJson<std::vector<Project>>(*json);
        projects && !projects->empty()) {
        return merging(std::move(*projects));
    }
    return {};
}

StateRestAsBackup readStateRestAsBackup(std::string_view rest) {
    const BackupShape shape = backupShapeOf(rest);
    if (!shape.plain || !shape.holdsStateKeys || nestsDeeperThan(rest, kMaxBackupDepth) ||
        !decodeAppStateText(rest)) {
        return {};
    }
    return {true, shape.holdsCategories};
}

}  // namespace pelkor
