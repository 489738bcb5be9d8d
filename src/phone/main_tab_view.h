// main_tab_view.h - The phone-style interface: four tabs, the full-screen editor and six sheets.
#pragma once

#include <QWidget>
#include <array>

#include "app/views/main_tab_model.h"

class QDialog;
class QStackedLayout;
class QTabWidget;

namespace pelkor {

class AppStore;
class EditorView;
class CreateView;
class DeviceView;
class HomeView;
class ProfileView;

// Hosts the home, create, device and "me" screens as tabs, the editor over them, and the
// connection, monitor, settings, history, console and presets screens as window-modal sheets;
// placeholders stand in for the screens not built yet. Starts on the first tab with nothing open.
class MainTabView : public QWidget {
  public:
    explicit MainTabView(AppStore& store, QWidget* parent = nullptr);
    ~MainTabView() override;

    MainTabModel& model() { return model_; }
    QTabWidget* tabs() const { return tabs_; }
    HomeView* home() const { return home_; }
    CreateView* create() const { return create_; }
    DeviceView* device() const { return device_; }
    ProfileView* profile() const { return profile_; }
    // The editor cover, shown over the tabs while open.
    QWidget* editorCover() const;
    EditorView* editorView() const { return editor_; }
    bool editorShown() const;
    // The open sheet of a presentation, or null.
    QDialog* sheet(MainTabPresentation what) const;

  private:
    void sync();
    void retranslate();
    void openSheet(MainTabPresentation what);
    QString tabText(MainTab tab, bool title) const;

    AppStore& store_;
    MainTabModel model_;
    QStackedLayout* stack_;
    QTabWidget* tabs_;
    HomeView* home_ = nullptr;
    CreateView* create_ = nullptr;
    DeviceView* device_ = nullptr;
    ProfileView* profile_ = nullptr;
    // The placeholders of the tabs not built yet; null for the tabs built.
    EditorView* editor_;
    std::array<QDialog*, kMainTabPresentations.size()> sheets_{};
    bool syncing_ = false;
    Connection modelConnection_;
    Connection storeConnection_;
};

}  // namespace pelkor
