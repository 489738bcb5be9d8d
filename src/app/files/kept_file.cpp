// kept_file.cpp - Projects brought back from a file the program kept aside in its data folder.
#include "app/files/kept_file.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <numeric>
#include <system_error>

#include "app/files/backup_file.h"
#include "app/files/project_file.h"
#include "app/store/state_size.h"
#include "app/store/stored_state.h"
#include "model/text/json_record.h"
#include "platform/awaitables.h"
#include "platform/error.h"
#include "platform/mapped_file.h"

namespace fs = std::filesystem;

namespace pelkor {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Finds where JSON values end in a text without building them: a kept state of hundreds of
// megabytes is measured project by project, and only the projects brought back are decoded.
class JsonSpans {
  public:
    explicit JsonSpans(std::string_view text) : text_(text) {}

    std::size_t skipBlanks(std::size_t at) const {
        while (at < text_.size() && isBlank(text_[at])) {
            ++at;
        }
        return at;
    }
    // The end of the value that starts at `at` (no blank before it), or kNone when it is cut
    // short or is no value.
    std::size_t valueEnd(std::size_t at) const {
        if (at >= text_.size()) {
            return kNone;
        }
        const char first = text_[at];
        if (first == '"') {
            return stringEnd(at);
        }
        if (first == '{' || first == '[') {
            return nestedEnd(at);
        }
        std::size_t end = at;
        while (end < text_.size() && !isBlank(text_[end]) && text_[end] != ',' &&
               text_[end] != '}' && text_[end] != ']') {
            ++end;
        }
        return end == at ? kNone : end;
    }
    // Calls `member(key, valueStart, valueEnd)` for each member of the object at `at` (keys as
    // written, without their quotes; the end kNone for a value cut short, the last one called);
    // false when the object is cut short or malformed.
    template <class Member>
    bool forEachMember(std::size_t at, Member member) const {
        return forEachItem(at, '{', '}', [&](std::size_t start) -> std::size_t {
            const std::size_t keyEnd = text_[start] == '"' ? stringEnd(start) : kNone;
            if (keyEnd == kNone) {
                return kNone;
            }
            std::size_t colon = skipBlanks(keyEnd);
            if (colon >= text_.size() || text_[colon] != ':') {
                return kNone;
            }
            const std::size_t value = skipBlanks(colon + 1);
            const std::size_t end = valueEnd(value);
            if (value < text_.size()) {
                member(text_.substr(start + 1, keyEnd - start - 2), value, end);
            }
            return end;
        });
    }
    // Calls `element(start, end)` for each element of the array at `at`, up to the first one
    // cut short; false when the array did not end whole.
    template <class Element>
    bool forEachElement(std::size_t at, Element element) const {
        return forEachItem(at, '[', ']', [&](std::size_t start) -> std::size_t {
            const std::size_t end = valueEnd(start);
            if (end != kNone) {
                element(start, end);
            }
            return end;
        });
    }
    std::string_view slice(std::size_t start, std::size_t end) const {
        return text_.substr(start, end - start);
    }

  private:
    std::size_t stringEnd(std::size_t at) const {
        for (std::size_t i = at + 1; i < text_.size(); ++i) {
            if (text_[i] == '\\') {
                ++i;
            } else if (text_[i] == '"') {
                return i + 1;
            }
        }
        return kNone;
    }
    std::size_t nestedEnd(std::size_t at) const {
        std::size_t depth = 0;
        for (std::size_t i = at; i < text_.size(); ++i) {
            const char c = text_[i];
            if (c == '"') {
                i = stringEnd(i);
                if (i == kNone) {
                    return kNone;
                }
                --i;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return i + 1;
            }
        }
        return kNone;
    }
    // Items between `open` and `close`, separated by commas; `item` gives the end of each.
    template <class Item>
    bool forEachItem(std::size_t at, char open, char close, Item item) const {
        if (at >= text_.size() || text_[at] != open) {
            return false;
        }
        std::size_t next = skipBlanks(at + 1);
        if (next < text_.size() && text_[next] == close) {
            return true;
        }
        while (next < text_.size()) {
            const std::size_t end = item(next);
            if (end == kNone) {
                return false;
            }
            next = skipBlanks(end);
            if (next >= text_.size()) {
                return false;
            }
            if (text_[next] == close) {
                return true;
            }
            if (text_[next] != ',') {
                return false;
            }
            next = skipBlanks(next + 1);
        }
        return false;
    }

    std::string_view text_;
};

// One project of the kept list as found in the text.
struct KeptEntry {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string id;
    double updatedAt = 0;
};

// Where the list of projects begins (a bare list, or the "projects" of an object), and
// whether the object holds anything else.
struct ListPlace {
    std::size_t at = kNone;
    bool holdsMore = false;
    std::string_view categories;  // a state's "categories" as written, when whole
    std::string_view records;     // a state's "keptBack" as written, when whole
};

ListPlace projectListAt(const JsonSpans& spans, std::string_view text) {
    const std::size_t first = spans.skipBlanks(0);
    if (first < text.size() && text[first] == '[') {
        return {first, false, {}, {}};
    }
    ListPlace list;
    spans.forEachMember(first, [&](std::string_view key, std::size_t value, std::size_t end) {
        if (key != "projects") {
            list.holdsMore = true;
            if (key == "categories" && end != kNone) {
                list.categories = spans.slice(value, end);
            } else if (key == "keptBack" && end != kNone) {
                list.records = spans.slice(value, end);
            }
        } else if (list.at == kNone && text[value] == '[') {
            list.at = value;
        }
    });
    return list;
}

KeptEntry entryAt(const JsonSpans& spans, std::size_t start, std::size_t end) {
    KeptEntry entry{start, end, {}, 0};
    spans.forEachMember(start, [&](std::string_view key, std::size_t value, std::size_t valueEnd) {
        if ((key != "id" && key != "updatedAt") || valueEnd == kNone) {
            return;
        }
        std::optional<JsonValue> json = parseJsonText(spans.slice(value, valueEnd));
        if (!json) {
            return;
        }
        if (key == "id" && json->is_string()) {
            entry.id = json->get<std::string>();
        } else if (key == "updatedAt" && json->is_number()) {
            entry.updatedAt = json->get<double>();
        }
    });
    return entry;
}

std::optional<Project> decodeKeptProject(std::string_view text) {
    std::optional<JsonValue> json = parseJsonText(text);
    if (!json) {
        return std::nullopt;
    }
    if (std::optional<Project> project = decodeJson<Project>(*json)) {
        return project;
    }
    return PKProjectFile::decodeProjectLenient(*json);
}

}  // namespace

bool isKeptFile(const fs::path& file, const fs::path& dataDir) {
    if (file.extension() != ".json" || dataDir.empty()) {
        return false;
    }
    std::error_code ec;
    const fs::path folder = fs::weakly_canonical(fs::absolute(file, ec).parent_path(), ec);
    const fs::path data = fs::weakly_canonical(fs::absolute(dataDir, ec), ec);
    return !ec && folder == data;
}

KeptFileTake takeFromKeptFile(const fs::path& file, const fs::path& imports,
                              const KeptFileRoom& room, const CancelToken& stop) {
    KeptFileTake take;
    std::error_code ec;
    if (!fs::exists(file, ec) && !ec) {
        take.outcome = KeptFileTake::Outcome::NotFound;
        return take;
    }
    try {
        take.source = std::make_shared<const MappedFile>(file);
    } catch (const Error& error) {
        take.error = error.description();
        return take;
    }
    const std::string_view text = take.source->text();
    const JsonSpans spans(text);
    const ListPlace list = projectListAt(spans, text);
    std::vector<KeptEntry> entries;
    if (list.at != kNone) {
        // A list cut short still gives its whole projects.
        spans.forEachElement(list.at, [&](std::size_t start, std::size_t end) {
            stop.throwIfCancelled();
            if (text[start] == '{') {
                entries.push_back(entryAt(spans, start, end));
            }
        });
        take.listStart = list.at;
        take.listEnd = spans.valueEnd(list.at);
    }
    take.holdsMore = list.holdsMore;
    if (!list.categories.empty()) {
        take.categories = decodeJsonText<std::vector<ProjectCategory>>(list.categories)
                              .value_or(std::vector<ProjectCategory>());
    }
    if (!list.records.empty()) {
        take.records =
            decodeJsonText<std::vector<KeptBack>>(list.records).value_or(std::vector<KeptBack>());
    }
    // A state whose projects all came back still holds the rest of its library.
    if (entries.empty() && !(list.holdsMore && list.at != kNone)) {
        take.outcome = KeptFileTake::Outcome::NotProjects;
        return take;
    }
    take.outcome = KeptFileTake::Outcome::Read;
    take.listed.reserve(entries.size());
    for (const KeptEntry& entry : entries) {
        take.listed.push_back({spans.slice(entry.start, entry.end), entry.id, entry.updatedAt});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const KeptEntry& a, const KeptEntry& b) {
        return a.updatedAt > b.updatedAt;
    });
    PKProjectFile::RestoreBudget pictures = PKProjectFile::defaultBudget();
    const std::string fileName = file.filename().string();
    for (const KeptEntry& entry : entries) {
        stop.throwIfCancelled();
        if (room.present.holds(versionsOf(fileName, entry.id, entry.updatedAt, take.records))) {
            ++take.alreadyBack;
            continue;
        }
        const std::string_view projectText = spans.slice(entry.start, entry.end);
        // The next project may still fit where a larger one did not.
        const bool fits = take.back.size() < room.projects &&
                          take.backBytes + projectText.size() + 1 <= room.bytes;
        std::optional<Project> project = fits ? decodeKeptProject(projectText) : std::nullopt;
        if (!project) {
            take.rest.push_back(projectText);
            continue;
        }
        take.back.push_back(
            PKProjectFile::restoreImages(std::move(*project), nullptr, imports, pictures));
        take.backMeasured.push_back(StateSizes::measure(take.back.back()));
        take.backTexts.push_back(projectText);
        take.backBytes += projectText.size() + 1;
    }
    take.picturesTooLarge = pictures.tooLarge;
    take.picturesUnreadable = pictures.unreadable;
    take.picturesOutside = pictures.outside;
    return take;
}

std::optional<std::string> keepRestOf(const KeptFileTake& take, const fs::path& dataDir) {
    return writeKeptFile(dataDir, "projects-set-aside-", [&take](const FilePieceWriter& write) {
        write("{\"projects\":[");
        for (std::size_t i = 0; i < take.rest.size(); ++i) {
            if (i > 0) {
                write(",");
            }
            write(take.rest[i]);
        }
        write("]}");
    });
}

std::optional<std::string> keepOnlyRestIn(const KeptFileTake& take, const fs::path& file) {
    if (!take.source || take.listStart == kNone || take.listEnd == kNone) {
        return "its list of projects is cut short";
    }
    const std::string_view text = take.source->text();
    // In the file's order: the texts are slices of it.
    std::vector<std::string_view> rest = take.rest;
    std::sort(rest.begin(), rest.end(), [](std::string_view a, std::string_view b) {
        return std::less<>()(a.data(), b.data());
    });
    return keepInFileAt(file, [&](const FilePieceWriter& write) {
        write(text.substr(0, take.listStart));
        write("[");
        for (std::size_t i = 0; i < rest.size(); ++i) {
            if (i > 0) {
                write(",");
            }
            write(rest[i]);
        }
        write("]");
        write(text.substr(take.listEnd));
    });
}

Task<std::error_code> removeOnWorker(WorkerGroup::Ref workers, fs::path file) {
    auto remove = onWorkerEvenIfCancelled(std::move(workers), [file] {
        std::error_code ec;
        fs::remove(file, ec);
        return ec;
    });
    co_return co_await remove;
}

bool importsAsWholeBackup(const fs::path& file) {
    try {
        return readBackup(readFileLimited(file, kMaxKeptImportBytes), kMaxKeptImportBytes).kind ==
               BackupContents::Kind::ReplaceState;
    } catch (const Error&) {
        return false;  // unreadable, or larger than a kept file may be to import
    }
}

}  // namespace pelkor
