// raise_channel.h - The local socket beside the data folder's lock: a second start asks the
// running program to bring its window to the front.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

class QLocalServer;
class QWidget;

namespace pelkor {

// Held by the program that holds the lock. Each connection may send the one fixed request;
// it then gets the fixed answer and `onRaise` runs. Anything else, or silence past a short
// while, closes the connection and runs nothing.
class RaiseServer : public QObject {
  public:
    explicit RaiseServer(std::function<void()> onRaise, QObject* parent = nullptr);
    ~RaiseServer() override;

    // Listens on `socketPath`, readable and writable by this user alone. Only the holder of the
    // lock calls this, so a socket file already there is left from a program that ended and is
    // removed. False, with the reason in `error`, when the folder takes no socket.
    bool listen(const QString& socketPath, QString& error);

  private:
    void accept();

    std::function<void()> onRaise_;
    QLocalServer* server_;
};

// Shows `window` in front of the others and gives it the keyboard, restored when minimised.
void bringWindowToFront(QWidget& window);

// Asks the program listening on `socketPath` to bring its window to the front, trying again
// while it may still be starting; true once it answered within `patience`.
bool askRunningProgramToRaise(const QString& socketPath, std::chrono::milliseconds patience);

}  // namespace pelkor
