// quit_on_signal.cpp - Ends the Qt event loops cleanly on SIGINT, SIGTERM or SIGHUP.
#include "desktop/shell/quit_on_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <utility>

namespace pelkor {

namespace {

int signalPipe[2] = {-1, -1};

struct SignalAction {
    const void* owner = nullptr;
    std::function<void()> run;
};

SignalAction& signalAction() {
    static SignalAction action;
    return action;
}

extern "C" void onTerminationSignal(int) {
    int savedErrno = errno;
    char byte = 1;
    [[maybe_unused]] auto written = write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

void quitOnTerminationSignals() {
    if (signalPipe[0] >= 0) {
        return;
    }
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;  // the default signal actions stay in force
    }
    auto* notifier =
        new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[16];
        while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        if (const std::function<void()> action = signalAction().run) {
            action();  // it ends the loops itself once what it keeps is on disk
            return;
        }
        // quit() would only end the main loop, and only once it runs; exit() ends a notice's
        // loop too.
        QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(sig, &action, nullptr);
    }
}

void setTerminationSignalAction(const void* owner, std::function<void()> action) {
    signalAction() = SignalAction{owner, std::move(action)};
}

void clearTerminationSignalAction(const void* owner) {
    if (signalAction().owner == owner) {
        signalAction() = SignalAction{};
    }
}

}  // namespace pelkor
