// dbus_idle_holds.cpp - Idle holds asked for over D-Bus, answered on the main thread.
#include "platform/qt/dbus_idle_holds.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <optional>
#include <thread>
#include <utility>

#include "platform/qt/work_inbox.h"

namespace pelkor {
namespace {

constexpr int kAnswerMs = 5000;   // an ask that has no answer by then was refused
constexpr int kLastWordMs = 500;  // how long the program's end waits for its release to arrive

// Connects off the main thread, asks with an asynchronous call and keeps what the answer holds.
class DBusIdleHold : public IdleHold {
  public:
    DBusIdleHold(DBusConnector connect, QString application)
        : application_(std::move(application)), connect_(std::move(connect)) {}

    void ask(const std::string& reason, std::function<void(bool held)> answered) final {
        answered_ = std::move(answered);
        reason_ = QString::fromStdString(reason);
        if (bus_ && bus_->isConnected()) {
            call();
            return;
        }
        bus_.reset();
        connectOffThread();
    }

  protected:
    // The call that asks; the hold is in its answer.
    virtual QDBusMessage inhibitCall(const QString& reason) const = 0;
    // Keeps the hold the answer carries; false when it carries none.
    virtual bool keep(const QDBusMessage& reply) = 0;

    // Sends a release; at the program's end it waits a little, so that the release has
    // arrived before the program leaves.
    void tell(const QDBusMessage& release, bool ending) {
        if (!bus_) {
            return;
        }
        if (ending) {
            bus_->call(release, QDBus::Block, kLastWordMs);
        } else {
            bus_->send(release);
        }
    }

    const QString application_;

  private:
    // On a thread of its own, as a bus may keep it waiting long; the connection comes back to
    // the main thread through the inbox, which drops it when this hold went meanwhile.
    void connectOffThread() {
        std::thread([connect = connect_, back = context_.sender(), this] {
            QDBusConnection bus = connect();
            back.post([this, bus] {
                if (!bus.isConnected()) {
                    answer(false);
                    return;
                }
                bus_ = bus;
                call();
            });
        }).detach();
    }

    void call() {
        auto* watcher = new QDBusPendingCallWatcher(
            bus_->asyncCall(inhibitCall(reason_), kAnswerMs), &context_);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_,
                         [this](QDBusPendingCallWatcher* done) {
                             done->deleteLater();
                             answer(!done->isError() && keep(done->reply()));
                         });
    }

    void answer(bool held) {
        if (auto answered = std::exchange(answered_, {})) {
            answered(held);
        }
    }

    DBusConnector connect_;
    std::optional<QDBusConnection> bus_;
    std::function<void(bool)> answered_;
    QString reason_;
    // The calls in flight go with it, unanswered, and the answered ones; so does a connection
    // still on its way.
    WorkInbox context_;
};

class ScreenSaverHold final : public DBusIdleHold {
  public:
    using DBusIdleHold::DBusIdleHold;
    ~ScreenSaverHold() override { release(true); }

    void letGo() override { release(false); }

  private:
    QDBusMessage inhibitCall(const QString& reason) const override {
        return method(QStringLiteral("Inhibit")) << application_ << reason;
    }
    bool keep(const QDBusMessage& reply) override {
        if (reply.signature() != QLatin1String("u")) {
            return false;
        }
        cookie_ = reply.arguments().constFirst().toUInt();
        return true;
    }
    void release(bool ending) {
        if (auto cookie = std::exchange(cookie_, std::nullopt)) {
            tell(method(QStringLiteral("UnInhibit")) << *cookie, ending);
        }
    }
    static QDBusMessage method(const QString& name) {
        return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                              QStringLiteral("/org/freedesktop/ScreenSaver"),
                                              QStringLiteral("org.freedesktop.ScreenSaver"), name);
    }

    std::optional<uint> cookie_;
};

class LoginHold final : public DBusIdleHold {
  public:
    using DBusIdleHold::DBusIdleHold;
    ~LoginHold() override { letGo(); }

    // The answered call, which holds a copy too, has gone by then (deleted later).
    void letGo() override { descriptor_ = QDBusUnixFileDescriptor(); }

  private:
    QDBusMessage inhibitCall(const QString& reason) const override {
        return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                              QStringLiteral("/org/freedesktop/login1"),
                                              QStringLiteral("org.freedesktop.login1.Manager"),
                                              QStringLiteral("Inhibit"))
               << QStringLiteral("idle") << application_ << reason << QStringLiteral("block");
    }
    bool keep(const QDBusMessage& reply) override {
        if (reply.signature() != QLatin1String("h")) {
            return false;
        }
        descriptor_ = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
        return descriptor_.isValid();
    }

    QDBusUnixFileDescriptor descriptor_;
};

}  // namespace

std::unique_ptr<IdleHold> screenSaverIdleHold(DBusConnector bus, QString application) {
    return std::make_unique<ScreenSaverHold>(std::move(bus), std::move(application));
}

std::unique_ptr<IdleHold> loginIdleHold(DBusConnector bus, QString application) {
    return std::make_unique<LoginHold>(std::move(bus), std::move(application));
}

std::vector<std::unique_ptr<IdleHold>> desktopIdleHolds(const QString& application) {
    std::vector<std::unique_ptr<IdleHold>> holds;
    holds.push_back(screenSaverIdleHold([] { return QDBusConnection::sessionBus(); }, application));
    holds.push_back(loginIdleHold([] { return QDBusConnection::systemBus(); }, application));
    return holds;
}

}  // namespace pelkor
