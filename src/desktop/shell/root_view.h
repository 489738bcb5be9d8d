// root_view.h - The main window's content: the wizard or the workspace, and the flash banner.
#pragma once

#include <QWidget>

#include <functional>

#include "app/views/root_view_model.h"
#include "desktop/shell/window_registry.h"

namespace pelkor {

class AppStore;
class FlashBannerView;

// Shows the first-connect wizard until onboarding is done and the workspace afterwards, lays
// them out right to left for Arabic, hangs the store's flash over them as a banner (giving way
// to a held refusal of the floating notice), and asks for the launch reconnect each time
// content appears.
class RootView : public QWidget {
  public:
    // Makes the workspace under `parent`; `appeared` runs each time it shows.
    using WorkspaceMaker = std::function<QWidget*(QWidget* parent, std::function<void()> appeared)>;
    // Makes the first-connect wizard under `parent`.
    using WizardMaker = std::function<QWidget*(QWidget* parent)>;

    // Without a maker the workspace or the wizard is an empty area.
    RootView(AppStore& store, OpenWindowAction openWindow, WorkspaceMaker makeWorkspace = {},
             WizardMaker makeWizard = {}, QWidget* parent = nullptr);
    ~RootView() override;

    QWidget* content() const { return content_; }
    // Runs each time the workspace shows (the preferences attach to the store then).
    void setOnWorkspaceAppear(std::function<void()> appeared) {
        workspaceAppeared_ = std::move(appeared);
    }
    bool showsWizard() const { return showsWizard_; }
    const FlashBannerView* banner() const { return banner_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void sync();
    void makeContent();

    AppStore& store_;
    OpenWindowAction openWindow_;
    WorkspaceMaker makeWorkspace_;
    WizardMaker makeWizard_;
    std::function<void()> workspaceAppeared_;
    RootViewModel model_;
    QWidget* content_ = nullptr;
    FlashBannerView* banner_;
    bool showsWizard_ = false;
    bool appeared_ = false;
    Connection modelConnection_;
    Connection toastConnection_;
};

}  // namespace pelkor
