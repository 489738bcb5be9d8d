// home_view.h - The Home tab: the top block (greeting, banner, device card, quick actions,
// project header, category chips), the projects as a list or a grid with the archive, and the
// sheets, importer and delete confirmation that hang on it.
#pragma once

#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include "phone/model/home/home_model.h"

class QFileDialog;
class QLabel;
class QMessageBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace pelkor {

class BannerView;
class BellButton;
class DeviceCardView;
class ProjectTile;
class QuickTile;

class HomeView : public QWidget {
  public:
    HomeView(AppStore& store, HomeActions actions, QWidget* parent = nullptr);
    ~HomeView() override;

    HomeModel& model() { return *model_; }
    BannerView* banner() const { return banner_; }
    DeviceCardView* card() const { return card_; }
    BellButton* bell() const { return bell_; }
    QLabel* greeting() const { return greeting_; }
    // The quick tiles: create, templates, import, camera.
    QuickTile* tile(int index) const { return tiles_[static_cast<std::size_t>(index)]; }
    QPushButton* newProjectButton() const { return newProject_; }
    QPushButton* listButton() const { return listButton_; }
    QPushButton* gridButton() const { return gridButton_; }
    // The row or card of a project, or null.
    ProjectTile* tileOf(const std::string& projectId) const;
    // The open menu of a project, sheet, delete confirmation or importer, or null.
    QMenu* menu() const { return menu_; }
    QDialog* sheet() const;
    QMessageBox* deleteConfirmation() const;
    QFileDialog* importer() const;
    // Builds what a change asked for now instead of on the next turn of the event loop.
    void rebuildNow();

  private:
    void buildTopBlock(QVBoxLayout* column);
    void scheduleRebuild();
    void retranslate();
    void rebuildChips();
    void rebuildProjects();
    void syncSheets();
    void showMenu(const Project& project, const QPoint& at);
    // The rows or cards of one section, kept by project id from one build to the next.
    struct TileGroup {
        QWidget* box = nullptr;
        std::vector<QPointer<ProjectTile>> tiles;
    };
    void makeGroupBoxes(bool grid);
    void placeEmptyState(bool shown);
    void placeGroup(TileGroup& group, const ProjectList& projects,
                    const std::vector<ProjectCategory>& ordered, bool archived);

    AppStore& store_;
    std::unique_ptr<HomeModel> model_;
    QScrollArea* scroll_;
    QLabel* greeting_ = nullptr;
    BellButton* bell_ = nullptr;
    BannerView* banner_ = nullptr;
    DeviceCardView* card_ = nullptr;
    std::array<QuickTile*, 4> tiles_{};
    QLabel* recentTitle_ = nullptr;
    QPushButton* newProject_ = nullptr;
    QPushButton* listButton_ = nullptr;
    QPushButton* gridButton_ = nullptr;
    QWidget* chips_ = nullptr;
    QWidget* projects_ = nullptr;
    QPointer<QWidget> emptyState_;
    TileGroup active_;
    QPushButton* archiveToggle_ = nullptr;
    TileGroup archived_;
    std::optional<bool> groupsAreGrids_;
    QPointer<QMenu> menu_;
    // One open surface of each kind, by the model's view state.
    QPointer<QDialog> create_, edit_, categories_, move_, messages_, cases_, confirm_, importer_;
    bool rebuildQueued_ = false;
    Connection storeConnection_;
    Connection modelConnection_;
};

}  // namespace pelkor
