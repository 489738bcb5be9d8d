// main_window.h - The program's main window: the root view under the application's title.
#pragma once

#include <QMainWindow>
#include <functional>

#include "desktop/shell/window_registry.h"

namespace pelkor {

class AppStore;
class RootView;

class MainWindow : public QMainWindow {
  public:
    using WorkspaceMaker = std::function<QWidget*(QWidget*, std::function<void()>)>;
    using WizardMaker = std::function<QWidget*(QWidget*)>;

    MainWindow(AppStore& store, OpenWindowAction openWindow, WorkspaceMaker makeWorkspace = {},
               WizardMaker makeWizard = {}, QWidget* parent = nullptr);

    RootView* rootView() const { return rootView_; }
    // Called when the window closes, before it goes.
    void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }
    // Asked first whenever the window is to close (its close button, the window manager, a
    // close() call): true lets it close now; false keeps it open, the request having taken
    // over (it closes the window itself once its questions are answered).
    void setCloseRequest(std::function<bool()> request) { closeRequest_ = std::move(request); }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    AppStore& store_;
    RootView* rootView_;
    std::function<void()> onClose_;
    std::function<bool()> closeRequest_;
};

}  // namespace pelkor
