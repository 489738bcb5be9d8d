// start_screen.h - The screen shown while the start opens the data and reads a large library:
// the program's name and how much is read.
#pragma once

#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>

class QLabel;
class QProgressBar;

namespace pelkor {

// Words would need the interface language, which is in the state still being read: the screen
// shows the program's name and a bar, busy until a share is known, and a line in the system's
// language only for what the start waits for before it reads anything.
class StartScreen : public QWidget {
  public:
    StartScreen();
    // The bar at `share` (0 to 1) of the reading; below 0, busy.
    void showProgress(double share);
    // The share shown; below 0 while busy.
    double shownProgress() const;
    // The line under the name; empty hides it.
    void showLine(const QString& line);
    QString shownLine() const;

  private:
    QProgressBar* bar_ = nullptr;
    QLabel* line_ = nullptr;
};

// Runs `work` on a thread of its own while the event loop goes on; once it takes longer than
// `showAfter`, or at once when `line()` gives a text, a start screen shows `progress()` and that
// line (both read from the main thread, so they must be safe to call while `work` runs) until it
// ends; `shown` runs on the main thread when it first shows. Returns when `work` has returned;
// everything it wrote is then seen by the caller.
void runShowingStartScreen(const std::function<void()>& work,
                           const std::function<double()>& progress,
                           std::chrono::milliseconds showAfter = std::chrono::milliseconds(100),
                           const std::function<QString()>& line = {},
                           const std::function<void(StartScreen&)>& shown = {});

}  // namespace pelkor
