// dbus_stand_ins.h - Private D-Bus daemons, and stand-ins for the screen saver and logind on them.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QThread>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/dbus_idle_holds.h"
#include "platform/temp_dir.h"

namespace pelkor::test {

// Runs the main thread's events, and then `also`, until `done` holds or `limit` passes. The
// default limit guards against a hang only: a D-Bus round trip on a loaded machine takes long.
inline bool pumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(60),
                      const std::function<void()>& also = {}) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (also) {
            also();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A dbus-daemon of the test's own, listening in `folder`, ended with the object. Started with a
// plain fork, not QProcess: QProcess starts its child the vfork way (clone with CLONE_VM |
// CLONE_VFORK), and the child, running on the starting thread's memory past ThreadSanitizer's
// fork handling, would leave the test thread's record of locks unusable.
class PrivateBus {
  public:
    PrivateBus(const std::filesystem::path& folder, const std::string& name) {
        const std::filesystem::path config = folder / (name + ".conf");
        std::ofstream(config)
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
               "1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:path="
            << (folder / name).string()
            << "</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n";
        const std::string configArgument = "--config-file=" + config.string();
        int printed[2] = {-1, -1};
        if (::pipe2(printed, O_CLOEXEC) != 0) {
            return;
        }
        daemon_ = ::fork();
        if (daemon_ == 0) {
            ::dup2(printed[1], STDOUT_FILENO);
            ::execlp("dbus-daemon", "dbus-daemon", configArgument.c_str(), "--nofork",
                     "--print-address", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(printed[1]);
        output_ = printed[0];
        if (daemon_ < 0) {
            return;
        }
        // Its first line; none when it could not start.
        std::string line;
        char c = 0;
        while (::read(output_, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        address_ = QString::fromStdString(line).trimmed();
    }
    ~PrivateBus() {
        if (daemon_ > 0) {
            ::kill(daemon_, SIGTERM);
            ::waitpid(daemon_, nullptr, 0);
        }
        if (output_ >= 0) {
            ::close(output_);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start (dbus-daemon missing).
    const QString& address() const { return address_; }

  private:
    pid_t daemon_ = -1;
    int output_ = -1;  // kept open: the daemon may write more
    QString address_;
};

// What the stand-ins were asked, in order. Plain strings: a copy for the test shares no Qt data
// with the services' thread.
struct StandInCalls {
    std::vector<std::vector<std::string>> screenSaverInhibits;  // application, reason
    std::vector<uint> cookies;                                  // answered to them
    std::vector<uint> unInhibits;
    std::vector<std::vector<std::string>> loginInhibits;  // what, who, why, mode
    std::vector<int> heldEnds;  // our ends of the descriptors handed out, one a login inhibit
};

// `org.freedesktop.ScreenSaver` on the session bus and `org.freedesktop.login1` on the system
// bus, served on a thread of their own as the desktop's would be in processes of their own.
class StandInServices {
  public:
    StandInServices(const QString& sessionAddress, const QString& systemAddress) {
        static int made = 0;
        const QString suffix = QString::number(++made);
        sessionName_ = QStringLiteral("stand-in-session-") + suffix;
        systemName_ = QStringLiteral("stand-in-system-") + suffix;
        thread_.start();
        screenSaver_.moveToThread(&thread_);
        login_.moveToThread(&thread_);
        QDBusConnection session = QDBusConnection::connectToBus(sessionAddress, sessionName_);
        session.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                      &screenSaver_);
        session.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
        QDBusConnection system = QDBusConnection::connectToBus(systemAddress, systemName_);
        system.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &login_);
        system.registerService(QStringLiteral("org.freedesktop.login1"));
        ready_ = session.isConnected() && system.isConnected();
    }
    ~StandInServices() {
        QDBusConnection::disconnectFromBus(sessionName_);
        QDBusConnection::disconnectFromBus(systemName_);
        thread_.quit();
        thread_.wait();
        // The thread's end is handed over inside Qt, which the race checker cannot see: the
        // lock its calls were recorded under orders them before what is freed here.
        std::lock_guard lock(mutex_);
        for (int end : calls_.heldEnds) {
            ::close(end);
        }
    }
    StandInServices(const StandInServices&) = delete;
    StandInServices& operator=(const StandInServices&) = delete;

    bool ready() const { return ready_; }
    StandInCalls calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Whether every copy of the `index`-th descriptor handed out has been closed.
    bool descriptorClosed(std::size_t index) const {
        std::lock_guard lock(mutex_);
        pollfd end{calls_.heldEnds.at(index), POLLIN, 0};
        return ::poll(&end, 1, 0) == 1 && (end.revents & POLLHUP) != 0;
    }

  private:
    using Handler = std::function<QDBusMessage(const QDBusMessage&)>;

    // Answers the calls of one object path through `handler`.
    class Service final : public QDBusVirtualObject {
      public:
        explicit Service(Handler handler) : handler_(std::move(handler)) {}
        QString introspect(const QString&) const override { return {}; }
        bool handleMessage(const QDBusMessage& message,
                           const QDBusConnection& connection) override {
            if (message.type() != QDBusMessage::MethodCallMessage) {
                return false;
            }
            connection.send(handler_(message));
            return true;
        }

      private:
        Handler handler_;
    };

    QDBusMessage screenSaverCall(const QDBusMessage& call) {
        const QList<QVariant> args = call.arguments();
        std::lock_guard lock(mutex_);
        if (call.member() == QLatin1String("Inhibit") && args.size() == 2) {
            calls_.screenSaverInhibits.push_back(
                {args[0].toString().toStdString(), args[1].toString().toStdString()});
            calls_.cookies.push_back(nextCookie_++);
            return call.createReply(QVariant::fromValue(calls_.cookies.back()));
        }
        if (call.member() == QLatin1String("UnInhibit") && args.size() == 1) {
            calls_.unInhibits.push_back(args[0].toUInt());
            return call.createReply();
        }
        return call.createErrorReply(QDBusError::UnknownMethod, call.member());
    }

    QDBusMessage loginCall(const QDBusMessage& call) {
        const QList<QVariant> args = call.arguments();
        int ends[2] = {-1, -1};
        if (call.member() != QLatin1String("Inhibit") || args.size() != 4 ||
            ::pipe2(ends, O_CLOEXEC) != 0) {
            return call.createErrorReply(QDBusError::UnknownMethod, call.member());
        }
        std::lock_guard lock(mutex_);
        calls_.loginInhibits.push_back(
            {args[0].toString().toStdString(), args[1].toString().toStdString(),
             args[2].toString().toStdString(), args[3].toString().toStdString()});
        calls_.heldEnds.push_back(ends[0]);
        // The reply carries a copy; the caller's is then the only one left.
        QDBusMessage reply =
            call.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(ends[1])));
        ::close(ends[1]);
        return reply;
    }

    mutable std::mutex mutex_;
    StandInCalls calls_;
    uint nextCookie_ = 41;
    QThread thread_;
    Service screenSaver_{[this](const QDBusMessage& call) { return screenSaverCall(call); }};
    Service login_{[this](const QDBusMessage& call) { return loginCall(call); }};
    QString sessionName_;
    QString systemName_;
    bool ready_ = false;
};

// A desktop of the test's own: two private buses standing for the session's and the system's,
// the stand-ins on them, and the program's connections to them, closed at the end.
class StandInDesktop {
  public:
    StandInDesktop() = default;
    ~StandInDesktop() {
        for (const QString& name : names_) {
            QDBusConnection::disconnectFromBus(name);
        }
    }
    StandInDesktop(const StandInDesktop&) = delete;
    StandInDesktop& operator=(const StandInDesktop&) = delete;

    // Empty when everything is in place, else what is missing.
    std::string problem() const {
        if (sessionBus.address().isEmpty() || systemBus.address().isEmpty()) {
            return "dbus-daemon did not start (scripts/install-deps.sh installs it)";
        }
        return standIns.ready() ? std::string() : "the stand-ins did not reach their buses";
    }
    // A connection of its own to the bus at `address`, as the program's would be.
    DBusConnector connectorTo(const QString& address) {
        names_.push_back(QStringLiteral("program-") + QString::number(names_.size()));
        return [address, name = names_.back()] {
            return QDBusConnection::connectToBus(address, name);
        };
    }
    // An address where no bus listens.
    QString noBus() const {
        return QStringLiteral("unix:path=") +
               QString::fromStdString((folder_.path() / "none").string());
    }

  private:
    TempDir folder_;
    std::vector<QString> names_;

  public:
    PrivateBus sessionBus{folder_.path(), "session"};
    PrivateBus systemBus{folder_.path(), "system"};
    StandInServices standIns{sessionBus.address(), systemBus.address()};
};

}  // namespace pelkor::test
