// main_window.cpp - The program's main window: the root view under the application's title.
#include "desktop/shell/main_window.h"

#include <QCloseEvent>

#include "app/store/app_store.h"
#include "desktop/shell/root_view.h"
#include "desktop/shell/screen_fit.h"
#include "platform/key_value_store.h"

namespace pelkor {

namespace {

// Whether the window was maximised when last seen; it opens so again.
constexpr std::string_view kMaximizedKey = "mac.windowMaximized";

}  // namespace

MainWindow::MainWindow(AppStore& store, OpenWindowAction openWindow, WorkspaceMaker makeWorkspace,
                       WizardMaker makeWizard, QWidget* parent)
    : QMainWindow(parent),
      store_(store),
      rootView_(new RootView(store, std::move(openWindow), std::move(makeWorkspace),
                             std::move(makeWizard), this)) {
    setWindowTitle(QStringLiteral("PELKOR Studio"));
    setCentralWidget(rootView_);
    resizeToFitScreen(*this, QSize(1280, 800));
    if (store_.keyValueStore().getBool(kMaximizedKey).value_or(false)) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // A minimised window keeps what it was before; only maximising and restoring count.
    if (event->type() == QEvent::WindowStateChange && !isMinimized()) {
        const bool maximized = isMaximized() || isFullScreen();
        if (store_.keyValueStore().getBool(kMaximizedKey).value_or(false) != maximized) {
            store_.keyValueStore().setBool(kMaximizedKey, maximized);
        }
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (closeRequest_ && !closeRequest_()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    if (event->isAccepted() && onClose_) {
        onClose_();
    }
}

}  // namespace pelkor
