// stream_progress.cpp - Which acknowledged lines of a stream are published, and which also saved.
#include "job/stream_progress.h"

#include <algorithm>
#include <limits>

namespace pelkor {

// Thins the acknowledgements of a running stream into publications, some of them marked for
// saving. begin() resets the counters, the last percent and both times; acknowledge() then turns
// the handled count into a line of the program and compares percent and elapsed time with what it
// last recorded. Each counter is atomic by itself, so another thread can read one at any time but
// gets no consistent view of several.
int percentOf(std::int64_t sent, std::int64_t total) {
    const double denominator = total < 2 ? 1.0 : static_cast<double>(total);
    const double percent = static_cast<double>(sent) * 100.0 / denominator;
    return static_cast<int>(std::clamp(percent, 0.0, 100.0));
}

void StreamProgress::begin(std::int64_t start, std::int64_t total) {
    start_ = start;
    total_ = total;
    sent_ = start;
    // percentOf never gives -1, so the first acknowledgement always counts as a changed percent.
    lastPercent_ = -1;
    // Never yet: on a steady clock, whose zero may be a moment ago, the first line is due.
    lastEmitAtMs_ = -std::numeric_limits<double>::infinity();
    lastCheckpointAtMs_ = -std::numeric_limits<double>::infinity();
}

std::optional<StreamProgress::Publication> StreamProgress::acknowledge(std::int64_t handled,
                                                                       double nowMs) {
    const std::int64_t total = total_.load();
    const std::int64_t raw = start_.load() + handled;
    // Start 90 with 20 handled of 100 lines gives raw 110 but sent 100.
    const std::int64_t sent = std::min(raw, total);
    sent_ = sent;
    const int percent = percentOf(sent, total);
    const bool saveDue =
        sent % kSaveEveryLines == 0 || nowMs - lastCheckpointAtMs_.load() >= kSaveEveryMs;

    bool publish = false;
    if (percent == lastPercent_.load()) {
        // An unchanged percent goes out only along with a save.
        publish = saveDue;
    } else if (percent == 0 || percent == 100 || raw >= total) {
        lastPercent_ = percent;
        lastEmitAtMs_ = nowMs;
        publish = true;
    } else if (nowMs - lastEmitAtMs_.load() >= kPublishEveryMs) {
        lastPercent_ = percent;
        lastEmitAtMs_ = nowMs;
        publish = true;
    } else {
        // A publication made here leaves lastPercent_ and lastEmitAtMs_ alone, so the new percent
        // still counts as changed and goes out once the 200 ms have passed.
        publish = saveDue;
    }
    if (!publish) {
        return std::nullopt;
    }
    // Every branch above publishes when a save is due, so the early return never drops one.
    if (saveDue) {
        lastCheckpointAtMs_ = nowMs;
    }
    return Publication{sent, total, percent, saveDue};
}

}  // namespace pelkor
