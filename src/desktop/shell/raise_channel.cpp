// raise_channel.cpp - The local socket beside the data folder's lock.
#include "desktop/shell/raise_channel.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "desktop/model/shell/raise_request.h"

namespace pelkor {

namespace {

// A peer gets this long to say its piece; a silent one does not hold a connection open.
constexpr int kPeerTimeoutMs = 2000;

std::string_view viewOf(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

RaiseServer::RaiseServer(std::function<void()> onRaise, QObject* parent)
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
                peer->write(kRaiseAnswer.data(), static_cast<qint64>(kRaiseAnswer.size()));
                peer->flush();
                onRaise_();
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

bool askRunningProgramToRaise(const QString& socketPath, std::chrono::milliseconds patience) {
    if (socketPath.isEmpty()) {
        return false;
    }
    const QDeadlineTimer deadline(patience.count());
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            socket.write(kRaiseRequest.data(), static_cast<qint64>(kRaiseRequest.size()));
            ExactMessageReader answer(kRaiseAnswer);
            while (answer.state() == ExactMessageReader::State::Incomplete &&
                   socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
                answer.feed(viewOf(socket.readAll()));
            }
            return answer.state() == ExactMessageReader::State::Complete;
        }
        // Nobody listens yet: the first program may still be starting.
        QThread::msleep(100);
    }
    return false;
}

}  // namespace pelkor
