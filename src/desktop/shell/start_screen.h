// start_screen.h - The screen shown while the start opens the data and reads a large library:
// the program's name and how much is read.
#pragma once

#include <QWidget>
#include <chrono>
#include <functional>

class QProgressBar;

namespace pelkor {

// Words would need the interface language, which is in the state still being read: the screen
// shows the program's name and a bar, busy until a share is known.
class StartScreen : public QWidget {
  public:
    StartScreen();
    // The bar at `share` (0 to 1) of the reading; below 0, busy.
    void showProgress(double share);
    // The share shown; below 0 while busy.
    double shownProgress() const;

  private:
    QProgressBar* bar_ = nullptr;
};

// Runs `work` on a thread of its own while the event loop goes on; once it takes longer than
// `showAfter`, a start screen shows `progress()` (read from the main thread, so it must be
// safe to call while `work` runs) until it ends. Returns when `work` has returned; everything
// it wrote is then seen by the caller.
void runShowingStartScreen(const std::function<void()>& work,
                           const std::function<double()>& progress,
                           std::chrono::milliseconds showAfter = std::chrono::milliseconds(100));

}  // namespace pelkor
