// app_store_projects.cpp - What users do to whole projects: create, rename, archive, delete.
#include <algorithm>

#include "app/files/avatar_store.h"
#include "app/services/design_library.h"
#include "app/store/app_store.h"
#include "app/store/name_text.h"
#include "app/store/stored_state.h"
#include "gcode/emit/precision_settings.h"
#include "i18n/i18n.h"
#include "model/device/device_profile.h"
#include "model/device/product_profile.h"
#include "model/text/unicode_text.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"

namespace pelkor {

namespace {

// Creates, edits, archives and removes projects, and applies the setting and profile changes that
// go with them. Projects are shared pointers to const, so an existing one is changed through
// editProject, while adding or removing replaces entries of projects_. The three create methods
// call refuseWhenFull for the count limit and then addProject, which checks the state's size
// itself but does not save. After a change, persist(false) follows. Archiving and removal also
// move state_.activeProjectId on when it named the project concerned.
constexpr std::size_t kProjectNameLength = 48;
// Millimetres, used when the settings name no known product model.
constexpr double kFallbackBedW = 300;
constexpr double kFallbackBedH = 200;

// A default-made Bed is the 300 × 200 fallback, which productBed's empty return relies on.
struct Bed {
    double w = kFallbackBedW;
    double h = kFallbackBedH;
};

// The bed of the chosen product model, else 300 × 200 mm.
Bed productBed(const Settings& settings) {
    if (std::optional<ProductProfile> product = productProfileFor(settings.productModel)) {
        return {product->bedW, product->bedH};
    }
    return {};
}

// Fills only the name, category and bed; the id, elements and the rest stay as Project's own
// defaults leave them. The name must already be cut to kProjectNameLength, since nothing is
// checked here.
Project newProject(std::string name, std::string categoryId, Bed bed) {
    Project project;
    project.name = std::move(name);
    project.categoryId = std::move(categoryId);
    project.bedW = bed.w;
    project.bedH = bed.h;
    return project;
}

}  // namespace

// The category of a new project: the selected one when it exists, else the default one.
std::string AppStore::selectedCategoryForNew() const {
    const std::string& selected = state_.selectedCategoryId;
    // "all" is refused even if it is what the user has selected, so a new project never takes it
    // as its category from here.
    if (selected.empty() || selected == "all" || !hasCategory(selected)) {
        return kDefaultCategoryId;
    }
    return selected;
}

// After the active project was archived or deleted: the first project not archived, else the
// first project, else none.
std::optional<std::string> AppStore::fallbackActiveProject() const {
    // addProject inserts at the front, so the search meets the projects added last first.
    auto open = std::find_if(projects_.begin(), projects_.end(),
                             [](const SharedProject& p) { return !p->archived; });
    if (open != projects_.end()) {
        return (*open)->id;
    }
    // Reached when every project is archived: archiving the only project leaves that same project
    // active.
    if (!projects_.empty()) {
        return projects_.front()->id;
    }
    return std::nullopt;
}

bool AppStore::interfaceIsChinese() const {
    return resolveLanguage(state_.settings.language).starts_with("zh");
}

std::size_t AppStore::roomForProjects() const {
    // The sizes are unsigned: without the min, a list already over the limit would wrap round to a
    // huge amount of room. With a limit of 100 and 120 projects this gives 100 - 100 = 0.
    return kMaxProjects - std::min(projects_.size(), kMaxProjects);
}

// Returns true when the addition must not go ahead, after telling the user. It is all or nothing:
// with room for 2, adding 2 passes and adding 3 is refused whole.
bool AppStore::refuseWhenFull(std::size_t adding) {
    if (adding <= roomForProjects()) {
        return false;
    }
    Batch batch(*this);
    noteInConsole("! the library holds at most " + std::to_string(kMaxProjects) +
                  " projects: nothing was added");
    flashWith("flashLibraryFull", {{"{max}", std::to_string(kMaxProjects)}});
    return true;
}

// Puts the project first in the list and makes it active. Returns null when refused, with
// projects_ and the active id untouched. The count limit is the caller's to check beforehand, and
// saving is the caller's to do afterwards.
SharedProject AppStore::addProject(Project project) {
    auto shared = std::make_shared<const Project>(std::move(project));
    // The size check needs the list as it would become, so the project goes into a copy first; the
    // copy shares the projects and duplicates only pointers.
    ProjectList changed = projects_;
    changed.insert(changed.begin(), shared);
    // A new project near the limit would make every later save fail: it is refused as an
    // addition of any other kind is.
    if (refuseWhenProjectsWouldPass(changed, "flashStateFull")) {
        return nullptr;
    }
    projects_ = std::move(changed);
    state_.activeProjectId = shared->id;
    notify(StoreChange::State | StoreChange::Projects);
    return shared;
}

// Unusable input falls back instead of failing: an unknown or blank category gives way to the
// selected one, a blank name to a numbered one. Null therefore means a limit refused the project.
SharedProject AppStore::createProject(std::optional<std::string> name,
                                      std::optional<std::string> categoryId) {
    Batch batch(*this);
    if (refuseWhenFull()) {
        return nullptr;
    }
    normalizeCategories();

    std::string category = selectedCategoryForNew();
    if (categoryId) {
        std::string trimmed = trimWhitespace(*categoryId);
        if (!trimmed.empty() && hasCategory(trimmed)) {
            category = std::move(trimmed);
        }
    }
    std::string trimmedName = name ? trimWhitespace(*name) : std::string();
    // With 3 projects in the list, archived ones included, an unnamed project becomes "Project 4".
    std::string projectName = trimmedName.empty()
                                  ? "Project " + std::to_string(projects_.size() + 1)
                                  : firstCharacters(trimmedName, kProjectNameLength);
    const auto [bedW, bedH] = newProjectBed();
    SharedProject made =
        addProject(newProject(std::move(projectName), std::move(category), Bed{bedW, bedH}));
    if (made) {
        persist(false);
    }
    return made;
}

// Returns width, then height. Bed is local to this source file, so a plain pair carries the sizes
// out.
std::pair<double, double> AppStore::newProjectBed() const {
    // The machine's own stored work area comes first, then the chosen product's.
    const std::string deviceType = precisionDeviceType(kv_);
    if (DeviceProfile::hasStored(kv_, deviceType)) {
        const DeviceProfile profile = DeviceProfile::load(kv_, deviceType);
        return {profile.width, profile.height};
    }
    const Bed bed = productBed(state_.settings);
    return {bed.w, bed.h};
}

// An absent name or category leaves that field as it is. Both are worked out before the single
// edit, so a blank name also stops the category from changing.
bool AppStore::updateProjectInfo(std::string_view id, std::optional<std::string> name,
                                 std::optional<std::string> categoryId) {
    Batch batch(*this);
    normalizeCategories();
    if (indexOfProject(id) < 0) {
        flashKey("flashProjectNotFound");
        return false;
    }
    std::optional<std::string> newName;
    if (name) {
        std::string trimmed = trimWhitespace(*name);
        if (trimmed.empty()) {
            flashKey("flashNameRequired");
            return false;
        }
        newName = firstCharacters(trimmed, kProjectNameLength);
    }
    std::optional<std::string> newCategory;
    if (categoryId) {
        // An unknown category moves the project to the default one; it does not keep its old
        // category.
        newCategory = hasCategory(*categoryId) ? *categoryId : std::string(kDefaultCategoryId);
    }
    const bool changed = editProject(id, [&](Project& p) {
        if (newName) {
            p.name = *newName;
        }
        if (newCategory) {
            p.categoryId = *newCategory;
        }
        p.updatedAt = nowMs();
    });
    if (!changed) {
        return false;  // refused: the state would pass its limit, and the user was told
    }
    persist(false);
    flashKey("flashProjectUpdated");
    return true;
}

void AppStore::archiveProject(std::string_view id) {
    Batch batch(*this);
    const std::string projectId(id);  // `id` may point into the project replaced below
    const bool found = editProject(projectId, [](Project& p) {
        p.archived = true;
        p.updatedAt = nowMs();
    });
    if (!found) {
        return;
    }
    // This has to follow the edit: fallbackActiveProject skips archived projects, so it must
    // already see this one as archived.
    if (state_.activeProjectId == projectId) {
        state_.activeProjectId = fallbackActiveProject();
        notify(StoreChange::State);
    }
    persist(false);
    flashKey("flashArchived");
}

// Leaves the active project alone; restoring does not select the project.
void AppStore::restoreProject(std::string_view id) {
    Batch batch(*this);
    const bool found = editProject(id, [](Project& p) {
        p.archived = false;
        p.updatedAt = nowMs();
    });
    if (!found) {
        return;
    }
    persist(false);
    flashKey("flashRestored");
}

void AppStore::deleteProject(std::string_view id) {
    Batch batch(*this);
    takeBackProject(id);
    flashKey("flashDeleted");
}

// Removes a project without the flash that deleteProject adds. An id that matches nothing removes
// nothing, but the notification and the save still happen.
void AppStore::takeBackProject(std::string_view id) {
    Batch batch(*this);
    // The copy outlives the erased project, in case `id` points into it; it is compared again
    // below.
    const std::string projectId(id);
    std::erase_if(projects_, [&projectId](const SharedProject& p) { return p->id == projectId; });
    notify(StoreChange::Projects);
    // Checked after the erase so that the fallback cannot pick the removed project. When the last
    // project goes, the active id becomes empty.
    if (state_.activeProjectId == projectId) {
        state_.activeProjectId = fallbackActiveProject();
        notify(StoreChange::State);
    }
    persist(false);
}

// Applies a case's preset and parameters and, if makeProject is set, first makes a project of its
// design. Null has two meanings: with makeProject false it is the normal result even though the
// case was applied; otherwise the case is unknown or the project was refused.
SharedProject AppStore::createProjectFromCase(std::string_view caseId, bool makeProject) {
    std::optional<ProcessCaseItem> item = services_.designs->caseItem(caseId);
    if (!item) {
        return nullptr;
    }
    Batch batch(*this);
    if (makeProject && refuseWhenFull()) {
        return nullptr;
    }
    // A reference into item, which lives to the end of the method, so the title is still valid for
    // the flash.
    const std::string& title = interfaceIsChinese() ? item->titleZh : item->titleEn;
    SharedProject made;
    if (makeProject) {
        Bed bed = productBed(state_.settings);
        // The first project's bed wins over the product's, so the new project matches the one at
        // the head of the list.
        if (!projects_.empty()) {
            bed = {projects_.front()->bedW, projects_.front()->bedH};
        }
        Project project =
            newProject(firstCharacters(title, kProjectNameLength), kDefaultCategoryId, bed);
        project.elements = services_.designs->elementsForCase(*item);
        made = addProject(std::move(project));
        if (!made) {
            return nullptr;  // refused for the state's size: the case is not applied either
        }
    }
    // A case without a preset keeps the active preset, while the parameters below are replaced
    // either way.
    if (item->presetId && !item->presetId->empty()) {
        state_.activePresetId = *item->presetId;
    }
    state_.customParams = ProcessParams{item->power,    item->speed,         item->passes,
                                        item->overscan, item->constantPower, item->mode};
    notify(StoreChange::State);
    persist(false);
    setFlash(
        replacePlaceholder(I18n::text("flashCase", state_.settings.language), "{title}", title));
    return made;
}

SharedProject AppStore::createProjectFromGenerator(std::string_view generatorId,
                                                   std::optional<std::string> text) {
    std::optional<DesignGenerator> generator = services_.designs->findGenerator(generatorId);
    if (!generator) {
        return nullptr;
    }
    Batch batch(*this);
    if (refuseWhenFull()) {
        return nullptr;
    }
    normalizeCategories();
    const std::string& title = interfaceIsChinese() ? generator->titleZh : generator->titleEn;
    Project project = newProject(firstCharacters(title, kProjectNameLength),
                                 selectedCategoryForNew(), productBed(state_.settings));
    std::optional<std::string_view> designText;
    if (text) {
        // Only a view: it stays valid because `text` is this method's own parameter and outlives
        // the generateDesign call.
        designText = *text;
    }
    project.elements = services_.designs->generateDesign(generator->id, designText);
    project.sourceGeneratorId = generator->id;
    SharedProject made = addProject(std::move(project));
    if (!made) {
        return nullptr;  // refused for the state's size: the store said so
    }

    // The fourth value is overscan, the fifth constant power: mode "cut" gives overscan false, any
    // other mode true. This comes after addProject so that a refused project leaves the parameters
    // as they were.
    state_.customParams = ProcessParams{
        generator->power, generator->speed, generator->passes, generator->mode != "cut", true,
        generator->mode};
    // Agrees with the constant power set just above: in GRBL, M3 holds the laser power constant,
    // while M4 scales it with the speed.
    state_.settings.laserMode = "M3";
    notify(StoreChange::State);
    persist(false);
    setFlash(replacePlaceholder(I18n::text("flashGenerator", state_.settings.language), "{title}",
                                title));
    return made;
}

// Copies the product's connection, machine and jog values into the settings, then gives its bed to
// one project. An empty or unknown model changes nothing.
void AppStore::applyProductProfile(std::string_view model) {
    if (model.empty()) {
        return;
    }
    std::optional<ProductProfile> product = productProfileFor(model);
    if (!product) {
        return;
    }
    Batch batch(*this);
    Settings& settings = state_.settings;
    settings.productModel = product->id;
    settings.wifiHost = product->host;
    settings.wifiPort = product->port;
    settings.wifiMode = "ap";
    settings.mainboard = product->mainboard;
    settings.grblMaxS = product->grblMaxS;
    settings.laserMode = product->laserMode;
    settings.baudRate = product->baudRate;
    settings.jogFeed = product->jogFeed;
    settings.jogStepMm = product->jogStepMm;
    notify(StoreChange::State);

    // With no active project the lookup runs on an empty id; a null result falls back to the first
    // project, and with no projects only the settings change.
    const Project* target = project(state_.activeProjectId.value_or(std::string()));
    if (target == nullptr && !projects_.empty()) {
        target = projects_.front().get();
    }
    if (target != nullptr) {
        // editProject replaces the project that target points at, so the id is copied out first.
        const std::string targetId = target->id;
        editProject(targetId, [&product](Project& p) {
            p.bedW = product->bedW;
            p.bedH = product->bedH;
            p.updatedAt = nowMs();
        });
    }
    persist(false);
}

// The fields treat blanks differently: a blank name keeps the old one, a blank email clears it.
// For the avatar, an absent path changes nothing, a blank one removes the picture, and an unusable
// file keeps the present one.
void AppStore::updateProfile(std::string_view name, std::string_view email,
                             std::optional<std::string> avatarPath) {
    Batch batch(*this);
    Profile& profile = state_.profile;
    std::string trimmedName = trimWhitespace(name);
    if (!trimmedName.empty()) {
        profile.name = std::move(trimmedName);
    }
    profile.email = trimWhitespace(email);
    if (avatarPath) {
        std::string path = trimWhitespace(*avatarPath);
        if (path.empty()) {
            profile.avatarPath.reset();
        } else if (isUsableAvatarFile(path)) {
            profile.avatarPath = std::move(path);
        }
    }
    notify(StoreChange::State);
    persist(false);
}

void AppStore::setHomeProjectsView(std::string_view mode) {
    // Letter case is ignored, so "Grid" gives "grid"; any other text, even empty, gives "list".
    state_.settings.homeProjectsView = toLowerCase(mode) == "grid" ? "grid" : "list";
    notify(StoreChange::State);
    persist(false);
}

}  // namespace pelkor
