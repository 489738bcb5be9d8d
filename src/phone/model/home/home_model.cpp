// home_model.cpp - The Home tab: its view state, derived lists and texts, and every action of
// its rows, tiles, chips and sheets as a store action.
#include "phone/model/home/home_model.h"

#include <utility>

#include "app/store/app_store.h"
#include "app/store/name_text.h"
#include "phone/model/home/home_lists.h"

namespace pelkor {

// Backs the Home tab: getters derive lists and texts from the store on each read, while members
// hold which sheet is open and copies of the projects concerned. User input arrives as method
// calls that change this view state, run a store action, or both, and changed_ is emitted when
// view state was touched. Opening a sheet fills an optional or sets a flag, and its confirm,
// dismiss or manage method clears it. Navigation leaves through the HomeActions callbacks, which
// may be empty and are tested before use. The store is held by reference and must outlive the
// model.
HomeModel::HomeModel(AppStore& store, HomeActions actions, bool cameraAvailable)
    : store_(store),
      actions_(std::move(actions)),
      cameraAvailable_(cameraAvailable),
      self_(std::make_shared<HomeModel*>(this)) {}

HomeModel::~HomeModel() = default;

std::string HomeModel::text(std::string_view key) const {
    return store_.localText(key);
}

// The returned function captures this, so it must not be kept longer than the model lives.
TextLookup HomeModel::lookup() const {
    return [this](std::string_view key) { return text(key); };
}

bool HomeModel::isGrid() const {
    return isGridView(store_.state().settings.homeProjectsView);
}

std::string HomeModel::currentCategoryId() const {
    // The qualification is needed: inside the class the plain name finds this member, which hides
    // the free function.
    return pelkor::currentCategoryId(store_.state());
}

std::vector<ProjectCategory> HomeModel::orderedCategories() const {
    return pelkor::orderedCategories(store_.state());
}

ProjectList HomeModel::activeProjects() const {
    return projectsInCategory(store_.projects(), currentCategoryId(), false);
}

ProjectList HomeModel::archivedProjects() const {
    return projectsInCategory(store_.projects(), currentCategoryId(), true);
}

std::string HomeModel::greeting() const {
    return fillPlaceholders(text("hello"), {{"{name}", greetingName(store_.state().profile.name)}});
}

bool HomeModel::unreadDot() const {
    return store_.unreadMessageCount() >= 1;
}

DeviceCardState HomeModel::card() const {
    return deviceCardState(store_.state(), lookup());
}

std::vector<CategoryChip> HomeModel::chips() const {
    const std::string current = currentCategoryId();
    std::vector<CategoryChip> chips;
    // The "all" chip carries no count; the others read like "Wood (3)".
    chips.push_back({std::string(kAllCategories), text("catAll"), {}, current == kAllCategories});
    for (const ProjectCategory& category : orderedCategories()) {
        const int count = chipProjectCount(store_.projects(), category.id);
        chips.push_back({category.id, category.name + " (" + std::to_string(count) + ")",
                         category.color, current == category.id});
    }
    return chips;
}

// Takes the ordered list from the caller, so one sorted copy can serve many rows.
std::string HomeModel::subtitle(const Project& project,
                                const std::vector<ProjectCategory>& ordered) const {
    return projectSubtitle(project,
                           categoryDisplayName(ordered, project.categoryId, text("catDefault")));
}

std::string HomeModel::archivedHeader(std::size_t count) const {
    return text("archived") + " (" + std::to_string(count) + ")";
}

std::vector<HomeMenuEntry> HomeModel::menu(const Project& project) const {
    return {
        {HomeMenuAction::Open, text("projOpen"), "document-edit"},
        {HomeMenuAction::Edit, text("edit"), "edit-rename"},
        {HomeMenuAction::Category, text("projCategory"), "folder"},
        {HomeMenuAction::Archive, text(project.archived ? "unarchive" : "archive"),
         "archive-insert"},
        {HomeMenuAction::Delete, text("delete"), "edit-delete", true},
    };
}

std::string HomeModel::archiveSwipeText(bool archivedRow) const {
    return text(archivedRow ? "unarchive" : "archive");
}

void HomeModel::openEditor() {
    if (actions_.openEditor) {
        actions_.openEditor();
    }
}

void HomeModel::openProject(const Project& project) {
    // `project` may be the store's own copy, which restoring replaces.
    const std::string id = project.id;
    if (project.archived) {
        store_.restoreProject(id);
    }
    // Must happen before openEditor, since the editor shows whichever project is active in the
    // store.
    store_.edit([&id](AppState& s) { s.activeProjectId = id; });
    store_.persist(false);
    openEditor();
}

// Open and Archive return early because they leave no sheet open; the other actions store a copy
// of the project and fall through to notify.
void HomeModel::choose(const Project& project, HomeMenuAction action) {
    switch (action) {
        case HomeMenuAction::Open:
            openProject(project);
            return;
        case HomeMenuAction::Edit:
            editing_ = project;
            // Set together with editing_: that one holds the id and archived flag, this one the
            // user's input, and editSaved needs both.
            editSheet_ = ProjectSheet::forEdit(orderedCategories(), project);
            break;
        case HomeMenuAction::Category:
            moving_ = project;
            break;
        case HomeMenuAction::Archive:
            swipeArchive(project, project.archived);
            return;
        case HomeMenuAction::Delete:
            pendingDelete_ = project;
            break;
    }
    notify();
}

void HomeModel::swipeArchive(const Project& project, bool archivedRow) {
    if (archivedRow) {
        store_.restoreProject(project.id);
    } else {
        store_.archiveProject(project.id);
    }
}

// Only opens the question. The store is not touched until deleteConfirmed.
void HomeModel::swipeDelete(const Project& project) {
    pendingDelete_ = project;
    notify();
}

void HomeModel::toggleArchived() {
    showArchived_ = !showArchived_;
    notify();
}

void HomeModel::openMessages() {
    showMessages_ = true;
    notify();
}

void HomeModel::tapCreateTab() {
    if (actions_.createTab) {
        actions_.createTab();
    }
}

void HomeModel::tapTemplates() {
    showCases_ = true;
    notify();
}

void HomeModel::tapImport() {
    showImporter_ = true;
    notify();
}

void HomeModel::tapCamera() {
    if (!cameraAvailable_) {
        store_.flashKey("cameraUnavailable");
        return;
    }
    showCamera_ = true;
    notify();
}

void HomeModel::tapNewProject() {
    const std::string current = currentCategoryId();
    // "all" is a filter and no category a project could be stored under, so it becomes the default
    // id. With "wood" selected, the sheet starts on "wood".
    createSheet_ = ProjectSheet::forCreate(
        orderedCategories(), current == kAllCategories ? std::string(kDefaultCategoryId) : current);
    notify();
}

void HomeModel::setLayout(std::string_view mode) {
    store_.setHomeProjectsView(mode);
}

void HomeModel::selectCategory(std::string_view id) {
    store_.selectCategory(id);
}

void HomeModel::openCategories() {
    showCategories_ = true;
    notify();
}

void HomeModel::tapConnectOrDevice() {
    // Binds to one of the two stored callbacks without copying it. The connection is read at the
    // moment of the tap, not when the button was drawn.
    const std::function<void()>& action =
        store_.state().device.connected ? actions_.device : actions_.connect;
    if (action) {
        action();
    }
}

void HomeModel::tapMonitor() {
    if (actions_.monitor) {
        actions_.monitor();
    }
}

void HomeModel::createConfirmed() {
    if (!createSheet_) {
        return;
    }
    // Name and category are copied out before reset destroys the sheet. The sheet closes even when
    // no project could be made; only the flash and the editor depend on success.
    const std::string name = createSheet_->createName(text("projUntitled"));
    const std::string categoryId = createSheet_->categoryId();
    const bool made = store_.createProject(name, categoryId) != nullptr;
    createSheet_.reset();
    notify();
    if (!made) {
        return;  // the library is full: the store said so
    }
    store_.flashKey("flashProjectCreated");
    openEditor();
}

void HomeModel::createManage() {
    createSheet_.reset();
    showCategories_ = true;
    notify();
}

void HomeModel::createDismissed() {
    createSheet_.reset();
    notify();
}

void HomeModel::editSaved() {
    if (!editing_ || !editSheet_ || !editSheet_->canSave()) {
        return;
    }
    // Runs before editDismissed, which clears both the id and the input read here.
    store_.updateProjectInfo(editing_->id, editSheet_->saveName(), editSheet_->categoryId());
    editDismissed();
}

void HomeModel::editOpen() {
    if (!editing_) {
        return;
    }
    // Moves the project into a local, so it survives the clearing of the sheet and listeners
    // already see the sheet closed before the editor opens.
    const Project project = *std::exchange(editing_, std::nullopt);
    editSheet_.reset();
    notify();
    openProject(project);
}

void HomeModel::editArchive() {
    if (!editing_) {
        return;
    }
    // The direction comes from the flag copied when the sheet opened. The project is passed by
    // reference, so editing_ may be cleared only afterwards.
    swipeArchive(*editing_, editing_->archived);
    editDismissed();
}

void HomeModel::editDelete() {
    if (!editing_) {
        return;
    }
    // Hands the project from the edit sheet to the delete question, with a single signal for both
    // changes.
    pendingDelete_ = std::exchange(editing_, std::nullopt);
    editSheet_.reset();
    notify();
}

void HomeModel::editManage() {
    editing_.reset();
    editSheet_.reset();
    showCategories_ = true;
    notify();
}

void HomeModel::editDismissed() {
    editing_.reset();
    editSheet_.reset();
    notify();
}

void HomeModel::categoryAdd() {
    if (!manager_.canAdd()) {
        return;
    }
    // Taking the draft empties its name, so a repeated call stops at canAdd and creates no second
    // category.
    auto [name, color] = manager_.takeDraft();
    store_.createCategory(name, color);
    notify();
}

void HomeModel::categorySave() {
    if (!manager_.canSaveEdit()) {
        return;
    }
    // canSaveEdit has confirmed that editingId has a value, which makes the dereference valid.
    store_.updateCategory(*manager_.editingId(), manager_.editName(), manager_.editColor());
    manager_.stopEditing();
    notify();
}

void HomeModel::categoryDeleteConfirmed() {
    // This is a copy, so the id stays usable after clearDelete empties the manager's own.
    if (const std::optional<ProjectCategory> category = manager_.pendingDelete()) {
        manager_.clearDelete();
        store_.deleteCategory(category->id);
        notify();
    }
}

void HomeModel::categoriesDismissed() {
    showCategories_ = false;
    // A fresh manager drops the draft, an unfinished edit and an open delete question, so none of
    // them reappears at the next opening.
    manager_ = CategoryManager{};
    notify();
}

void HomeModel::moveTo(std::string_view categoryId) {
    if (!moving_) {
        return;
    }
    // Copied first because reset destroys the project that holds the id; deleteConfirmed follows
    // the same order.
    const std::string id = moving_->id;
    moving_.reset();
    store_.moveProject(id, categoryId);
    notify();
}

void HomeModel::moveDismissed() {
    moving_.reset();
    notify();
}

void HomeModel::messagesDismissed() {
    showMessages_ = false;
    notify();
}

void HomeModel::casesOpenEditor() {
    showCases_ = false;
    notify();
    openEditor();
}

void HomeModel::casesDismissed() {
    showCases_ = false;
    notify();
}

void HomeModel::deleteConfirmed() {
    if (!pendingDelete_) {
        return;
    }
    const std::string id = pendingDelete_->id;
    pendingDelete_.reset();
    store_.deleteProject(id);
    notify();
}

void HomeModel::deleteCancelled() {
    pendingDelete_.reset();
    notify();
}

void HomeModel::importerFailed() {
    showImporter_ = false;
    store_.flashKey("importFailed");
    notify();
}

void HomeModel::importerClosed() {
    showImporter_ = false;
    notify();
}

void HomeModel::importChosen(std::filesystem::path file) {
    showImporter_ = false;
    notify();
    // The callback may run after the model is destroyed. self_ is the only lasting owner, so lock
    // then yields null and the editor stays closed. Locking keeps the pointer alive, not the
    // model, which relies on everything running on the main thread.
    std::weak_ptr<HomeModel*> self = self_;
    store_.importPickedFile(std::move(file), false, [self](bool imported) {
        if (auto alive = self.lock(); alive && imported) {
            (*alive)->openEditor();
        }
    });
}

void HomeModel::cameraImage(const RgbaImage& image) {
    // Opens the editor only if the store accepted the image. showCamera_ is left alone;
    // cameraDismissed clears it.
    if (store_.importImage(image)) {
        openEditor();
    }
}

void HomeModel::cameraDismissed() {
    showCamera_ = false;
    notify();
}

}  // namespace pelkor
