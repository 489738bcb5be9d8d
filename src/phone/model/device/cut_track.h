// cut_track.h - Follows the machine's reported position along the packed tool path.
#pragma once

#include <cstdint>
#include <string>

#include "gcode/check/job_sim.h"

namespace pelkor {

struct DeviceState;

// One job start's follower: each new status report is matched to the nearest point of the path
// a little ahead of the cursor; a match never moves the cursor back, and after six misses in a
// row on a moving machine the cursor goes on by the reported feed. Updated on the main thread
// once per preview evaluation.
class CutTrack {
  public:
    static constexpr double kCap = 0.995;       // share of the path the cursor may reach
    static constexpr double kFreshMs = 2500;    // a report older than this is stale
    static constexpr double kMatchMm = 1.05;    // a candidate closer than this matches
    static constexpr double kImproveMm = 0.05;  // a later candidate must be this much closer
    static constexpr double kBackOffMm = 0.8;   // the search starts this far behind
    static constexpr double kLookBackMm = 0.3;  // candidates this far behind still count
    static constexpr double kWindowMm = 12;     // the search reaches this far ahead
    static constexpr std::int64_t kDeadReckonAfter = 6;

    // The tracked length in mm. `pacedLength` is the paced cursor, taken by dead reckoning when
    // it is positive and shorter.
    double update(const JobSim::Packed& path, bool running, double startedAtMs, double nowMs,
                  const DeviceState& device, double pacedLength);

    double length() const { return len_; }
    bool matched() const { return matched_; }
    std::int64_t missed() const { return missed_; }
    // The interval of the last two reports as the window and dead reckoning use it.
    double lastIntervalMs() const { return intervalMs_; }

  private:
    double capped(const JobSim::Packed& path) const;

    double len_ = 0;
    double atMs_ = 0;
    bool matched_ = false;
    double lastStatusAt_ = 0;
    std::int64_t missed_ = 0;
    std::string stamp_;
    double intervalMs_ = 0;
};

// A state word of a moving machine: lower-cased, it begins with "run", "hold", "jog" or "home".
bool machineMoving(std::string_view stateWord);

}  // namespace pelkor
