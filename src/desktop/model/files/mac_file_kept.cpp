// mac_file_kept.cpp - Opening a file the program kept aside: what fits comes back, the rest
// stays kept.
#include <algorithm>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/files/kept_file.h"
#include "app/files/kept_versions.h"
#include "app/store/app_store.h"
#include "app/store/kept_settings.h"
#include "app/store/name_text.h"
#include "app/store/state_size.h"
#include "app/store/state_snapshot.h"
#include "app/store/stored_state.h"
#include "desktop/model/files/mac_file.h"
#include "desktop/model/files/mac_file_texts.h"
#include "desktop/model/workspace/mac_ws.h"
#include "platform/awaitables.h"
#include "platform/ids.h"
#include "platform/release_on_worker.h"

namespace fs = std::filesystem;

namespace pelkor {

namespace {

// What a save adds besides the projects' own text (separators, a longer console): the state
// brought back stays clear of the limit start-up reads.
constexpr std::uint64_t kKeptStateMargin = std::uint64_t{1} << 20;

// The versions `store` holds: its projects, and what came back as one of them.
HeldVersions heldBy(const AppStore& store) {
    return HeldVersions(store.projects(), store.state().keptBack);
}

KeptFileRoom roomOf(AppStore& store, bool withPresent = false) {
    KeptFileRoom room;
    room.projects = store.roomForProjects();
    const std::uint64_t free = store.stateRoomBytes();
    room.bytes = free > kKeptStateMargin ? free - kKeptStateMargin : 0;
    if (withPresent) {
        room.present = heldBy(store);
    }
    return room;
}

// Records that count for nothing go (see settleKeptRecords).
void settleRecords(AppStore& store) {
    std::vector<KeptBack> records = store.state().keptBack;
    if (!settleKeptRecords(records, store.projects())) {
        return;
    }
    store.edit([&records](AppState& state) { state.keptBack = std::move(records); });
    store.persist(false);
}

// Every project about to leave the file must surely be in the library as the opening's save
// stored it and as it is now (one may have been deleted meanwhile, or be only likely held): one
// that is not stays in the file with the rest. How many stay so.
std::size_t keepWhatIsNotBack(KeptFileTake& take, const std::string& keptName,
                              const HeldVersions& stored, const HeldVersions& now) {
    std::unordered_set<const char*> kept;
    for (std::string_view text : take.rest) {
        kept.insert(text.data());
    }
    std::size_t stay = 0;
    for (const KeptFileTake::Listed& p : take.listed) {
        if (kept.contains(p.text.data())) {
            continue;
        }
        const std::vector<KeptBack> versions =
            versionsOf(keptName, p.id, p.updatedAt, take.records);
        if (!stored.holdsSurely(versions) || !now.holdsSurely(versions)) {
            take.rest.push_back(p.text);
            kept.insert(p.text.data());
            ++stay;
        }
    }
    return stay;
}

// The category a project coming back goes into: its own when the library has it, else the
// library's of the same name, else the file's own, which comes back with it (into `added`);
// the default when the file has no category of that id.
std::string categoryBack(const std::string& id, const std::vector<ProjectCategory>& library,
                         const std::vector<ProjectCategory>& kept,
                         std::vector<ProjectCategory>& added) {
    const auto hasId = [&id](const ProjectCategory& c) { return c.id == id; };
    if (std::any_of(library.begin(), library.end(), hasId) ||
        std::any_of(added.begin(), added.end(), hasId)) {
        return id;
    }
    const auto own = std::find_if(kept.begin(), kept.end(), hasId);
    if (own == kept.end()) {
        return kDefaultCategoryId;
    }
    std::int64_t highest = 0;
    const std::vector<ProjectCategory>& grown = added;
    for (const std::vector<ProjectCategory>* list : {&library, &grown}) {
        for (const ProjectCategory& c : *list) {
            if (sameTextIgnoringCase(c.name, own->name)) {
                return c.id;
            }
            highest = std::max(highest, c.sortOrder);
        }
    }
    ProjectCategory back = *own;
    back.isDefault = false;
    back.sortOrder = highest + 1;
    added.push_back(std::move(back));
    return id;
}

// A whole state opened: whether it was written again without what came back, and whether it
// still imports as a backup.
struct WholeKept {
    std::optional<std::string> error;  // why it could not be written again
    bool importsAsBackup = false;
};

// The opening's one share of a kept file's reading, let go on a worker: unmapping a file of
// hundreds of megabytes and freeing what was read of it would hold the window.
class HeldTake {
  public:
    explicit HeldTake(KeptFileTake take) : take_(std::make_shared<KeptFileTake>(std::move(take))) {}
    ~HeldTake() { releaseOnWorker(std::move(take_)); }
    HeldTake(const HeldTake&) = delete;
    HeldTake& operator=(const HeldTake&) = delete;
    // A share for a worker, which lets it go when done.
    std::shared_ptr<const KeptFileTake> share() const { return take_; }
    // For the main thread while no worker reads it.
    KeptFileTake& get() const { return *take_; }

  private:
    std::shared_ptr<KeptFileTake> take_;
};

// Whether the library still takes what was read for it (it may have changed meanwhile).
bool stillFits(AppStore& store, const KeptFileTake& take) {
    const KeptFileRoom now = roomOf(store);
    return take.back.size() <= now.projects && take.backBytes <= now.bytes;
}

}  // namespace

Task<bool> MacFile::openKeptFile(fs::path file) {
    std::weak_ptr<Life> life = life_;
    const std::string keptName = file.filename().string();
    if (AppStore* s = store()) {
        settleRecords(*s);
    }
    KeptFileTake take;
    // The library changes only through the user while the file is read: a second reading
    // follows a change, a third is not needed.
    for (int attempt = 0; attempt < 3; ++attempt) {
        AppStore* s = store();
        if (s == nullptr) {
            co_return false;
        }
        const WorkNotice notice = s->readingNotice(keptName);
        auto read = onWorker(workers_, [file, imports = imports_, room = roomOf(*s, true),
                                        progress = notice.progress()](const CancelToken& stop) {
            return takeFromKeptFile(file, imports, room, stop, progress);
        });
        take = co_await read;
        if (life.expired() || (s = store()) == nullptr) {
            co_return false;
        }
        if (take.outcome != KeptFileTake::Outcome::Read || stillFits(*s, take)) {
            break;
        }
    }
    AppStore* s = store();
    if (take.outcome != KeptFileTake::Outcome::Read && take.source) {
        releaseOnWorker(std::exchange(take.source, nullptr));
    }
    switch (take.outcome) {
        case KeptFileTake::Outcome::NotFound:
            showProblem(readFailureTitle(), notFoundText());
            co_return false;
        case KeptFileTake::Outcome::NotProjects:
            showProblem(readFailureTitle(), notProjectText());
            co_return false;
        case KeptFileTake::Outcome::Failed:
            showProblem(readFailureTitle(), take.error);
            co_return false;
        case KeptFileTake::Outcome::Read:
            break;
    }
    // The settings the store refused when the state was kept come back as they were then, at
    // the file's first opening.
    std::error_code canonical;
    const fs::path identity = fs::weakly_canonical(file, canonical);
    const bool settingsCameBack =
        !take.settings.empty() &&
        bringBackSettingsOnce(s->keyValueStore(), (canonical ? file : identity).string(),
                              take.settings);
    if (settingsCameBack && settingsBack_) {
        settingsBack_();
    }
    // What was read for the library but does not come back stays kept with the rest, in the
    // file's own text.
    auto keepBack = [&take] {
        take.rest.insert(take.rest.begin(), take.backTexts.begin(), take.backTexts.end());
        take.back.clear();
        take.backTexts.clear();
        take.backMeasured.clear();
    };
    if (!stillFits(*s, take)) {
        keepBack();  // the library kept changing
    }

    std::unordered_set<std::string> ids;
    for (const SharedProject& p : s->projects()) {
        ids.insert(p->id);
    }
    const HeldVersions present = heldBy(*s);
    ProjectList placed;
    std::vector<std::uint64_t> placedBytes;
    // Where each came from, saved with the library that takes them: the file is known to hold
    // them still until it is written again without them.
    std::vector<KeptBack> origins;
    std::vector<ProjectCategory> addedCategories;
    const bool measured = take.backMeasured.size() == take.back.size();
    for (std::size_t i = 0; i < take.back.size(); ++i) {
        Project& p = take.back[i];
        // The versions it is, each recorded as what it became.
        std::vector<KeptBack> versions = versionsOf(keptName, p.id, p.updatedAt, take.records);
        if (present.holds(versions)) {
            ++take.alreadyBack;  // the library took it from the file meanwhile
            continue;
        }
        const std::uint64_t tags = measured ? StateSizes::tagBytes(p) : 0;
        p.categoryId =
            categoryBack(p.categoryId, s->state().categories, take.categories, addedCategories);
        if (!ids.insert(p.id).second) {
            p.id = makeId("proj");
            ids.insert(p.id);
        }
        for (KeptBack& version : versions) {
            version.libraryId = p.id;
            origins.push_back(std::move(version));
        }
        placed.push_back(std::make_shared<const Project>(std::move(p)));
        if (measured) {
            // The worker measured it as read; a new id or category changes only its tags.
            placedBytes.push_back(take.backMeasured[i] - tags +
                                  StateSizes::tagBytes(*placed.back()));
        }
    }
    std::string refusal;
    if (!placed.empty()) {
        bool accepted = false;
        {
            AppStore::Batch batch(*s);
            s->noteProjectSizes(placed, placedBytes);
            accepted = s->editProjects([&](ProjectList& list) {
                list.insert(list.begin(), placed.begin(), placed.end());
            });
            if (accepted) {
                s->edit([&](AppState& state) {
                    state.categories.insert(state.categories.end(), addedCategories.begin(),
                                            addedCategories.end());
                    state.keptBack.insert(state.keptBack.end(), origins.begin(), origins.end());
                });
            }
        }
        if (accepted) {
            take.back.clear();
            take.backTexts.clear();
            take.backMeasured.clear();
            if (ws_ != nullptr) {
                ws_->openProject(placed.front()->id);
            }
        } else {
            // The saved state would pass its limit: the store told why, and they stay kept.
            refusal = s->flash().value_or(std::string());
            placed.clear();
            keepBack();
        }
    }

    // A file of projects alone keeps the rest in a kept file of its own, so that it opens the
    // same way once there is room; when nothing came back, the file itself still keeps them. A
    // whole state keeps them itself, beside the rest of its library.
    const bool whole = take.holdsMore;
    std::string pictures = placed.empty()
                               ? std::string()
                               : leftOutPicturesText(take.picturesTooLarge, take.picturesUnreadable,
                                                     take.picturesOutside);
    std::string keptIn = file.string();
    const bool foundBack = !placed.empty() || take.alreadyBack > 0;
    bool keptElsewhere = take.rest.empty();
    const HeldTake held(std::move(take));
    if (!whole && !placed.empty() && !held.get().rest.empty()) {
        const WorkNotice notice = s->workNotice(WorkNotice::Step::Rewriting, keptName);
        auto keep = onWorker(workers_, [held = held.share(), dataDir = s->dataDir()] {
            return keepRestOf(*held, dataDir);
        });
        const std::optional<std::string> written = co_await keep;
        if (life.expired() || (s = store()) == nullptr) {
            co_return true;
        }
        if (written) {
            keptIn = *written;
            keptElsewhere = true;
        }
    }

    // Once the saved state holds what came back, the opened file no longer keeps it, so that
    // opening it again cannot bring back twice what was edited since: a file of projects alone
    // goes once the rest are kept elsewhere; a whole state is written again without them, all
    // else as it was. Encoded on a worker: a state near the limit would hold the window for
    // seconds.
    // Written with the save that holds what came back.
    const std::size_t keptNow = held.get().rest.size();
    s->appendConsole(
        "! " + std::to_string(placed.size()) +
        (placed.size() == 1 ? " project came back from " : " projects came back from ") +
        file.string() + "; " + std::to_string(keptNow) +
        (keptNow == 1 ? " is still kept" : " are still kept") +
        (keptNow == 0 ? "" : " in " + keptIn));
    auto stored = std::make_shared<StateSnapshot>();
    auto save = saveLibrary(stored);
    const bool saved = co_await save;
    if (life.expired() || (s = store()) == nullptr) {
        co_return !placed.empty();
    }
    const std::size_t listed = held.get().listed.size();
    std::size_t stay = 0;
    if (saved) {
        stay =
            keepWhatIsNotBack(held.get(), keptName,
                              HeldVersions(stored->projects, stored->state.keptBack), heldBy(*s));
        if (stay > 0) {
            s->noteInConsole("! " + std::to_string(stay) +
                             (stay == 1 ? " project stays" : " projects stay") + " in " +
                             file.string() + ": the library does not surely hold " +
                             (stay == 1 ? "it" : "them"));
        }
    }
    // Told once the work is done: what did not come back, and the advice for the file as it
    // is then.
    const std::size_t stillKept = keptNow;
    std::vector<std::string> told;
    if (!refusal.empty()) {
        told.push_back(refusal);
    }
    if (settingsCameBack) {
        told.push_back(keptSettingsBackText());
    }
    if (stillKept > 0) {
        told.push_back(keptFileRestText(keptIn));
    }
    if (!pictures.empty()) {
        told.push_back(std::move(pictures));
    }
    if (whole) {
        const bool rewrite = saved && held.get().rest.size() < listed;
        std::optional<WorkNotice> notice;
        if (rewrite) {
            notice.emplace(s->workNotice(WorkNotice::Step::Rewriting, keptName));
        }
        auto keep = onWorker(workers_, [held = held.share(), file, rewrite] {
            WholeKept kept;
            if (rewrite) {
                kept.error = keepOnlyRestIn(*held, file);
            }
            kept.importsAsBackup = importsAsWholeBackup(*held, rewrite && !kept.error);
            return kept;
        });
        const WholeKept kept = co_await keep;
        notice.reset();
        if (life.expired() || (s = store()) == nullptr) {
            co_return !placed.empty();
        }
        if (rewrite && kept.error) {
            s->noteInConsole("! " + file.string() +
                             " still holds the projects that came back: it could not be written "
                             "again (" +
                             *kept.error + ")");
            told.push_back(keptFileNotRewrittenText(*kept.error));
        } else if (rewrite) {
            s->noteInConsole("! " + file.string() +
                             " written again without the projects that came back; the rest of "
                             "its library stays in it");
        }
        told.push_back(wholeKeptText(file.string(), kept.importsAsBackup));
    } else if (saved && keptElsewhere && stay == 0) {
        const std::error_code ec = co_await removeOnWorker(workers_, file);
        if (life.expired() || (s = store()) == nullptr) {
            co_return !placed.empty();
        }
        if (ec) {
            s->noteInConsole("! " + file.string() + " could not be removed (" + ec.message() + ")");
        } else {
            s->noteInConsole("! " + file.string() + " removed: what it kept is in the library" +
                             (stillKept == 0 ? std::string() : " and in " + keptIn));
        }
    }
    tellKeptOutcome(*s, placed.size(), stillKept, foundBack, told);
    co_return !placed.empty();
}

void MacFile::tellKeptOutcome(AppStore& store, std::size_t back, std::size_t stillKept,
                              bool foundBack, const std::vector<std::string>& told) {
    const std::string title = keptFileBackText(back, stillKept);
    store.setFlash(title);
    if (told.empty()) {
        return;
    }
    std::string message;
    for (const std::string& part : told) {
        message += (message.empty() ? "" : "\n") + part;
    }
    // Projects back are good news; none back while some stay kept is a warning.
    if (foundBack) {
        showGoodNews(title, message);
    } else {
        showProblem(title, message);
    }
}

}  // namespace pelkor
