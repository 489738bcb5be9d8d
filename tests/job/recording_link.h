// recording_link.h - The simulated machine, keeping the programs it was given to stream.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/error.h"
#include "simulator_relay.h"

namespace pelkor::test {

// Streams on the simulator; with `interrupt`, the link is lost before the first line, so the
// job ends interrupted and keeps its checkpoint and copy.
class RecordingLink final : public SimulatorRelay {
  public:
    RecordingLink(std::shared_ptr<SimulatorTransport> sim, bool interrupt)
        : SimulatorRelay(std::move(sim)), interrupt_(interrupt) {}

    void stream(const std::vector<std::string>& lines, const StreamHooks& hooks,
                const CancelToken& token) override {
        {
            std::lock_guard lock(mutex_);
            streamed_.push_back(lines);
        }
        if (interrupt_) {
            throw CancelledError();
        }
        SimulatorRelay::stream(lines, hooks, token);
    }

    // Every program streamed, in order.
    std::vector<std::vector<std::string>> streamed() const {
        std::lock_guard lock(mutex_);
        return streamed_;
    }

  private:
    bool interrupt_;
    mutable std::mutex mutex_;
    std::vector<std::vector<std::string>> streamed_;
};

}  // namespace pelkor::test
