// theme_switch.h - Applies the chosen appearance once per burst of requests, on the main executor.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "i18n/palette.h"
#include "platform/executor.h"

namespace pelkor {

// Rapid changes of the theme setting (every redraw hands it over again) collapse into one
// deferred pass: a request only records the theme and queues a check; the last request queued
// before the executor gets to them does the work, and the style is applied only when it differs
// from the one applied last. Used on the executor's thread.
class ThemeSwitch {
  public:
    using Apply = std::function<void(InterfaceStyle)>;

    // `applied` is the style in force before any request (the system's).
    ThemeSwitch(Executor& main, Apply apply, InterfaceStyle applied = InterfaceStyle::Unspecified);
    ~ThemeSwitch();
    ThemeSwitch(const ThemeSwitch&) = delete;
    ThemeSwitch& operator=(const ThemeSwitch&) = delete;

    // Asks for `theme` ("system", "light", "dark") to be applied after the current work.
    void request(std::string theme);

    const std::string& requested() const { return requested_; }
    InterfaceStyle applied() const { return applied_; }
    // The style of the theme asked for last: what a window that opens now should take.
    InterfaceStyle wanted() const { return interfaceStyleOf(requested_); }

  private:
    void run(std::uint64_t generation);

    Executor& executor_;
    Apply apply_;
    InterfaceStyle applied_;
    std::string requested_ = "system";
    std::uint64_t generation_ = 0;
    std::shared_ptr<ThemeSwitch*> self_;  // the queued checks' weak link
};

}  // namespace pelkor
