// start_screen.h - The screen shown while the start reads a large library: the program's name
// and how much is read.
#pragma once

#include <QWidget>
#include <chrono>
#include <memory>

class QProgressBar;

namespace pelkor {

class StoredStateRead;
struct StoredState;

// Words would need the interface language, which is in the state still being read: the screen
// shows the program's name and a bar.
class StartScreen : public QWidget {
  public:
    StartScreen();
    // The bar at `share` (0 to 1) of the reading.
    void showProgress(double share);
    double shownProgress() const;

  private:
    QProgressBar* bar_ = nullptr;
};

// Waits for `read` while the event loop runs; once it takes longer than `showAfter`, a start
// screen shows its progress until it ends. The state read, for the store.
std::shared_ptr<StoredState> waitShowingProgress(
    StoredStateRead& read, std::chrono::milliseconds showAfter = std::chrono::milliseconds(200));

}  // namespace pelkor
