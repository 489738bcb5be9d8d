// run_notices.h - The workspace notice as the job runner and the session speak through it.
#pragma once

#include "job/live_job_runner.h"

namespace pelkor {

class AppStore;
class DeviceSession;
class MacOOBToast;

// The job runner's part: a start or resume that the work-area check refuses holds its reason
// in place of the start's progress notice, until dismissed or until a start or resume goes to
// the machine.
void noticeJobRuns(MacOOBToast& toast, LiveJobRunner::Hooks& hooks, const AppStore& store);

// The session's part: framing's short notices, and a framing that goes to the machine drops a
// held refusal as a run does.
void noticeFraming(MacOOBToast& toast, DeviceSession& session);

}  // namespace pelkor
