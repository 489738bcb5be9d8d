// kept_file.cpp - Projects brought back from a file the program kept aside in its data folder.
#include "app/files/kept_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <functional>
#include <numeric>
#include <system_error>
#include <thread>

#include "app/files/backup_file.h"
#include "app/files/json_spans.h"
#include "app/files/project_file.h"
#include "app/store/state_size.h"
#include "app/store/stored_state.h"
#include "model/app/app_state_text.h"
#include "model/text/json_record.h"
#include "platform/awaitables.h"
#include "platform/error.h"
#include "platform/mapped_file.h"

namespace fs = std::filesystem;

namespace pelkor {

namespace {

constexpr std::size_t kNone = JsonSpans::kNone;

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
    std::string_view settings;    // the settings kept with a state, when whole
    bool repeated = false;        // "projects" more than once: a reader takes the last
};

ListPlace projectListAt(const JsonSpans& spans, std::string_view text) {
    const std::size_t first = spans.skipBlanks(0);
    if (first < text.size() && text[first] == '[') {
        return {first, false, {}, {}, {}};
    }
    ListPlace list;
    spans.forEachMember(first, [&](std::string_view key, std::size_t value, std::size_t end) {
        if (key != "projects") {
            list.holdsMore = true;
            if (key == "categories" && end != kNone) {
                list.categories = spans.slice(value, end);
            } else if (key == "keptBack" && end != kNone) {
                list.records = spans.slice(value, end);
            } else if (key == kKeptSettingsMember && end != kNone) {
                list.settings = spans.slice(value, end);
            }
        } else if (list.at == kNone && text[value] == '[') {
            list.at = value;
        } else {
            list.repeated = true;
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

// A kept project as the start reads one, else in the looser form a project file may take
// (`strict` false then).
std::optional<Project> decodeKeptProject(ProjectTextReader& reader, std::string_view text,
                                         bool& strict) {
    std::optional<Project> project = reader.read(text);
    strict = project.has_value();
    if (project) {
        return project;
    }
    std::optional<JsonValue> json = parseJsonText(text);
    if (!json) {
        return std::nullopt;
    }
    return PKProjectFile::decodeProjectLenient(*json);
}

// One project of the list as the reading left it.
struct KeptRead {
    std::optional<Project> project;
    bool strict = false;  // it read as a state's project
    bool done = false;    // it was decoded
};

// Runs `each(reader, i)` for each i below `count` on a few threads side by side, as the start
// reads the projects of a state, each thread with a reader of its own. What a thread throws
// (CancelledError, memory running out) reaches the caller once all have stopped.
template <class Each>
void readSideBySide(std::size_t count, const Each& each) {
    constexpr std::size_t kThreads = 3;
    const std::size_t threads =
        std::min({std::max<std::size_t>(1, std::thread::hardware_concurrency()), kThreads, count});
    std::atomic<std::size_t> next{0};
    std::vector<std::exception_ptr> thrown(threads);
    const auto run = [&](std::size_t thread) {
        try {
            ProjectTextReader reader;
            for (std::size_t i = next++; i < count; i = next++) {
                each(reader, i);
            }
        } catch (...) {
            thrown[thread] = std::current_exception();
            next = count;
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (std::size_t thread = 1; thread < threads; ++thread) {
            helpers.emplace_back(run, thread);
        }
        if (threads > 0) {
            run(0);
        }
    }  // joined: what each wrote is seen from here on
    for (const std::exception_ptr& error : thrown) {
        if (error) {
            std::rethrow_exception(error);
        }
    }
}

// Whether a project's text nests within what Import reads of a whole state: it lies within the
// state's object and its list.
bool nestsWithinState(std::string_view text) {
    constexpr int kDepthInState = 2;
    return !nestsDeeperThan(text, kMaxBackupDepth - kDepthInState);
}

// All but the projects of a whole state, the list written as []: read as Import reads it.
StateRestAsBackup readRestOf(std::string_view text, std::size_t listStart, std::size_t listEnd) {
    std::string rest;
    rest.reserve(text.size() - (listEnd - listStart) + 2);
    rest.append(text.substr(0, listStart));
    rest.append("[]");
    rest.append(text.substr(listEnd));
    return readStateRestAsBackup(rest);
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

bool isKeptByProgram(const fs::path& file, const KeepFolders& folders) {
    return isKeptFile(file, folders.data) || isKeptStateInFallback(file, folders);
}

KeptFileTake takeFromKeptFile(const fs::path& file, const fs::path& imports,
                              const KeptFileRoom& room, const CancelToken& stop,
                              const std::function<void(double)>& progress) {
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
            } else {
                ++take.listedOthers;
            }
        });
        take.listStart = list.at;
        take.listEnd = spans.valueEnd(list.at);
    }
    take.holdsMore = list.holdsMore;
    // Import reads the whole of such a state: all but its projects is read here, its projects
    // below.
    const bool whole = list.holdsMore && list.at != kNone;
    if (whole && take.listEnd != kNone && !list.repeated) {
        take.restAsBackup = readRestOf(text, take.listStart, take.listEnd);
    }
    if (!list.categories.empty()) {
        take.categories = decodeJsonText<std::vector<ProjectCategory>>(list.categories)
                              .value_or(std::vector<ProjectCategory>());
    }
    if (!list.settings.empty()) {
        take.settings = readKeptSettings(list.settings);
    }
    if (!list.records.empty()) {
        take.records =
            decodeJsonText<std::vector<KeptBack>>(list.records).value_or(std::vector<KeptBack>());
    }
    // A state whose projects all came back still holds the rest of its library.
    if (entries.empty() && !whole) {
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
    const auto textOf = [&](std::size_t i) {
        return spans.slice(entries[i].start, entries[i].end);
    };
    std::uint64_t listBytes = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        listBytes += textOf(i).size();
    }
    std::atomic<std::uint64_t> passed{0};
    const auto readOne = [&](std::size_t i) {
        stop.throwIfCancelled();
        const std::uint64_t now = passed.fetch_add(textOf(i).size()) + textOf(i).size();
        if (progress && listBytes > 0) {
            progress(static_cast<double>(now) / static_cast<double>(listBytes));
        }
    };
    const std::string fileName = file.filename().string();
    std::vector<char> held(entries.size(), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        held[i] = room.present.holds(
            versionsOf(fileName, entries[i].id, entries[i].updatedAt, take.records));
    }
    const auto present = [&](std::size_t i) { return held[i] != 0; };
    // Those that fit if each reads, newest first, are decoded side by side.
    std::vector<std::size_t> likely;
    {
        std::uint64_t bytes = 0;
        for (std::size_t i = 0; i < entries.size() && likely.size() < room.projects; ++i) {
            if (!present(i) && bytes + textOf(i).size() + 1 <= room.bytes) {
                likely.push_back(i);
                bytes += textOf(i).size() + 1;
            }
        }
    }
    std::vector<KeptRead> read(entries.size());
    readSideBySide(likely.size(), [&](ProjectTextReader& reader, std::size_t k) {
        const std::size_t i = likely[k];
        readOne(i);
        read[i].project = decodeKeptProject(reader, textOf(i), read[i].strict);
        read[i].done = true;
    });
    // The choice, newest first: one that does not read leaves its room to the next, which is
    // read here when it was not above.
    ProjectTextReader reader;
    PKProjectFile::RestoreBudget pictures = PKProjectFile::defaultBudget();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string_view projectText = textOf(i);
        if (present(i)) {
            ++take.alreadyBack;
            continue;
        }
        // The next project may still fit where a larger one did not.
        const bool fits = take.back.size() < room.projects &&
                          take.backBytes + projectText.size() + 1 <= room.bytes;
        if (fits && !read[i].done) {
            stop.throwIfCancelled();
            read[i].project = decodeKeptProject(reader, projectText, read[i].strict);
            read[i].done = true;
        }
        std::optional<Project> project = std::exchange(read[i].project, std::nullopt);
        if (!fits || !project) {
            take.rest.push_back(projectText);
            continue;
        }
        take.back.push_back(
            PKProjectFile::restoreImages(std::move(*project), nullptr, imports, pictures));
        take.backTexts.push_back(projectText);
        take.backBytes += projectText.size() + 1;
    }
    take.backMeasured.resize(take.back.size());
    readSideBySide(take.back.size(), [&](ProjectTextReader&, std::size_t k) {
        take.backMeasured[k] = StateSizes::measure(take.back[k]);
    });
    // Import reads every project of a whole state: those not decoded above are read too, and let
    // go at once.
    if (take.restAsBackup.withProjects) {
        std::vector<char> unreadable(entries.size(), 0);
        readSideBySide(entries.size(), [&](ProjectTextReader& reader, std::size_t i) {
            if (!read[i].done) {
                readOne(i);
            }
            const bool reads = read[i].done ? read[i].strict : reader.read(textOf(i)).has_value();
            unreadable[i] = !reads || !nestsWithinState(textOf(i));
        });
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (unreadable[i] != 0) {
                take.unreadable.insert(textOf(i).data());
            }
        }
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

bool importsAsWholeBackup(const KeptFileTake& take, bool rewritten) {
    // A state of no projects would only empty the library it replaced: Import refuses it.
    if (!take.source || !take.restAsBackup.withProjects || take.listEnd == kNone) {
        return false;
    }
    const std::string_view text = take.source->text();
    if (!rewritten) {
        return text.size() <= kMaxKeptImportBytes && take.unreadable.empty() &&
               take.listedOthers == 0 && !take.listed.empty();
    }
    // The file as keepOnlyRestIn wrote it: its text around the list, and the list of the rest.
    std::uint64_t bytes = text.size() - (take.listEnd - take.listStart) + 2;
    for (std::size_t i = 0; i < take.rest.size(); ++i) {
        if (take.unreadable.contains(take.rest[i].data())) {
            return false;
        }
        bytes += take.rest[i].size() + (i > 0 ? 1 : 0);
    }
    return bytes <= kMaxKeptImportBytes && !take.rest.empty();
}

}  // namespace pelkor
