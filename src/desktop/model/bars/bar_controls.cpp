// bar_controls.cpp - The small controls of the workspace bars: the step buttons' repeat, the
// anchor grid's cells and the drawn switch's size.
#include "desktop/model/bars/bar_controls.h"

#include <cmath>

namespace pelkor {

SpinRepeat::~SpinRepeat() {
    timer_.cancel();
}

void SpinRepeat::press(StepKeys keys) {
    if (!enabled_) {
        return;
    }
    pressed_ = true;
    keys_ = keys;
    timer_.cancel();
    if (onStep) {
        onStep(stepAmount(keys_, baseStep_) * sign_);
    }
    schedule(kFirstRepeat);
}

void SpinRepeat::release() {
    timer_.cancel();
    timer_ = TimerHandle();
    const bool was = pressed_;
    pressed_ = false;
    if (was && onGestureEnd) {
        onGestureEnd();
    }
}

void SpinRepeat::step() {
    // A button disabled during a hold keeps repeating but steps no more.
    if (enabled_ && onStep) {
        onStep(stepAmount(keys_, baseStep_) * sign_);
    }
    schedule(kRepeat);
}

void SpinRepeat::schedule(Millis delay) {
    timer_ = executor_.after(delay, [this] {
        if (pressed_) {
            step();
        }
    });
}

Rect AnchorGridGeometry::cellRect(int index) const {
    const int row = index / 3;
    const int column = index % 3;
    const Point m = margin();
    return {m.x + column * (cell() + columnGap()), m.y + row * (cell() + rowGap()), cell(), cell()};
}

std::optional<int> AnchorGridGeometry::indexAt(Point p) const {
    const double grow = small() ? 0 : 4;
    for (int i = 0; i < 9; ++i) {
        const Rect r = cellRect(i);
        if (p.x >= r.x - grow && p.x <= r.x + r.width + grow && p.y >= r.y - grow &&
            p.y <= r.y + r.height + grow) {
            return i;
        }
    }
    return std::nullopt;
}

SwitchSize linuxSwitchSize(double fontScale) {
    // std::lround rounds halves away from zero.
    const long h = std::lround(fontScale * 14 * 0.9);
    return {static_cast<int>(std::lround(1.83 * static_cast<double>(h))), static_cast<int>(h)};
}

}  // namespace pelkor
