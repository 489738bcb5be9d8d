// stream_progress.h - Which acknowledged lines of a stream are published, and which also saved.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

namespace pelkor {

// The counters of one stream. begin() runs on the main thread before the stream starts;
// acknowledge() then runs on the link's thread alone; the main thread may read sent() at any
// time (it may see the value of the previous acknowledgement).
class StreamProgress {
  public:
    static constexpr std::int64_t kSaveEveryLines = 150;
    static constexpr double kSaveEveryMs = 15000;
    static constexpr double kPublishEveryMs = 200;

    struct Publication {
        std::int64_t sent = 0;
        std::int64_t total = 0;
        int percent = 0;
        bool saveNow = false;  // save the state at once

        bool operator==(const Publication&) const = default;
    };

    // A stream of `total` lines that starts at line `start` (already limited to 0…total).
    void begin(std::int64_t start, std::int64_t total);
    // `handled` entries of the handed lines are done, at steady `nowMs`: what to publish,
    // if anything. At most one changed percent between 1 and 99 per 200 ms; 0, 100 and the
    // last line always; a save every 150 lines and whenever 15 s passed since the last.
    std::optional<Publication> acknowledge(std::int64_t handled, double nowMs);

    // The program's line the stream started at.
    std::int64_t start() const { return start_.load(); }
    // Lines of the program acknowledged so far, counted from its first line.
    std::int64_t sent() const { return sent_.load(); }
    int lastReportedProgress() const { return lastPercent_.load(); }

  private:
    std::atomic<std::int64_t> start_{0};
    std::atomic<std::int64_t> total_{0};
    std::atomic<std::int64_t> sent_{0};
    std::atomic<int> lastPercent_{-1};
    std::atomic<double> lastEmitAtMs_{0};
    std::atomic<double> lastCheckpointAtMs_{0};
};

// sent × 100 / total (1 for a total under 2), truncated, at most 100.
int percentOf(std::int64_t sent, std::int64_t total);

}  // namespace pelkor
