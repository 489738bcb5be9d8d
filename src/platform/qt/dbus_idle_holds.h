// dbus_idle_holds.h - The Linux desktop's idle holds over D-Bus: the screen saver and logind.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/idle_hold.h"

namespace pelkor {

// Makes the connection to a bus. It runs off the main thread: a bus that takes its time over
// the greeting holds its caller as long.
using DBusConnector = std::function<QDBusConnection()>;

// The session's `org.freedesktop.ScreenSaver`: `Inhibit(application, reason)` answers with a
// cookie, which `UnInhibit` gives back.
std::unique_ptr<IdleHold> screenSaverIdleHold(DBusConnector bus, QString application);

// logind's `Inhibit("idle", application, reason, "block")`: the hold lasts as long as the
// descriptor it answers with stays open. Only idleness is held off; the user's own suspend
// still happens.
std::unique_ptr<IdleHold> loginIdleHold(DBusConnector bus, QString application);

// Both, on the session and system buses the environment names. Nothing is connected until the
// first ask.
std::vector<std::unique_ptr<IdleHold>> desktopIdleHolds(const QString& application);

}  // namespace pelkor
