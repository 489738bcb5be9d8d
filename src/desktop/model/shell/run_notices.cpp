// run_notices.cpp - The workspace notice as the job runner and the session speak through it.
#include "desktop/model/shell/run_notices.h"

#include "app/services/device_session.h"
#include "desktop/model/shell/mac_oob_toast.h"

namespace pelkor {

void noticeJobRuns(MacOOBToast& toast, LiveJobRunner::Hooks& hooks, const AppStore& store) {
    hooks.outOfBedNotice = toast.holdFunction(store);
    hooks.runBegins = [&toast] { toast.dropRefusal(); };
}

void noticeFraming(MacOOBToast& toast, DeviceSession& session) {
    session.setToast(toast.showFunction());
    session.setFrameHook([&toast] { toast.dropRefusal(); });
}

}  // namespace pelkor
