// job_clock.cpp - The active time of a job.
#include "phone/model/device/job_clock.h"

#include <algorithm>
#include <cmath>

namespace pelkor {

double rawElapsedMs(const JobTimes& times, double nowMs) {
    // A pause stamped later than `nowMs` counts as 0, so it can't lengthen the elapsed time.
    const double openPause = times.pauseBeganMs > 0 ? std::max(0.0, nowMs - times.pauseBeganMs) : 0;
    return nowMs - times.startedAtMs - times.pausedTotalMs - openPause;
}

double activeElapsedMs(const JobTimes& times, double nowMs) {
    // The negated test also turns away a start that is not a number.
    if (!(times.startedAtMs > 0)) {
        return 0;
    }
    const double e = rawElapsedMs(times, nowMs);
    return std::isnan(e) || e < 0 ? 0 : e;
}

}  // namespace pelkor
