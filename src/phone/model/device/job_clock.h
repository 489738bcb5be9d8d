// job_clock.h - The active time of a job: wall-clock time since its start less its pauses.
#pragma once

namespace pelkor {

// When a job started and how long it was paused; 0 means not set.
struct JobTimes {
    double startedAtMs = 0;
    double pausedTotalMs = 0;
    double pauseBeganMs = 0;  // the open pause; 0 when none
};

// now − start − finished pauses − the open pause (never below 0); not raised, so callers can
// tell a start in the future. Only meaningful when the job has started.
double rawElapsedMs(const JobTimes& times, double nowMs);
// The same raised to 0, and 0 before a start or when it is not a number. It stands still while
// a pause is open.
double activeElapsedMs(const JobTimes& times, double nowMs);

}  // namespace pelkor
