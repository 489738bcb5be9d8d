// theme_switch.cpp - Applies the chosen appearance once per burst of requests, on the main
// executor.
#include "i18n/theme_switch.h"

#include <utility>

namespace pelkor {

ThemeSwitch::ThemeSwitch(Executor& main, Apply apply, InterfaceStyle applied)
    : executor_(main),
      apply_(std::move(apply)),
      applied_(applied),
      self_(std::make_shared<ThemeSwitch*>(this)) {}

ThemeSwitch::~ThemeSwitch() = default;

void ThemeSwitch::request(std::string theme) {
    requested_ = std::move(theme);
    const std::uint64_t generation = ++generation_;
    executor_.post([weak = std::weak_ptr<ThemeSwitch*>(self_), generation] {
        if (auto self = weak.lock()) {
            (*self)->run(generation);
        }
    });
}

void ThemeSwitch::run(std::uint64_t generation) {
    if (generation != generation_) {
        return;  // a later request does the work
    }
    const InterfaceStyle style = wanted();
    if (style == applied_) {
        return;
    }
    applied_ = style;
    apply_(style);
}

}  // namespace pelkor
