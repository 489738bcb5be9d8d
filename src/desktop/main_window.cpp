// main_window.cpp - The program's main window: the root view under the application's title.
#include "desktop/main_window.h"

#include <QCloseEvent>

#include "desktop/root_view.h"
#include "desktop/screen_fit.h"

namespace pelkor {

// Hosts the root view as the central widget and handles closing in order: the close request may
// refuse, the base class decides next, and the onClose_ callback comes last.
MainWindow::MainWindow(AppStore& store, OpenWindowAction openWindow, WorkspaceMaker makeWorkspace,
                       WizardMaker makeWizard, QWidget* parent)
    : QMainWindow(parent),
      rootView_(new RootView(store, std::move(openWindow), std::move(makeWorkspace),
                             std::move(makeWizard), this)) {
    setWindowTitle(QStringLiteral("PELKOR Studio"));
    setCentralWidget(rootView_);
    resizeToFitScreen(*this, QSize(1280, 800));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (closeRequest_ && !closeRequest_()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    // Checked after the base handler, so onClose_ runs only for an accepted close.
    if (event->isAccepted() && onClose_) {
        onClose_();
    }
}

}  // namespace pelkor
