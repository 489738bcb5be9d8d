// mac_file.cpp - The document controller's state: settings, recent files, dirty test, title.
#include "desktop/model/files/mac_file.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <utility>

#include "app/store/app_store.h"
#include "desktop/model/workspace/mac_ws.h"
#include "i18n/mac_i18n.h"
#include "model/text/json_record.h"
#include "platform/awaitables.h"
#include "platform/error.h"
#include "platform/ids.h"
#include "platform/key_value_store.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace pelkor {

namespace {

// Keeps the state behind the document window and tells listeners when it changes. The constructor
// loads links, base fingerprints, the last folder and the recent list from the settings, and later
// changes to them are written back. Store changes restart a short timer, whose end starts a task
// that hashes the active project on a worker and compares the result with its base fingerprint to
// set the dirty flag and title. Tasks and timers hold a weak pointer to the controller's life
// token and test it before they touch members again.
constexpr std::string_view kRecentKey = "macFile.recent";
constexpr std::string_view kLinksKey = "macFile.links";
constexpr std::string_view kBaseKey = "macFile.base";
constexpr std::string_view kLastFolderKey = "macFile.lastFolder";

// A stored JSON object of texts, or empty for anything else.
std::map<std::string, std::string> readTextTable(const KeyValueStore& settings,
                                                 std::string_view key) {
    std::map<std::string, std::string> table;
    std::optional<std::string> text = settings.getString(key);
    std::optional<JsonValue> json = text ? parseJsonText(*text) : std::nullopt;
    if (!json || !json->is_object()) {
        return table;
    }
    for (const auto& [id, value] : json->items()) {
        if (!value.is_string()) {
            // One value that is not a text discards the entries already read too, so a damaged
            // table never loads in part.
            return {};
        }
        table.emplace(id, value.get<std::string>());
    }
    return table;
}

void storeJson(KeyValueStore& settings, std::string_view key, const JsonValue& json) {
    // File paths may hold bytes that are not UTF-8; the replace handler writes a substitute
    // character for them where the default would throw.
    settings.setString(key, json.dump(-1, ' ', false, JsonValue::error_handler_t::replace));
}

void writeTextTable(KeyValueStore& settings, std::string_view key,
                    const std::map<std::string, std::string>& table) {
    JsonValue json = JsonValue::object();
    for (const auto& [id, value] : table) {
        json[id] = value;
    }
    storeJson(settings, key, json);
}

}  // namespace

// Holds no data: only its lifetime counts. The controller owns the one strong pointer, so an
// expired weak pointer means the controller is going or gone.
struct MacFile::Life {};

std::map<std::string, std::string> MacFile::storedLinks(const KeyValueStore& settings) {
    return readTextTable(settings, kLinksKey);
}

MacFile::MacFile(Executor& main, KeyValueStore& settings, fs::path imports)
    : main_(main),
      settings_(settings),
      imports_(std::move(imports)),
      life_(std::make_shared<Life>()) {
    loadSettings();
}

MacFile::~MacFile() {
    // Has to come first, so that whatever runs during the rest of the teardown already finds the
    // token expired.
    life_.reset();  // tasks still under way end at their next step
    watchTimer_.cancel();
    pendingTimer_.cancel();
    workers_.close();
}

template <class T>
void MacFile::publish(T& field, T value) {
    // Setting the same value again emits nothing, so a listener that writes back what it was just
    // told starts no loop.
    if (field != value) {
        field = std::move(value);
        notify();
    }
}

namespace {

// A task that starts only while the controller still lives: spawned work runs later, from the
// executor's queue.
template <class Life>
Task<void> whileLiving(std::weak_ptr<Life> life, Task<void> task) {
    if (!life.expired()) {
        co_await std::move(task);
    }
}

}  // namespace

void MacFile::run(Task<void> task) {
    // Counted before the spawn, so busy() is true from this call on, even while the task still
    // waits in the queue.
    ++running_;
    auto handle = spawn(main_, whileLiving(std::weak_ptr<Life>(life_), std::move(task)));
    handle.onDone([this, life = std::weak_ptr<Life>(life_)] {
        // The completion can come after the controller is gone; the count is a member and must not
        // be touched then.
        if (!life.expired()) {
            --running_;
        }
    });
}

// Each setting falls back on its own: an unreadable link table leaves the recent list intact, and
// the other way round.
void MacFile::loadSettings() {
    links_ = readTextTable(settings_, kLinksKey);
    base_ = readTextTable(settings_, kBaseKey);
    lastFolder_ = settings_.getString(kLastFolderKey).value_or("");
    std::optional<std::string> text = settings_.getString(kRecentKey);
    std::optional<JsonValue> json = text ? parseJsonText(*text) : std::nullopt;
    if (!json || !json->is_array()) {
        return;
    }
    std::vector<Recent> list;
    for (const JsonValue& item : *json) {
        // Only objects are searched by key; other items get the end iterator, and the test below
        // rejects them before either iterator is read.
        auto name = item.is_object() ? item.find("name") : item.end();
        auto path = item.is_object() ? item.find("path") : item.end();
        if (!item.is_object() || name == item.end() || path == item.end() || !name->is_string() ||
            !path->is_string()) {
            return;  // the whole list is unreadable
        }
        list.push_back({name->get<std::string>(), path->get<std::string>()});
    }
    setRecent(std::move(list));
}

// ---- Published fields

void MacFile::setShowOpen(bool shown) {
    publish(showOpen_, shown);
}

void MacFile::setShowSave(bool shown) {
    publish(showSave_, shown);
}

// Only hides the alert; the problem itself stays readable through problem() until it is cleared or
// replaced.
void MacFile::closeProblem() {
    publish(problemShown_, false);
}

void MacFile::clearProblem() {
    problem_.reset();
    problemShown_ = false;
    notify();
}

// Notifies without comparing, since a question carries a std::function and two of those cannot be
// compared.
void MacFile::setAsk(std::optional<Ask> ask) {
    ask_ = std::move(ask);
    notify();
}

void MacFile::showProblem(std::string title, std::string message) {
    showAlert(Problem{makeUuid(), std::move(title), std::move(message)});
}

void MacFile::showGoodNews(std::string title, std::string message) {
    showAlert(Problem{makeUuid(), std::move(title), std::move(message), true});
}

void MacFile::showAlert(Problem problem) {
    if (testMode_) {
        std::printf("ALERT %s: %s\n", problem.title.c_str(), problem.message.c_str());
        // Flushed at once, so that a program reading the output through a pipe sees the alert
        // without waiting for the buffer to fill.
        std::fflush(stdout);
        problem_ = std::move(problem);
        notify();
        return;
    }
    problem_ = std::move(problem);
    problemShown_ = true;
    notify();
}

// ---- Recent files

void MacFile::setRecent(std::vector<Recent> list) {
    recent_ = std::move(list);
    JsonValue json = JsonValue::array();
    for (const Recent& entry : recent_) {
        json.push_back({{"name", entry.name}, {"path", entry.path}});
    }
    storeJson(settings_, kRecentKey, json);
    notify();
}

void MacFile::addRecent(const fs::path& file) {
    std::error_code ec;
    // Resolves links and dots so that one file reached by two spellings gives one entry; the weak
    // form also accepts a path whose last parts do not exist.
    const fs::path path = fs::weakly_canonical(file, ec);
    if (ec || !path.is_absolute() || !path.has_filename()) {
        return;
    }
    noteFolderUsed(path);
    std::vector<Recent> list = recent_;
    // Removing the old entry before inserting moves a reopened file to the front instead of
    // listing it twice.
    std::erase_if(list, [&](const Recent& r) { return r.path == path.string(); });
    list.insert(list.begin(), Recent{path.filename().string(), path.string()});
    // With 10 entries, a new file makes 11 and the last one, the least recently added, is dropped;
    // a file already listed leaves the count at 10.
    if (list.size() > kRecentLimit) {
        list.resize(kRecentLimit);
    }
    setRecent(std::move(list));
}

void MacFile::removeRecent(const std::string& path) {
    std::vector<Recent> list = recent_;
    std::erase_if(list, [&](const Recent& r) { return r.path == path; });
    setRecent(std::move(list));
}

void MacFile::clearRecent() {
    setRecent({});
}

// ---- Links and fingerprints

AppStore* MacFile::store() const {
    return ws_ != nullptr ? ws_->store() : nullptr;
}

// The store names the active project by plain pointer; this finds the shared pointer to the same
// object, which a worker can hold to keep the project alive while the store moves on.
SharedProject MacFile::activeShared() const {
    AppStore* s = store();
    const Project* active = s != nullptr ? s->activeProject() : nullptr;
    if (active == nullptr) {
        return nullptr;
    }
    for (const SharedProject& p : s->projects()) {
        if (p.get() == active) {
            return p;
        }
    }
    return nullptr;
}

SharedProject MacFile::sharedProject(const std::string& id) const {
    if (AppStore* s = store()) {
        for (const SharedProject& p : s->projects()) {
            if (p->id == id) {
                return p;
            }
        }
    }
    return nullptr;
}

std::optional<fs::path> MacFile::linkedPath(const std::string& projectId) const {
    auto found = links_.find(projectId);
    if (found == links_.end()) {
        return std::nullopt;
    }
    return fs::path(found->second);
}

fs::path MacFile::saveFolder() const {
    return folderFor(savingId_);
}

fs::path MacFile::dialogFolder() const {
    const AppStore* s = store();
    const Project* active = s != nullptr ? s->activeProject() : nullptr;
    return folderFor(active != nullptr ? std::optional<std::string>(active->id) : std::nullopt);
}

// A remembered folder counts only while it still exists, so a deleted or unmounted one falls
// through to the next choice. The error-code overloads keep a failed check from throwing.
fs::path MacFile::folderFor(const std::optional<std::string>& projectId) const {
    std::error_code ec;
    if (projectId) {
        if (std::optional<fs::path> linked = linkedPath(*projectId);
            linked && fs::is_directory(linked->parent_path(), ec)) {
            return linked->parent_path();
        }
    }
    if (!lastFolder_.empty() && lastFolder_.is_absolute() && fs::is_directory(lastFolder_, ec)) {
        return lastFolder_;
    }
    try {
        return documentsDir();
    } catch (const std::exception&) {
        return {};  // no Documents folder: the dialog's own choice
    }
}

void MacFile::noteFolderUsed(const fs::path& file) {
    const fs::path folder = file.parent_path();
    if (folder.empty() || !folder.is_absolute() || folder == lastFolder_) {
        return;
    }
    lastFolder_ = folder;
    settings_.setString(kLastFolderKey, lastFolder_.string());
}

void MacFile::saveLinksAndBase() {
    if (AppStore* s = store()) {
        // True for an id the store has no project for, so the two erasures drop the entries of
        // deleted projects. Without a store nothing can be judged, and both tables are written
        // whole.
        auto known = [s](const auto& entry) { return s->project(entry.first) == nullptr; };
        std::erase_if(links_, known);
        std::erase_if(base_, known);
    }
    writeTextTable(settings_, kLinksKey, links_);
    writeTextTable(settings_, kBaseKey, base_);
}

// Hashes on the calling thread, unlike refreshTask. The first call for a project without a base
// stores its current print and returns false, so only later changes count as unsaved.
bool MacFile::isDirty(const Project& project) {
    const std::string now = PKProjectFile::fingerprint(project);
    auto found = base_.find(project.id);
    if (found != base_.end()) {
        return found->second != now;
    }
    base_[project.id] = now;
    saveLinksAndBase();
    return false;
}

// A linked file wins over the project's own name: a link to "/a/box.pelkor" gives "box".
std::string MacFile::documentName(const Project& project) const {
    if (std::optional<fs::path> linked = linkedPath(project.id)) {
        return linked->stem().string();
    }
    if (!project.name.empty()) {
        return project.name;
    }
    return macText("未命名", "Untitled");
}

std::string MacFile::editedTitle(const Project& project, bool dirty) const {
    std::string text = documentName(project);
    if (dirty) {
        text += " — " + macText("已编辑", "Edited");
    }
    return text;
}

void MacFile::refreshDirty() {
    run(refreshTask());
}

Task<void> MacFile::refreshTask() {
    // Taken before the first wait, because after it the members may no longer exist and only this
    // local copy can tell.
    std::weak_ptr<Life> life = life_;
    for (;;) {
        SharedProject project = activeShared();
        if (!project) {
            publish(dirty_, false);
            co_return;
        }
        // A project never changes in place: the one hashed last has the same print.
        std::string now;
        // The cache holds the project weakly, so it keeps no old version in memory; an expired
        // pointer locks to null and never equals the project here.
        if (printed_.lock() == project) {
            now = print_;
        } else {
            auto hash =
                onWorker(workers_, [project] { return PKProjectFile::fingerprint(*project); });
            now = co_await hash;
            if (life.expired()) {
                co_return;
            }
            if (activeShared() != project) {
                continue;  // changed while it was hashed: what counts is the project as it is now
            }
            printed_ = project;
            print_ = now;
        }
        bool d = false;
        // Looked up after the hash, so a base that changed during the wait is the one compared.
        if (auto found = base_.find(project->id); found != base_.end()) {
            d = found->second != now;
        } else {
            base_[project->id] = now;
            saveLinksAndBase();
        }
        std::string title = editedTitle(*project, d);
        // Flag and title are compared and set together, so listeners get one signal and never see
        // a new flag beside an old title.
        if (d == dirty_ && title == title_) {
            co_return;
        }
        dirty_ = d;
        title_ = std::move(title);
        notify();
        co_return;
    }
}

void MacFile::watchStore(AppStore& store) {
    if (watched_ != nullptr) {
        return;
    }
    watched_ = &store;
    // The active project and its content; a status report changes neither.
    watch_ = store.changed().connect([this](StoreChange change) {
        if (!touches(change, StoreChange::Projects | StoreChange::OtherState)) {
            return;
        }
        // Each change restarts the delay: changes at 0, 100 and 200 ms lead to one refresh, at
        // about 450 ms, instead of a hash for every step of a drag.
        watchTimer_.cancel();
        watchTimer_ = main_.after(kWatchDelay, [this, life = std::weak_ptr<Life>(life_)] {
            if (!life.expired()) {
                refreshDirty();
            }
        });
    });
    // The signal reports only later changes, so the state at the time of connecting needs its own
    // refresh.
    refreshDirty();
}

}  // namespace pelkor
