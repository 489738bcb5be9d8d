// main_window.h - The program's main window: the root view under the application's title.
#pragma once

#include <QMainWindow>
#include <functional>

#include "desktop/window_registry.h"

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

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    AppStore& store_;
    RootView* rootView_;
    std::function<void()> onClose_;
};

}  // namespace pelkor
