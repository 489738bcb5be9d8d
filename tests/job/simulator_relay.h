// simulator_relay.h - A link that hands every call to the simulated machine, for links in tests
// that change one thing about it.
#pragma once

#include <memory>
#include <string>

#include "link/simulator_transport.h"

namespace pelkor::test {

// Forwards the transport calls to one shared SimulatorTransport, so that a test link can derive
// from it and override just the call it wants to change. Arguments and results pass through
// untouched, and the shared pointer, the only state here, keeps the simulator alive as long as the
// relay. The pointer is used without a check, so it must not be null.
class SimulatorRelay : public DeviceTransport {
  public:
    explicit SimulatorRelay(std::shared_ptr<SimulatorTransport> sim) : sim_(std::move(sim)) {}

    std::string_view type() const override { return sim_->type(); }
    // Answered here instead of asked of the simulator, so the answer needs no call through the
    // pointer.
    bool isVirtual() const override { return true; }
    bool connected() const override { return sim_->connected(); }
    void disconnect() override { sim_->disconnect(); }
    std::string send(std::string_view cmd, const CancelToken& token) override {
        return sim_->send(cmd, token);
    }
    std::string query(std::string_view cmd, std::chrono::milliseconds window,
                      std::optional<std::string_view> until, const CancelToken& token) override {
        return sim_->query(cmd, window, until, token);
    }
    std::string sendRealtime(std::string_view cmd, const CancelToken& token) override {
        return sim_->sendRealtime(cmd, token);
    }
    void softReset(const CancelToken& token) override { sim_->softReset(token); }
    void stream(const std::vector<std::string>& lines, const StreamHooks& hooks,
                const CancelToken& token) override {
        sim_->stream(lines, hooks, token);
    }

  private:
    std::shared_ptr<SimulatorTransport> sim_;
};

}  // namespace pelkor::test
