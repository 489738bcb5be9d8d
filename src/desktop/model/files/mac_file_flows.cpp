// mac_file_flows.cpp - The document controller's flows: the save-changes gate, new, open,
// save, save as, quit and the library copy.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <set>
#include <system_error>
#include <utility>

#include "app/files/backup_file.h"
#include "app/files/kept_file.h"
#include "app/files/kept_versions.h"
#include "app/services/job_activity.h"
#include "app/services/job_runner.h"
#include "app/store/app_store.h"
#include "app/store/state_size.h"
#include "app/store/stored_state.h"
#include "app/store/unsaved_state.h"
#include "desktop/model/files/mac_file.h"
#include "desktop/model/files/mac_file_texts.h"
#include "desktop/model/shell/resume_notice.h"
#include "desktop/model/workspace/mac_ws.h"
#include "i18n/mac_i18n.h"
#include "model/text/json_record.h"
#include "platform/awaitables.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/ids.h"
#include "platform/key_value_store.h"

namespace fs = std::filesystem;

namespace pelkor {

namespace {

std::string lowerExtension(const fs::path& file) {
    std::string ext = file.extension().string();
    if (!ext.empty()) {
        ext.erase(0, 1);
    }
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return ext;
}

std::string canonicalText(const fs::path& file) {
    std::error_code ec;
    fs::path path = fs::weakly_canonical(file, ec);
    return ec ? file.lexically_normal().string() : path.string();
}

std::string writeFailureTitle() {
    return macText("无法保存文件", "Couldn't save the file");
}
std::string tooLargeText(std::uintmax_t bytes, std::uintmax_t maxBytes) {
    const std::string mb = std::to_string(wholeMegabytes(bytes));
    const std::string max = std::to_string(maxBytes >> 20);
    return macText("该文件过大，无法打开（" + mb + " MB，最多 " + max + " MB）。",
                   "The file is too large to open (" + mb + " MB; at most " + max + " MB).");
}
// The file holds more projects than the library has room for: nothing is placed.
std::string tooManyProjectsText(std::size_t adding, std::size_t room) {
    const std::string n = std::to_string(adding);
    const std::string r = std::to_string(room);
    const std::string max = std::to_string(kMaxProjects);
    return macText("该文件包含 " + n + " 个项目，但项目库只能再容纳 " + r + " 个（最多 " + max +
                       " 个）。未打开任何项目。",
                   (adding == 1 ? std::string("The file holds 1 project")
                                : "The file holds " + n + " projects") +
                       ", but the library has room for " + r + " more (it holds at most " + max +
                       "). Nothing was opened.");
}
// A whole library that the backup importer refuses for its size: nothing is opened, as it is
// not a list of projects either.
std::string libraryTooLargeText(std::uintmax_t bytes) {
    const std::string mb = std::to_string(wholeMegabytes(bytes));
    const std::string max = std::to_string(kMaxBackupBytes >> 20);
    return macText("该文件包含一整个资料库，共 " + mb + " MB，超过备份最多可有的 " + max +
                       " MB。未打开任何项目。",
                   "The file holds a whole library of " + mb + " MB, more than the " + max +
                       " MB a backup may take. Nothing was opened.");
}
// A whole library over the importer's limit: it was read, and its projects alone came in.
std::string restTooLargeText(std::uintmax_t bytes) {
    const std::string mb = std::to_string(wholeMegabytes(bytes));
    const std::string max = std::to_string(kMaxBackupBytes >> 20);
    return macText("仅打开了其中的项目：其所含资料库共 " + mb + " MB，超过备份最多可有的 " + max +
                       " MB，因此其设置、分类、设备等已略去。",
                   "Only its projects were opened: the library it holds takes " + mb +
                       " MB, more than the " + max +
                       " MB a backup may take, so its settings, categories, machines and the "
                       "rest were left out.");
}
std::string restLeftOutText() {
    return macText(
        "仅打开了其中的项目：其所含资料库的其余部分（设置、分类、设备等）无法读取，已略去。",
        "Only its projects were opened: the rest of the library it holds (settings, "
        "categories, machines and the rest) could not be read and was left out.");
}
// Saves killed mid-write leave their temporary files beside the user's; a recent one may be a
// save under way.
constexpr std::chrono::seconds kStaleSaveTempAge{600};

// The file's bytes written atomically; the error's text when that fails.
std::optional<std::string> writeOrError(const fs::path& file, const std::string& bytes) {
    removeStaleWriteTempsBeside(file, ".pelkor", kStaleSaveTempAge);
    try {
        writeFileAtomically(file, bytes);
        return std::nullopt;
    } catch (const Error& error) {
        return error.description();
    }
}

struct Encoded {
    std::optional<std::string> bytes;
    std::string error;
    std::string fingerprint;
};

Encoded encodeProject(const Project& project, const fs::path& imports) {
    Encoded out;
    try {
        out.bytes = PKProjectFile::encode(project, imports);
        out.fingerprint = PKProjectFile::fingerprint(project);
    } catch (const Error& error) {
        out.error = error.description();
    }
    return out;
}

// Encoded and written atomically; the error's text when either fails.
Encoded encodeAndWrite(const Project& project, const fs::path& file, const fs::path& imports) {
    Encoded encoded = encodeProject(project, imports);
    if (encoded.bytes) {
        if (std::optional<std::string> error = writeOrError(file, *encoded.bytes)) {
            encoded.bytes.reset();
            encoded.error = *error;
        }
    }
    return encoded;
}

}  // namespace

// What the worker read from a file.
struct MacFile::Opened {
    enum class Outcome { Read, Backup, NotFound, NotProject, Failed };
    Outcome outcome = Outcome::Failed;
    std::string message;
    PKProjectFile::Decoded decoded;
    BackupContents backup;     // a whole state, which asks before it replaces the library
    std::uintmax_t bytes = 0;  // the file's size
    // Each of `decoded.projects` measured as the state saves it, one for one.
    std::vector<std::uint64_t> measured;
    // The file holds a whole library that cannot come in whole: its projects alone are opened.
    bool restLeftOut = false;
    std::uintmax_t restTooLargeBytes = 0;  // left out for its size, not unread
    // Such a library's records of what came back to it from kept files.
    std::vector<KeptBack> records;
    // The library's projects that already hold the versions it left out, in the file's order.
    std::vector<std::string> heldAlready;
};

// ---- The question

void MacFile::askToSaveThen(Action action) {
    run(gateTask(std::move(action)));
}

Task<void> MacFile::gateTask(Action action) {
    std::weak_ptr<Life> life = life_;
    co_await refreshTask();
    if (life.expired()) {
        co_return;
    }
    SharedProject active = activeShared();
    if (dirty_ && active) {
        ask_ = Ask{documentName(*active), std::move(action)};
        askShown_ = !testMode_;
        notify();
        co_return;
    }
    if (action) {
        action();
    }
}

void MacFile::saveFromPrompt(bool save) {
    if (!ask_) {
        return;
    }
    Action then = std::move(ask_->then);
    ask_.reset();
    askShown_ = false;
    pending_ = Pending{save, std::move(then)};
    notify();
    if (testMode_) {
        runPending();
        return;
    }
    pendingTimer_.cancel();
    pendingTimer_ = main_.after(kAnswerDelay, [this, life = std::weak_ptr<Life>(life_)] {
        if (!life.expired()) {
            runPending();
        }
    });
}

void MacFile::runPending() {
    if (!pending_) {
        return;
    }
    Pending p = std::move(*pending_);
    pending_.reset();
    if (p.save) {
        save(std::move(p.then));
    } else if (p.then) {
        p.then();
    }
}

void MacFile::cancelAsk() {
    ask_.reset();
    askShown_ = false;
    notify();
}

std::string MacFile::savePromptMessage() const {
    const std::string name = ask_ ? ask_->name : std::string();
    return macText("是否保存对“" + name + "”的更改？",
                   "Do you want to save the changes to “" + name + "”?");
}

std::string MacFile::savePromptDetail() const {
    const AppStore* s = store();
    // Changes the library already holds (an earlier run's) are not at risk, whatever the folder.
    if (s != nullptr && s->userWorkAtRisk()) {
        return macText(
            "如果不保存，更改只会在 PELKOR Studio 运行期间保留在项目库中：项目库目前无法保存到本"
            "机。退出时请将它们保留到文件中，否则会丢失。",
            "If you don't save, your changes stay only in the project library while PELKOR "
            "Studio runs: the library cannot be saved on this computer now. When you quit, keep "
            "them in a file, or they are lost.");
    }
    return macText("如果不保存，更改将只保留在本机的项目库中。",
                   "If you don't save, your changes stay only in this computer's project library.");
}

// ---- New and open

void MacFile::newProject() {
    askToSaveThen([this] {
        if (ws_ != nullptr) {
            ws_->newProject();
        }
    });
}

void MacFile::showOpenPanel() {
    askToSaveThen([this] { setShowOpen(true); });
}

void MacFile::openLibraryProject(const std::string& projectId) {
    askToSaveThen([this, projectId] {
        if (ws_ != nullptr) {
            ws_->openProject(projectId);
        }
    });
}

void MacFile::openURL(const fs::path& file) {
    const std::string ext = lowerExtension(file);
    if (ext == PKProjectFile::kExtension || ext == "json") {
        askToSaveThen([this, file] { openFile(file, true); });
        return;
    }
    run(importTask(file));
}

Task<void> MacFile::importTask(fs::path file) {
    std::weak_ptr<Life> life = life_;
    std::optional<std::string> svgText;
    if (lowerExtension(file) == "svg") {
        auto read = onWorker(workers_, [file]() -> std::optional<std::string> {
            try {
                return readFileLimited(file, kMaxProjectFileBytes);
            } catch (const Error&) {
                return std::nullopt;
            }
        });
        svgText = co_await read;
    }
    AppStore* s = life.expired() ? nullptr : store();
    if (s == nullptr) {
        co_return;
    }
    // The ids that exist now; what the import adds is what is new afterwards.
    auto before = std::make_shared<std::set<std::string>>();
    for (const SharedProject& p : s->projects()) {
        for (const DesignElement& e : p->elements) {
            before->insert(e.id);
        }
    }
    // A photo becomes an element of the active project, as one undo step; everything else
    // (and a photo when no project is active) comes in as a project of its own.
    auto intoActive = std::make_shared<bool>(false);
    AppStore::PhotoIntoActive addPhoto;
    if (ws_ != nullptr) {
        addPhoto = [this, life, intoActive](DesignElement photo) {
            if (!life.expired() && ws_ != nullptr) {
                *intoActive = true;
                ws_->addElement(true, std::move(photo));
            }
        };
    }
    ++running_;
    auto finished = [this, life, before, svgText, intoActive](bool imported) {
        if (life.expired()) {
            return;
        }
        --running_;
        if (!imported || ws_ == nullptr) {
            notify();
            return;
        }
        ws_->setSel({});
        if (!*intoActive) {
            ws_->clearHistory();  // the history was the other project's
        }
        ws_->fitToBed();
        std::set<std::string> added;
        if (const Project* p = ws_->project()) {
            for (const DesignElement& e : p->elements) {
                if (!before->count(e.id)) {
                    added.insert(e.id);
                }
            }
        }
        if (placeImported_) {
            placeImported_(svgText, added);
        }
        ws_->fitToBed();
        notify();
    };
    s->importPickedFile(file, false, std::move(finished), std::move(addPhoto));
}

void MacFile::openFile(const fs::path& file, bool link, std::function<void(bool)> done,
                       std::uintmax_t maxBytes) {
    run(openTask(file, link, std::move(done), maxBytes));
}

void MacFile::openKeptState(const fs::path& file, Action landed) {
    openFile(file, false, [this, life = std::weak_ptr<Life>(life_), landed](bool opened) {
        if (!life.expired()) {
            run(landKeptState(opened, landed));
        }
    });
}

Task<void> MacFile::landKeptState(bool opened, Action landed) {
    std::weak_ptr<Life> life = life_;
    AppStore* s = store();
    if (s == nullptr) {
        co_return;
    }
    // What came back is in the library only once it is stored; an opening that brought
    // nothing back has told why.
    if (opened) {
        auto save = s->persistUnsavedAndConfirm();
        const bool stored = co_await save;
        if (life.expired() || !stored) {
            co_return;
        }
    }
    if (landed) {
        landed();
    }
}

Task<void> MacFile::openTask(fs::path file, bool link, std::function<void(bool)> done,
                             std::uintmax_t maxBytes) {
    std::weak_ptr<Life> life = life_;
    if (store() != nullptr && isKeptByProgram(file, store()->keepFolders())) {
        // A second opening while one runs would read what the first has not yet taken out of
        // the file: it waits for the first and learns its outcome.
        std::error_code ec;
        std::string key = fs::weakly_canonical(fs::absolute(file, ec), ec).string();
        if (auto running = keptOpenings_.find(key); running != keptOpenings_.end()) {
            running->second.push_back(std::move(done));
            co_return;
        }
        keptOpenings_[key];
        // Ends the opening for those waiting, also when it ends by an exception.
        struct Running {
            MacFile& owner;
            std::weak_ptr<Life> life;
            std::string key;
            bool opened = false;
            ~Running() {
                if (life.expired()) {
                    return;
                }
                auto node = owner.keptOpenings_.extract(key);
                if (node.empty()) {
                    return;
                }
                for (const std::function<void(bool)>& waiting : node.mapped()) {
                    if (waiting) {
                        waiting(opened);
                    }
                }
            }
        };
        Running running{*this, life, std::move(key)};
        running.opened = co_await openKeptFile(file);
        if (!life.expired() && done) {
            done(running.opened);
        }
        co_return;
    }
    // A file of more projects than fit is refused whole: its pictures need not be written. A
    // project file may reload its linked project, which takes no room.
    struct Room {
        std::size_t projects = 0;
        // A whole library, a copy of a kept one perhaps, brings back only what the library does
        // not hold already, as a kept file's opening does.
        HeldVersions present;
    } room;
    room.projects = (store() != nullptr ? store()->roomForProjects() : 0) +
                    (lowerExtension(file) == PKProjectFile::kExtension ? 1 : 0);
    if (const AppStore* s = store()) {
        room.present = HeldVersions(s->projects(), s->state().keptBack);
    }
    std::optional<WorkNotice> notice;
    if (store() != nullptr) {
        notice.emplace(store()->readingNotice(file.filename().string()));
    }
    auto read =
        onWorker(workers_, [file, imports = imports_, maxBytes, room](const CancelToken& stop) {
            Opened opened;
            std::error_code ec;
            const fs::file_status status = fs::status(file, ec);
            if (ec.value() == ENOENT || status.type() == fs::file_type::not_found) {
                opened.outcome = Opened::Outcome::NotFound;
                return opened;
            }
            const std::uintmax_t size = fs::is_regular_file(status) ? fs::file_size(file, ec) : 0;
            if (size > maxBytes) {
                opened.message = tooLargeText(size, maxBytes);
                return opened;
            }
            std::string bytes;
            try {
                bytes = readFileLimited(file, maxBytes);
            } catch (const Error& error) {
                opened.message = error.description();
                return opened;
            }
            opened.bytes = bytes.size();
            stop.throwIfCancelled();  // MacFile has gone: nothing takes what is read
            // A backup of the whole state goes to the same question as the Home importer's: its
            // projects alone would leave its settings behind. Read and measured here, once.
            BackupContents backup = readBackup(bytes);
            if (backup.kind == BackupContents::Kind::ReplaceState) {
                opened.outcome = Opened::Outcome::Backup;
                opened.backup = std::move(backup);
                return opened;
            }
            stop.throwIfCancelled();
            // A library too large for the importer, or one whose state does not read, is no
            // project file: it opens only as far as it lists projects, and says what stays behind.
            bool wholeLibrary = !backup.leftOut.empty();
            if (backup.tooLarge || wholeLibrary) {
                std::optional<JsonValue> json = parseJsonText(bytes);
                wholeLibrary = json && holdsWholeLibrary(*json);
                if (wholeLibrary && json->contains("keptBack")) {
                    opened.records = decodeJson<std::vector<KeptBack>>((*json)["keptBack"])
                                         .value_or(std::vector<KeptBack>());
                }
            }
            const std::string name = file.filename().string();
            const auto held = [&](const Project& p) {
                std::optional<std::string> holder;
                if (wholeLibrary) {
                    holder =
                        room.present.holder(versionsOf(name, p.id, p.updatedAt, opened.records));
                }
                if (holder) {
                    opened.heldAlready.push_back(std::move(*holder));
                }
                return holder.has_value();
            };
            std::optional<PKProjectFile::Decoded> decoded =
                PKProjectFile::decode(bytes, imports, room.projects, held);
            if (!decoded) {
                if (wholeLibrary && backup.tooLarge) {
                    opened.message = libraryTooLargeText(bytes.size());
                    return opened;
                }
                opened.outcome = Opened::Outcome::NotProject;
                return opened;
            }
            opened.restLeftOut = wholeLibrary;
            opened.restTooLargeBytes = wholeLibrary && backup.tooLarge ? bytes.size() : 0;
            opened.outcome = Opened::Outcome::Read;
            opened.decoded = std::move(*decoded);
            for (const Project& p : opened.decoded.projects) {
                opened.measured.push_back(StateSizes::measure(p));
            }
            return opened;
        });
    Opened opened = co_await read;
    notice.reset();
    if (life.expired()) {
        co_return;
    }
    bool result = false;
    switch (opened.outcome) {
        case Opened::Outcome::NotFound:
            showProblem(readFailureTitle(), notFoundText());
            break;
        case Opened::Outcome::NotProject:
            showProblem(readFailureTitle(), notProjectText());
            break;
        case Opened::Outcome::Failed:
            showProblem(readFailureTitle(), opened.message);
            break;
        case Opened::Outcome::Backup:
            // The Home importer's way: the store asks, and keeps the library before it goes.
            if (AppStore* s = store()) {
                s->importReadBackup(file.filename().string(), std::move(opened.backup));
            }
            break;
        case Opened::Outcome::Read:
            result = co_await openDecoded(std::move(opened), file, link);
            break;
    }
    if (!life.expired() && done) {
        done(result);
    }
}

Task<bool> MacFile::openDecoded(Opened opened, fs::path file, bool link) {
    std::weak_ptr<Life> life = life_;
    AppStore* s = store();
    if (s == nullptr) {
        co_return false;
    }
    const bool isProjectFile = lowerExtension(file) == PKProjectFile::kExtension;
    const std::string path = canonicalText(file);
    std::set<std::string> categories;
    for (const ProjectCategory& c : s->state().categories) {
        categories.insert(c.id);
    }

    // The library project linked to this file, and whether it has unsaved changes.
    std::optional<std::string> linkedId;
    bool linkedDirty = false;
    if (isProjectFile) {
        for (const auto& [id, linked] : links_) {
            if (linked == path && s->project(id) != nullptr) {
                linkedId = id;
                break;
            }
        }
    }
    if (SharedProject linked = linkedId ? sharedProject(*linkedId) : nullptr) {
        auto hash = onWorker(workers_, [linked] { return PKProjectFile::fingerprint(*linked); });
        const std::string now = co_await hash;
        if (life.expired() || (s = store()) == nullptr) {
            co_return false;
        }
        auto found = base_.find(*linkedId);
        linkedDirty = found != base_.end() && found->second != now;
    }

    std::vector<Project>& projects = opened.decoded.projects;
    // Counted before anything is placed: a file of more projects than fit opens nothing.
    const bool reloadsLinked = isProjectFile && linkedId.has_value();
    const std::size_t adding = projects.size() - (reloadsLinked ? 1 : 0);
    if (adding > s->roomForProjects() || !opened.decoded.restored) {
        showProblem(readFailureTitle(), tooManyProjectsText(std::max(adding, opened.decoded.listed),
                                                            s->roomForProjects()));
        co_return false;
    }
    if (adding > 0 && s->refuseWhenStateWouldPass(opened.bytes)) {
        showProblem(readFailureTitle(), s->flash().value_or(std::string()));
        co_return false;
    }
    std::string openId;
    std::vector<SharedProject> placed;
    bool refusedForSize = false;
    // What the library holds now, for a whole library: it may have taken some meanwhile.
    const HeldVersions present =
        opened.restLeftOut ? HeldVersions(s->projects(), s->state().keptBack) : HeldVersions();
    const std::string fileName = file.filename().string();
    std::vector<KeptBack> origins;
    {
        AppStore::Batch batch(*s);
        const bool measured = opened.measured.size() == projects.size();
        for (std::size_t i = 0; i < projects.size(); ++i) {
            Project& p = projects[i];
            // A whole library's projects are recorded as kept ones are, so that no kept file
            // nor copy brings back a second time what came in here.
            std::vector<KeptBack> versions;
            if (opened.restLeftOut) {
                versions = versionsOf(fileName, p.id, p.updatedAt, opened.records);
                if (std::optional<std::string> holder = present.holder(versions)) {
                    opened.heldAlready.push_back(std::move(*holder));
                    continue;
                }
            }
            const std::uint64_t tags = measured ? StateSizes::tagBytes(p) : 0;
            p.archived = false;
            if (!categories.count(p.categoryId)) {
                p.categoryId = kDefaultCategoryId;
            }
            if (i == 0 && isProjectFile) {
                p.name = file.stem().string();
                if (linkedId && s->project(*linkedId) != nullptr) {
                    if (linkedDirty) {
                        openId = *linkedId;  // the changes stay; the file is not used
                        continue;
                    }
                    p.id = *linkedId;
                } else if (s->project(p.id) != nullptr) {
                    p.id = makeId("proj");
                }
            } else if (s->project(p.id) != nullptr) {
                p.id = makeId("proj");
            }
            if (openId.empty()) {
                openId = p.id;
            }
            auto shared = std::make_shared<const Project>(std::move(p));
            placed.push_back(shared);
            if (measured) {
                // Measured on the worker as read; what changed here is its tags alone.
                s->noteProjectSizes({shared},
                                    {opened.measured[i] - tags + StateSizes::tagBytes(*shared)});
            }
            const bool placedOne = s->editProjects([&](ProjectList& list) {
                auto same = std::find_if(list.begin(), list.end(), [&](const SharedProject& q) {
                    return q->id == shared->id;
                });
                if (same != list.end()) {
                    *same = shared;
                } else {
                    list.insert(
                        list.begin() + static_cast<std::ptrdiff_t>(std::min(i, list.size())),
                        shared);
                }
            });
            if (!placedOne) {
                placed.pop_back();
                refusedForSize = true;
                break;
            }
            for (KeptBack& version : versions) {
                version.libraryId = shared->id;
                origins.push_back(std::move(version));
            }
        }
        if (!origins.empty()) {
            s->edit([&origins](AppState& state) {
                state.keptBack.insert(state.keptBack.end(), origins.begin(), origins.end());
            });
        }
    }
    if (openId.empty() && !opened.heldAlready.empty()) {
        openId = opened.heldAlready.front();  // all it holds is in the library already
    }
    if (refusedForSize) {
        showProblem(readFailureTitle(), s->flash().value_or(std::string()));
        if (placed.empty()) {
            co_return false;
        }
    }
    auto hash = onWorker(workers_, [placed](const CancelToken& stop) {
        std::vector<std::string> prints;
        for (const SharedProject& p : placed) {
            stop.throwIfCancelled();  // MacFile has gone: nothing takes the prints
            prints.push_back(PKProjectFile::fingerprint(*p));
        }
        return prints;
    });
    const std::vector<std::string> prints = co_await hash;
    if (life.expired() || (s = store()) == nullptr) {
        co_return false;
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
        base_[placed[i]->id] = prints[i];
    }
    if (link && isProjectFile) {
        links_[openId] = path;
        saveLinksAndBase();
        addRecent(path);
    } else {
        saveLinksAndBase();
    }
    if (ws_ != nullptr) {
        ws_->openProject(openId);
    }
    // Encoded and written on a worker: the whole library near the limit takes seconds.
    auto save = saveLibrary();
    (void)co_await save;
    if (life.expired()) {
        co_return true;
    }
    co_await refreshTask();
    if (life.expired() || (s = store()) == nullptr) {
        co_return true;
    }
    const Project* opened0 = s->project(openId);
    const std::string name = opened0 != nullptr ? documentName(*opened0) : std::string();
    const std::string flash = macText("已打开 " + name, "Opened " + name);
    s->setFlash(flash);
    std::string problem =
        leftOutPicturesText(opened.decoded.picturesTooLarge, opened.decoded.picturesUnreadable,
                            opened.decoded.picturesOutside);
    if (opened.restLeftOut) {
        problem.insert(0, (opened.restTooLargeBytes > 0 ? restTooLargeText(opened.restTooLargeBytes)
                                                        : restLeftOutText()) +
                              (problem.empty() ? "" : "\n"));
    }
    if (opened.decoded.newer) {
        problem.insert(0, macText("该文件由较新版本的 PELKOR 创建，部分内容可能无法显示。",
                                  "This file was made by a newer version of PELKOR. Some "
                                  "content may not show.") +
                              (problem.empty() ? "" : "\n"));
    }
    if (!problem.empty()) {
        showProblem(flash, problem);
    }
    co_return true;
}

Task<bool> MacFile::saveLibrary(std::shared_ptr<StateSnapshot> stored) {
    AppStore* s = store();
    if (s == nullptr) {
        co_return false;
    }
    const WorkNotice notice = s->workNotice(WorkNotice::Step::Saving);
    auto save = s->persistAndConfirm(std::move(stored));
    co_return co_await save;
}

void MacFile::openRecent(const Recent& entry) {
    std::error_code ec;
    if (!fs::exists(entry.path, ec)) {
        removeRecent(entry.path);
        showProblem(readFailureTitle(), notFoundText());
        return;
    }
    askToSaveThen([this, entry] {
        openFile(entry.path, true, [this, path = entry.path](bool opened) {
            if (!opened && problem_ && problem_->message == notFoundText()) {
                removeRecent(path);
            }
        });
    });
}

// ---- Save

void MacFile::save(Action after) {
    run(saveTask(std::move(after)));
}

Task<void> MacFile::saveTask(Action after) {
    std::weak_ptr<Life> life = life_;
    SharedProject project = activeShared();
    if (store() == nullptr || !project) {
        co_return;
    }
    std::optional<fs::path> file = linkedPath(project->id);
    if (!file) {
        co_await saveAsTask(std::move(after));
        co_return;
    }
    auto write = onWorker(workers_, [project, file = *file, imports = imports_] {
        return encodeAndWrite(*project, file, imports);
    });
    const Encoded done = co_await write;
    AppStore* s = life.expired() ? nullptr : store();
    if (s == nullptr) {
        co_return;
    }
    if (!done.bytes) {
        // No second, non-atomic try: the file on disk stays whole.
        showProblem(writeFailureTitle(), done.error);
        co_return;
    }
    base_[project->id] = done.fingerprint;
    saveLinksAndBase();
    addRecent(*file);
    auto save = saveLibrary();
    (void)co_await save;
    if (life.expired()) {
        co_return;
    }
    co_await refreshTask();
    if (life.expired() || (s = store()) == nullptr) {
        co_return;
    }
    const std::string name = documentName(*project);
    const std::string flash = macText("已保存 " + name, "Saved " + name);
    s->setFlash(flash);
    if (after) {
        after();
    }
}

void MacFile::saveAs(Action after) {
    run(saveAsTask(std::move(after)));
}

Task<void> MacFile::saveAsTask(Action after) {
    std::weak_ptr<Life> life = life_;
    SharedProject project = activeShared();
    if (store() == nullptr || !project) {
        co_return;
    }
    auto encode = onWorker(
        workers_, [project, imports = imports_] { return encodeProject(*project, imports); });
    const Encoded done = co_await encode;
    if (life.expired()) {
        co_return;
    }
    if (!done.bytes) {
        showProblem(writeFailureTitle(), done.error);
        co_return;
    }
    saveDoc_ = PKProjectDoc{*done.bytes};
    saveName_ = documentName(*project) + "." + std::string(PKProjectFile::kExtension);
    savingId_ = project->id;
    afterSave_ = std::move(after);
    showSave_ = !testMode_;
    notify();
}

void MacFile::exportTo(const fs::path& file) {
    if (!savingId_) {
        return;  // nothing was prepared for the save dialog
    }
    run(exportTask(file, saveDoc_));
}

Task<void> MacFile::exportTask(fs::path file, PKProjectDoc doc) {
    std::weak_ptr<Life> life = life_;
    auto write = onWorker(workers_, [file, doc] { return writeOrError(file, doc.data); });
    const std::optional<std::string> error = co_await write;
    if (life.expired()) {
        co_return;
    }
    handleExportResult(error ? ExportResult{std::nullopt, error}
                             : ExportResult{file, std::nullopt});
}

void MacFile::handleExportResult(const ExportResult& result) {
    Action after = std::move(afterSave_);
    afterSave_ = nullptr;
    if (showSave_) {
        showSave_ = false;
        notify();
    }
    if (!savingId_) {
        return;
    }
    std::string id = std::move(*savingId_);
    savingId_.reset();
    if (!result.file) {
        if (result.error) {
            showProblem(writeFailureTitle(), *result.error);
        }
        return;  // the user's cancel is silent; the action is dropped either way
    }
    run(finishExport(*result.file, std::move(id), std::move(after)));
}

Task<void> MacFile::finishExport(fs::path file, std::string id, Action after) {
    std::weak_ptr<Life> life = life_;
    links_[id] = canonicalText(file);
    saveLinksAndBase();
    AppStore* s = store();
    if (s != nullptr && s->project(id) != nullptr) {
        // The project takes the file's name, and the file is written once more to hold it.
        const std::string name = file.stem().string();
        const bool rename = s->project(id)->name != name;
        if (rename) {
            s->editProject(id, [&](Project& p) { p.name = name; });
        }
        SharedProject project = sharedProject(id);
        auto write = onWorker(workers_, [project, file, rename, imports = imports_] {
            Encoded encoded;
            if (rename) {
                encoded = encodeAndWrite(*project, file, imports);
            } else {
                encoded.bytes.emplace();
            }
            encoded.fingerprint = PKProjectFile::fingerprint(*project);
            return encoded;
        });
        const Encoded done = co_await write;
        if (life.expired()) {
            co_return;
        }
        if (!done.bytes) {
            showProblem(writeFailureTitle(), done.error);
        }
        base_[id] = done.fingerprint;
        saveLinksAndBase();
        if ((s = store()) != nullptr) {
            auto save = saveLibrary();
            (void)co_await save;
            if (life.expired()) {
                co_return;
            }
        }
        co_await refreshTask();
        if (life.expired()) {
            co_return;
        }
        if ((s = store()) != nullptr) {
            const std::string flash = macText("已保存 " + name, "Saved " + name);
            s->setFlash(flash);
        }
    }
    addRecent(file);
    if (after) {
        after();
    }
}

// ---- Quit and the library copy

void MacFile::quitApp() {
    askToSaveThen([this] { stopJobThenTerminate(); });
}

void MacFile::stopJobThenTerminate() {
    AppStore* s = store();
    if (s == nullptr || !jobIsBusy(*s)) {
        terminate();
        return;
    }
    jobQuitAsked_ = true;
    jobQuitShown_ = !testMode_;
    notify();
}

void MacFile::answerJobQuit(bool stopAndQuit) {
    if (!jobQuitAsked_) {
        return;
    }
    jobQuitAsked_ = false;
    jobQuitShown_ = false;
    notify();
    if (!stopAndQuit) {
        return;
    }
    AppStore* s = store();
    if (s == nullptr) {
        terminate();
        return;
    }
    // The program ends only once the machine was told to stop and the checkpoint is saved;
    // the windows go now, before that save.
    windowsAway(true);
    std::weak_ptr<Life> life = life_;
    s->jobs().stopKeepingCheckpoint([this, life] {
        if (!life.expired()) {
            terminate();
        }
    });
}

std::string MacFile::jobQuitMessage() {
    return macText("作业正在运行。要停止作业并退出吗？",
                   "A job is running. Stop the job and quit?");
}

std::string MacFile::jobQuitDetail() {
    return macText("激光将关闭。再次启动 PELKOR Studio 后，可以从停止处继续该作业。",
                   "The laser is switched off. You can resume the job where it stopped when "
                   "you start PELKOR Studio again.") +
           "\n" + resumePlaceText(macLanguageSetting());
}

std::string MacFile::jobQuitButton() {
    return macText("停止作业并退出", "Stop Job and Quit");
}

bool MacFile::quitWouldAsk() const {
    AppStore* s = store();
    return s != nullptr && ((dirty_ && activeShared()) || jobIsBusy(*s));
}

void MacFile::terminate() {
    run(terminateTask());
}

Task<void> MacFile::terminateTask() {
    std::weak_ptr<Life> life = life_;
    if (AppStore* s = store()) {
        // The windows go before the last save, which runs on a worker while the event loop
        // goes on; the program ends once it is on disk.
        windowsAway(true);
        auto save = s->persistUnsavedAndConfirm();
        const bool stored = co_await save;
        if (life.expired()) {
            co_return;
        }
        if (!stored && !endWithoutAsking_ && (s = store()) != nullptr) {
            // What could not be saved is never dropped without a question.
            windowsAway(false);
            stateQuitFile_ = s->unsavedStateFile();
            stateQuitAsked_ = true;
            stateQuitShown_ = !testMode_;
            notify();
            co_return;
        }
    }
    if (quit_) {
        quit_();
    }
}

void MacFile::windowsAway(bool away) {
    ending_ = away;  // only an end takes the windows away
    if (const Action& action = away ? hideWindows_ : showWindows_) {
        action();
    }
}

void MacFile::saveProjectCopyAs(const std::string& name) {
    AppStore* s = store();
    SharedProject active = activeShared();
    if (s == nullptr || !active) {
        return;
    }
    const auto first = name.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return;
    }
    const std::string trimmed = name.substr(first, name.find_last_not_of(" \t") - first + 1);
    SharedProject made = s->createProject(trimmed);
    if (!made) {
        return;  // the library is full: the store said so
    }
    Project copy = *active;
    copy.id = made->id;
    copy.name = trimmed;
    copy.createdAt = nowMs();
    copy.updatedAt = copy.createdAt;
    if (!s->editProject(made->id, [&](Project& p) { p = copy; })) {
        s->takeBackProject(made->id);  // the copy would pass the state's limit: the store said so
        return;
    }
    if (ws_ != nullptr) {
        ws_->openProject(made->id);
    }
    s->persistInBackground();
    const std::string flash =
        macTextWithStoreLanguage("已另存为 " + trimmed, "Saved as " + trimmed);
    s->setFlash(flash);
}

}  // namespace pelkor
