// self_test_dispatcher.h - Starts the self-tests a launch asks for, once, when the workspace
// has appeared.
#pragma once

namespace pelkor {

class SelfTestContext;

// The workspace's appear calls dispatch each time; only the first call does anything: it puts
// each requested test on the main queue after its delay, starts the main-window screenshots
// when asked, and runs the geometry test at once, after all scheduling.
class SelfTestDispatcher {
  public:
    explicit SelfTestDispatcher(const SelfTestContext& context) : context_(context) {}

    void dispatch();
    bool dispatched() const { return dispatched_; }

  private:
    const SelfTestContext& context_;
    bool dispatched_ = false;
};

}  // namespace pelkor
