// main_window.cpp - The program's main window.
#include "desktop/main_window.h"

namespace pelkor {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("PELKOR Studio"));
    resize(1280, 800);
}

}  // namespace pelkor
