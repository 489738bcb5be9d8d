// raise_channel.h - The local socket beside the data folder's lock: a second start asks the
// running program to bring its window to the front.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "desktop/model/shell/raise_request.h"

class QLocalServer;
class QWidget;

namespace pelkor {

class DataFolderLock;

// Held by the program that holds the lock. Each connection may send the one fixed request;
// `onRaise` then runs and the peer hears `kRaiseAnswer`, or `kClosingAnswer` when `onRaise`
// said the program is ending. Anything else, or silence past a short while, closes the
// connection and runs nothing.
class RaiseServer : public QObject {
  public:
    // `onRaise` brings the window forward and says so, or says false while the program ends.
    explicit RaiseServer(std::function<bool()> onRaise, QObject* parent = nullptr);
    ~RaiseServer() override;

    // Listens on `socketPath`, readable and writable by this user alone. Only the holder of the
    // lock calls this, so a socket file already there is left from a program that ended and is
    // removed. False, with the reason in `error`, when the folder takes no socket.
    bool listen(const QString& socketPath, QString& error);

  private:
    void accept();

    std::function<bool()> onRaise_;
    QLocalServer* server_;
};

// Shows `window` in front of the others and gives it the keyboard, restored when minimised.
void bringWindowToFront(QWidget& window);

// Asks the program listening on `socketPath` to bring its window to the front, trying again
// while it may still be starting; `None` when it gave no answer within `patience`.
RaiseAnswer askRunningProgramToRaise(const QString& socketPath, std::chrono::milliseconds patience);

// How long a start that found the data folder locked waits for it.
struct LockPatience {
    std::chrono::milliseconds closing;  // after the holder said it saves on its way out
    std::chrono::milliseconds silent;   // while it gives no answer (starting, or ending)
    std::chrono::milliseconds ask;      // for each answer
};

// A start that found `dataFolder` locked: asks the program holding it (on `socketPath`) to
// bring its window forward. While it answers that it is ending, or gives no answer (its last
// moments take no calls), the lock is tried again and the program asked again, within
// `patience`. Returns the lock once let go; else none, `raised` telling whether the running
// window came forward. `onClosing` runs once, when the holder first says it is ending.
std::unique_ptr<DataFolderLock> awaitRunningProgram(const std::filesystem::path& dataFolder,
                                                    const QString& socketPath,
                                                    const LockPatience& patience, bool& raised,
                                                    const std::function<void()>& onClosing);

}  // namespace pelkor
