// raise_channel.h - The local socket beside the data folder's lock: a second start asks the
// running program to bring its window to the front.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

#include "desktop/model/shell/raise_request.h"

class QLocalServer;
class QWidget;

namespace pelkor {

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

}  // namespace pelkor
