// cut_track.cpp - Follows the machine's reported position along the packed tool path.
#include "phone/model/device/cut_track.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "model/device/device_state.h"
#include "phone/model/device/job_texts.h"

namespace pelkor {

namespace {

// Estimates how far along the tool path the machine has got, using its status reports. update
// starts afresh for each new job start, then takes a fresh, unseen report during a run and looks
// for the nearest path segment in a window around the cursor len_. A match can advance the cursor,
// and enough misses in a row advance it by feed and time instead. Calls that bring nothing new
// return the cursor, capped to a share of the path.
constexpr double kShortestPathMm = 0.01;
constexpr double kFirstIntervalMs = 400;
constexpr double kMinIntervalMs = 50;
constexpr double kMaxIntervalMs = 3000;
constexpr double kWindowSlackMm = 6;
constexpr double kDegenerateSq = 1e-12;

}  // namespace

bool machineMoving(std::string_view stateWord) {
    std::string lower(stateWord);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::string_view word : {"run", "hold", "jog", "home"}) {
        // Testing the prefix lets a word with a suffix, such as "Hold:0", count as well.
        if (lower.starts_with(word)) {
            return true;
        }
    }
    return false;
}

double CutTrack::capped(const JobSim::Packed& path) const {
    return std::min(kCap * path.totalLen, len_);
}

double CutTrack::update(const JobSim::Packed& path, bool running, double startedAtMs, double nowMs,
                        const DeviceState& device, double pacedLength) {
    std::string stamp = shortestDecimal(startedAtMs);
    if (stamp != stamp_) {
        *this = CutTrack();
        // The reset above clears stamp_ too, so the new stamp is stored after it; otherwise the
        // next call would reset again.
        stamp_ = std::move(stamp);
    }
    if (path.totalLen <= kShortestPathMm) {
        return 0;
    }
    // A repeated evaluation at the same time must not process the report or count a miss twice.
    if (atMs_ > 0 && atMs_ == nowMs) {
        return capped(path);
    }
    atMs_ = nowMs;
    const double reportAt = device.lastStatusAt;
    if (!(reportAt > 0) || nowMs - reportAt >= kFreshMs) {
        return capped(path);
    }
    if (!running) {
        // Marks the report as seen, so it cannot move the cursor once the job runs, and the next
        // interval is measured from it.
        lastStatusAt_ = reportAt;
        return capped(path);
    }
    if (reportAt == lastStatusAt_) {
        return capped(path);
    }
    intervalMs_ = lastStatusAt_ > 0
                      ? std::clamp(reportAt - lastStatusAt_, kMinIntervalMs, kMaxIntervalMs)
                      : kFirstIntervalMs;
    lastStatusAt_ = reportAt;
    const double feed = device.feedRate;
    const bool moving = machineMoving(device.state);

    // Until the first match the search covers the whole path from its start.
    double windowLen = std::max(1.0, path.totalLen);
    double searchStart = 0;
    if (matched_) {
        windowLen = kWindowMm;
        if (feed > 1) {
            // Feed is per minute and the interval in ms: 6000 mm/min over 400 ms is 40 mm, so the
            // window grows from 12 to 46 mm.
            windowLen = std::max(windowLen, feed * intervalMs_ / 60000 + kWindowSlackMm);
        }
        searchStart = std::max(0.0, len_ - kBackOffMm);
    }
    const double windowEnd = searchStart + std::max(windowLen, 1.0);

    const double x = device.mposX;
    const double y = device.mposY;
    double threshold = kMatchMm;
    bool found = false;
    double best = 0;
    const std::size_t n = path.segs.size();
    for (std::size_t i = path.segmentIndexAtLength(std::max(0.0, searchStart - kLookBackMm));
         i < n && path.prefix[i] <= windowEnd; ++i) {
        const JobSim::Seg& s = path.segs[i];
        const double dx = s.bx - s.ax;
        const double dy = s.by - s.ay;
        const double sq = dx * dx + dy * dy;
        double t = 0;
        // A segment of almost no length would divide by about zero, so its start point is used.
        if (sq >= kDegenerateSq) {
            t = std::clamp(((x - s.ax) * dx + (y - s.ay) * dy) / sq, 0.0, 1.0);
        }
        const double candidate = path.prefix[i] + t * s.len;
        if (searchStart - candidate > kLookBackMm) {
            continue;
        }
        const double distance = std::hypot(x - (s.ax + t * dx), y - (s.ay + t * dy));
        if (distance < threshold) {
            found = true;
            best = candidate;
            // Where the path passes the same spot again, a later pass wins only if clearly closer:
            // after a hit at 0.30 mm it must be under 0.25 mm.
            threshold = distance - kImproveMm;
        }
    }
    if (found && searchStart - best <= kBackOffMm) {
        len_ = std::min(kCap * path.totalLen, std::max(len_, best));
        matched_ = true;
        missed_ = 0;
        return len_;
    }
    ++missed_;
    if (feed > 1 && moving && missed_ >= kDeadReckonAfter) {
        // 1200 mm/min over 500 ms adds 10 mm. A positive paced length below that sum replaces it,
        // even one behind len_.
        double reckoned = len_ + feed * intervalMs_ / 60000;
        if (pacedLength > 0 && pacedLength < reckoned) {
            reckoned = pacedLength;
        }
        len_ = std::min(kCap * path.totalLen, reckoned);
    }
    return capped(path);
}

}  // namespace pelkor
