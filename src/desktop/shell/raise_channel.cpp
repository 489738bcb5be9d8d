// raise_channel.cpp - The local socket beside the data folder's lock.
#include "desktop/shell/raise_channel.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "desktop/model/shell/raise_request.h"
#include "platform/data_folder_lock.h"

namespace pelkor {

namespace {

// A peer gets this long to say its piece; a silent one does not hold a connection open.
constexpr int kPeerTimeoutMs = 2000;

// How long a start waits for the lock between askings of a program that gave no answer.
constexpr std::chrono::milliseconds kSilentRetryPause{200};

std::string_view viewOf(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

RaiseServer::RaiseServer(std::function<bool()> onRaise, QObject* parent)
    : QObject(parent), onRaise_(std::move(onRaise)), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->setMaxPendingConnections(4);
    QObject::connect(server_, &QLocalServer::newConnection, this, [this] { accept(); });
}

RaiseServer::~RaiseServer() = default;

bool RaiseServer::listen(const QString& socketPath, QString& error) {
    QLocalServer::removeServer(socketPath);
    if (server_->listen(socketPath)) {
        return true;
    }
    error = server_->errorString();
    return false;
}

void RaiseServer::accept() {
    while (QLocalSocket* peer = server_->nextPendingConnection()) {
        // The reader lives as long as the connection; it is all that is kept of the peer.
        auto reader = std::make_shared<ExactMessageReader>(kRaiseRequest);
        auto readSome = [this, peer, reader] {
            const ExactMessageReader::State state = reader->feed(viewOf(peer->readAll()));
            if (state == ExactMessageReader::State::Incomplete) {
                return;
            }
            if (state == ExactMessageReader::State::Complete) {
                const std::string_view answer = onRaise_() ? kRaiseAnswer : kClosingAnswer;
                peer->write(answer.data(), static_cast<qint64>(answer.size()));
                peer->flush();
            }
            peer->disconnectFromServer();
        };
        QObject::connect(peer, &QLocalSocket::readyRead, peer, readSome);
        QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        QTimer::singleShot(kPeerTimeoutMs, peer, [peer] { peer->abort(); });
        // Bytes that came with the connection are read at once.
        if (peer->bytesAvailable() > 0) {
            readSome();
        }
    }
}

void bringWindowToFront(QWidget& window) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

RaiseAnswer askRunningProgramToRaise(const QString& socketPath,
                                     std::chrono::milliseconds patience) {
    if (socketPath.isEmpty()) {
        return RaiseAnswer::None;
    }
    const QDeadlineTimer deadline(patience.count());
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            socket.write(kRaiseRequest.data(), static_cast<qint64>(kRaiseRequest.size()));
            ExactMessageReader raised(kRaiseAnswer);
            ExactMessageReader closing(kClosingAnswer);
            auto heard = [&] {
                return raised.state() == ExactMessageReader::State::Complete ||
                       closing.state() == ExactMessageReader::State::Complete;
            };
            auto refused = [&] {
                return raised.state() == ExactMessageReader::State::Refused &&
                       closing.state() == ExactMessageReader::State::Refused;
            };
            while (!heard() && !refused() &&
                   socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
                const QByteArray bytes = socket.readAll();
                raised.feed(viewOf(bytes));
                closing.feed(viewOf(bytes));
            }
            if (raised.state() == ExactMessageReader::State::Complete) {
                return RaiseAnswer::Raised;
            }
            return closing.state() == ExactMessageReader::State::Complete ? RaiseAnswer::Closing
                                                                          : RaiseAnswer::None;
        }
        // Nobody listens yet: the first program may still be starting.
        QThread::msleep(100);
    }
    return RaiseAnswer::None;
}

std::unique_ptr<DataFolderLock> awaitRunningProgram(const std::filesystem::path& dataFolder,
                                                    const QString& socketPath,
                                                    const LockPatience& patience, bool& raised,
                                                    const std::function<void()>& onClosing) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    bool closing = false;
    raised = false;
    for (;;) {
        const RaiseAnswer answer = askRunningProgramToRaise(socketPath, patience.ask);
        if (answer == RaiseAnswer::Raised) {
            raised = true;
            return nullptr;
        }
        if (answer == RaiseAnswer::Closing && !closing) {
            closing = true;
            onClosing();
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            start + (closing ? patience.closing : patience.silent) - Clock::now());
        // An ending program is waited for a while before it is asked again: its save may
        // fail and bring its windows back. One that gave no answer is asked again after a
        // pause: without a socket no asking waits at all.
        const std::chrono::milliseconds wait =
            std::clamp(left, std::chrono::milliseconds(0),
                       answer == RaiseAnswer::Closing ? patience.ask : kSilentRetryPause);
        if (auto lock = DataFolderLock::acquireWithin(dataFolder, wait)) {
            return lock;
        }
        if (left <= wait) {
            return nullptr;
        }
    }
}

}  // namespace pelkor
