// connect_checks.h - The read-only checks run on the machine right after each connection.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/cancel_token.h"
#include "platform/executor.h"
#include "platform/task.h"
#include "platform/worker_group.h"

namespace pelkor {

class AppStore;
class DeviceSession;
class KeyValueStore;
struct DeviceProfile;

// Which checks run, from the machine model's profile: homing with "$H", the controller's
// settings ("$$", $30 against the S maximum) and the G54 work offset ("$#").
struct ConnectCheckSwitches {
    bool autoHome = false;
    bool fetchOnConnect = false;
    bool checkOffsets = false;

    static ConnectCheckSwitches of(const DeviceProfile& profile);
    // The switches of the current device type's profile.
    static ConnectCheckSwitches current(const KeyValueStore& store);
    bool any() const { return autoHome || fetchOnConnect || checkOffsets; }
};

// How long each query collects reply lines; running out of time is no failure.
struct ConnectCheckWindows {
    Millis settings{3000};
    Millis offsets{1500};
};

struct G54Offset {
    double x = 0;
    double y = 0;
};

// The X and Y of the first "[G54:x,y" in a "$#" reply; none without one or with fewer than
// two numbers.
std::optional<G54Offset> parseG54Offset(std::string_view reply);

// One task per connection on the main executor; the results go to the console log and, for
// the two warnings, to the store's flash. Nothing here changes a machine setting. Destroy it
// before the store: it cancels the checks still running, which then touch nothing.
class ConnectChecks {
  public:
    explicit ConnectChecks(AppStore& store, ConnectCheckWindows windows = {});
    ~ConnectChecks();
    ConnectChecks(const ConnectChecks&) = delete;
    ConnectChecks& operator=(const ConnectChecks&) = delete;

    // Makes `session` run onConnect after every successful connection, replacing its hook.
    void installOn(DeviceSession& session);
    // Starts the checks of the current profile for a session that just connected; returns at
    // once. The handle is invalid when every check is off.
    TaskHandle<void> onConnect(DeviceSession& session);
    TaskHandle<void> onConnect(DeviceSession& session, const ConnectCheckSwitches& switches);

  private:
    AppStore& store_;
    ConnectCheckWindows windows_;
    CancelToken token_;
    DeviceSession* hooked_ = nullptr;
    WorkerGroup workers_;  // the checks' queries, waited for when the checks go
};

}  // namespace pelkor
