// hold_jog.cpp - The press of a jog pad button.
#include "desktop/model/machine/hold_jog.h"

#include <utility>

namespace pelkor {

HoldJog::HoldJog(Executor& executor, Actions actions)
    : executor_(executor), actions_(std::move(actions)) {}

HoldJog::~HoldJog() {
    // Also cancels a pending timer, which is the only thing that reaches this object later.
    abandon();
}

void HoldJog::press() {
    if (!enabled_ || down_) {
        return;
    }
    down_ = true;
    holding_ = false;
    timer_ = executor_.after(kHoldDelay, [this] { onTimer(); });
}

void HoldJog::onTimer() {
    if (!down_ || holding_) {
        return;
    }
    if (actions_.canHold && !actions_.canHold()) {
        return;
    }
    holding_ = true;
    if (actions_.holdStart) {
        actions_.holdStart();
    }
}

void HoldJog::release() {
    finish(true);
}

void HoldJog::abandon() {
    finish(false);
}

void HoldJog::finish(bool released) {
    if (!down_) {
        return;
    }
    timer_.cancel();
    down_ = false;
    const bool held = std::exchange(holding_, false);
    if (held) {
        if (actions_.holdEnd) {
            actions_.holdEnd();
        }
    } else if (released && actions_.tap) {
        actions_.tap();
    }
}

}  // namespace pelkor
