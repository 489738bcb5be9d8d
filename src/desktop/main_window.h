// main_window.h - The program's main window.
#pragma once

#include <QMainWindow>

namespace pelkor {

class MainWindow : public QMainWindow {
  public:
    explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace pelkor
