// simulator_transport.h - A small simulated GRBL machine behind the link interface.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "link/device_transport.h"
#include "platform/steady_time.h"

namespace pelkor {

// Answers command lines, real-time bytes and streamed programs from an in-memory machine:
// only jogs and homing take time, plain moves jump to their end point, every line is
// acknowledged after 8 ms, a homing once the machine is home (lines that come meanwhile wait
// for it). All time, the 8 ms included, comes from the given steady time, so
// tests drive it on ManualSteadyTime. Overlapping calls are serialised by one lock per effect.
class SimulatorTransport final : public DeviceTransport {
  public:
    // `time` must outlive the object.
    explicit SimulatorTransport(const SteadyTime& time = systemSteadyTime());

    std::string_view type() const override { return linkkind::kSimulator; }
    bool isVirtual() const override { return true; }
    bool connected() const override { return connected_.load(); }

    void disconnect() override { connected_.store(false); }
    std::string send(std::string_view cmd, const CancelToken& token) override;
    // One reply, like send: the window and the terminator are not used.
    std::string query(std::string_view cmd, std::chrono::milliseconds window,
                      std::optional<std::string_view> until, const CancelToken& token) override;
    std::string sendRealtime(std::string_view cmd, const CancelToken& token) override;
    // Ends a hold and acts as 0x18; no pause, no unlock.
    void softReset(const CancelToken& token) override;
    // Replies are not examined: a rejected line does not stop the program.
    void stream(const std::vector<std::string>& lines, const StreamHooks& hooks,
                const CancelToken& token) override;

    // The name the session shows for the machine.
    const std::string& name() const { return name_; }
    // Set by the session: the bed limits jogs in X and Y, the link flags.
    void setBedSize(double widthMm, double heightMm);
    void setConnected(bool connected) { connected_.store(connected); }
    void setHeld(bool held);

  private:
    struct Point {
        double x = 0, y = 0, z = 0;
    };

    // Waits 8 ms, then answers one command line.
    std::string execute(std::string_view cmd, const CancelToken& token);
    // Homes to the origin in kHomingSeconds and answers then.
    std::string home(const CancelToken& token);
    // Returns once no homing runs; a reset ends one at once.
    void waitWhileHoming(const CancelToken& token);
    // The rest hold mutex_.
    std::string runCommand(const std::string& t);
    std::string jog(std::string_view body);
    void applyModalAndMove(const std::string& t);
    void updateMotion();
    std::string statusLine();
    Point position() const { return {mx_, my_, mz_}; }
    Point offset() const { return {ox_, oy_, oz_}; }
    void startMove(const Point& to, double seconds);

    const SteadyTime& time_;
    const std::string name_ = "PELKOR Simulator";
    std::atomic<bool> connected_{false};

    std::mutex mutex_;
    bool held_ = false;
    double mx_ = 0, my_ = 0, mz_ = 0;
    double ox_ = 0, oy_ = 0, oz_ = 0;
    bool absolute_ = true;
    bool alarm_ = false;
    double bedW_ = 400, bedH_ = 400;
    Point mFrom_, mTo_;
    SteadyTime::Duration mStart_{};
    double mDur_ = 0;  // seconds
    bool moving_ = false;
    bool homing_ = false;
};

}  // namespace pelkor
