// job_activity.h - Whether a job holds the machine: prepared, uploaded, streamed or running.
#pragma once

namespace pelkor {

class AppStore;

// A job is being prepared, uploaded to the card or streamed, or its record says running or
// paused (a card job runs on the machine with nothing streaming).
bool jobIsBusy(const AppStore& store);

}  // namespace pelkor
