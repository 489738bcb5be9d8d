// home_model.h - The Home tab: its view state, derived lists and texts, and every action of
// its rows, tiles, chips and sheets as a store action.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/store/project_order.h"
#include "model/app/app_state.h"
#include "phone/model/home/device_card.h"
#include "phone/model/home/home_sheets.h"
#include "platform/signal.h"

namespace pelkor {

class AppStore;
struct RgbaImage;

// What the tab shell gives the Home tab.
struct HomeActions {
    std::function<void()> openEditor;  // the editor on the store's active project
    std::function<void()> createTab;
    std::function<void()> connect;
    std::function<void()> device;
    std::function<void()> monitor;
};

enum class HomeMenuAction { Open, Edit, Category, Archive, Delete };

// One entry of a project's menu.
struct HomeMenuEntry {
    HomeMenuAction action;
    std::string label;
    std::string_view symbol;  // the freedesktop icon standing for the entry's symbol
    bool destructive = false;
};

// One chip of the category row: "all" first, then one per category.
struct CategoryChip {
    std::string id;
    std::string text;
    std::string color;  // "#RRGGBB"; empty for the accent colour
    bool selected = false;
};

// The Home tab's state besides the store's. Every change of data goes through one store action;
// the model keeps only what is open and on which project. Main thread only.
class HomeModel {
  public:
    HomeModel(AppStore& store, HomeActions actions, bool cameraAvailable = false);
    ~HomeModel();
    HomeModel(const HomeModel&) = delete;
    HomeModel& operator=(const HomeModel&) = delete;

    AppStore& store() const { return store_; }
    std::string text(std::string_view key) const;
    TextLookup lookup() const;

    // ---- Derived from the store on every read
    bool isGrid() const;
    std::string currentCategoryId() const;
    std::vector<ProjectCategory> orderedCategories() const;
    ProjectList activeProjects() const;
    ProjectList archivedProjects() const;
    std::string greeting() const;
    bool unreadDot() const;
    DeviceCardState card() const;
    std::vector<CategoryChip> chips() const;
    std::string subtitle(const Project& project, const std::vector<ProjectCategory>& ordered) const;
    std::string archivedHeader(std::size_t count) const;
    std::vector<HomeMenuEntry> menu(const Project& project) const;
    // The leading swipe's title: "Restore" on rows of the archive section, else "Archive".
    std::string archiveSwipeText(bool archivedRow) const;

    // ---- View state
    bool showCreate() const { return createSheet_.has_value(); }
    const std::optional<Project>& editing() const { return editing_; }
    const std::optional<Project>& pendingDelete() const { return pendingDelete_; }
    const std::optional<Project>& moving() const { return moving_; }
    bool showCategories() const { return showCategories_; }
    bool showMessages() const { return showMessages_; }
    bool showCases() const { return showCases_; }
    bool showArchived() const { return showArchived_; }
    bool showImporter() const { return showImporter_; }
    bool showCamera() const { return showCamera_; }
    // The open sheets' own state.
    ProjectSheet* createSheet() { return createSheet_ ? &*createSheet_ : nullptr; }
    ProjectSheet* editSheet() { return editSheet_ ? &*editSheet_ : nullptr; }
    CategoryManager& categoryManager() { return manager_; }

    // ---- Rows, cards, menus and swipes
    // Restores an archived project first, makes it active, saves and opens the editor.
    void openProject(const Project& project);
    void choose(const Project& project, HomeMenuAction action);
    void swipeArchive(const Project& project, bool archivedRow);
    void swipeDelete(const Project& project);
    void toggleArchived();

    // ---- Top block
    void openMessages();
    void tapCreateTab();
    void tapTemplates();
    void tapImport();
    // Opens the camera when there is one; else flashes that there is none.
    void tapCamera();
    void tapNewProject();
    void setLayout(std::string_view mode);
    void selectCategory(std::string_view id);
    void openCategories();
    void tapConnectOrDevice();
    void tapMonitor();

    // ---- Sheets reporting back
    void createConfirmed();
    void createManage();
    void createDismissed();
    void editSaved();
    void editOpen();
    void editArchive();
    void editDelete();
    void editManage();
    void editDismissed();
    void categoryAdd();
    void categorySave();
    void categoryDeleteConfirmed();
    void categoriesDismissed();
    void moveTo(std::string_view categoryId);
    void moveDismissed();
    void messagesDismissed();
    void casesOpenEditor();
    void casesDismissed();
    void deleteConfirmed();
    void deleteCancelled();
    // The importer's outcome: an error, nothing chosen, or a file to import.
    void importerFailed();
    void importerClosed();
    void importChosen(std::filesystem::path file);
    void cameraImage(const RgbaImage& image);
    void cameraDismissed();

    // Sent after every change of the view state.
    Signal<>& changed() { return changed_; }

  private:
    void openEditor();
    void notify() { changed_.emit(); }

    AppStore& store_;
    HomeActions actions_;
    bool cameraAvailable_;
    std::optional<ProjectSheet> createSheet_;
    std::optional<ProjectSheet> editSheet_;
    std::optional<Project> editing_;
    std::optional<Project> pendingDelete_;
    std::optional<Project> moving_;
    bool showCategories_ = false;
    bool showMessages_ = false;
    bool showCases_ = false;
    bool showArchived_ = false;
    bool showImporter_ = false;
    bool showCamera_ = false;
    CategoryManager manager_;
    std::shared_ptr<HomeModel*> self_;  // an import finishing after the model is gone
    Signal<> changed_;
};

}  // namespace pelkor
