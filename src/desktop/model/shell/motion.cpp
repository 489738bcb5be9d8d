// motion.cpp - The timing of the screens' short animations.
#include "desktop/model/shell/motion.h"

#include <algorithm>
#include <cmath>

namespace pelkor {

// Turns elapsed time into positions, opacities and on/off states; the caller passes in the moment,
// so no clock or timer is read here. Slide keeps a start value, a target and a start time, and
// valueAt maps the linear share of the duration through easeOut. The remaining functions are plain
// arithmetic on their arguments.
double easeOut(double progress) {
    if (progress <= 0 || progress >= 1) {
        return progress <= 0 ? 0 : 1;
    }
    const double x = progress;
    // x(t) = 3(1-t)t²·0.58 + t³ is increasing: find t by bisection, then y(t).
    constexpr double kX1 = 0.58;
    auto bezier = [](double t, double p1, double p2) {
        const double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    double lo = 0;
    double hi = 1;
    // Each pass halves the bracket, so 40 passes leave it about 1e-12 wide.
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (bezier(mid, 0, kX1) < x ? lo : hi) = mid;
    }
    return bezier((lo + hi) / 2, 0, 1);
}

void Slide::moveTo(double target, Millis now) {
    // Must come first: valueAt still needs the old from_, to_ and start_.
    from_ = valueAt(now);
    to_ = target;
    start_ = now;
}

// start_ can stay stale, since equal ends already mean no movement.
void Slide::jumpTo(double value) {
    from_ = value;
    to_ = value;
}

double Slide::valueAt(Millis now) const {
    // Also keeps a zero duration out of the division below.
    if (from_ == to_ || duration_.count() <= 0) {
        return to_;
    }
    const double progress =
        static_cast<double>((now - start_).count()) / static_cast<double>(duration_.count());
    if (progress >= 1) {
        return to_;
    }
    return from_ + (to_ - from_) * easeOut(progress);
}

bool Slide::movingAt(Millis now) const {
    return from_ != to_ && now - start_ < duration_;
}

PushOffsets pushOffsets(double shown, bool rightToLeft) {
    const double side = rightToLeft ? -1 : 1;
    const double p = std::clamp(shown, 0.0, 1.0);
    // At 0 the pushed screen is a full width away; at 1 it is at 0 and the covered one at -1/3.
    return {-side * p / 3, side * (1 - p)};
}

int spinnerLead(Millis elapsed) {
    const long long steps = std::max<long long>(0, elapsed.count() / kSpinnerStep.count());
    return static_cast<int>(steps % kSpinnerSpokes);
}

double spokeOpacity(int spoke, int lead) {
    // The added turn keeps the remainder positive: lead 1, spoke 6 gives -5, then 3 steps behind.
    const int behind = ((lead - spoke) % kSpinnerSpokes + kSpinnerSpokes) % kSpinnerSpokes;
    return 1.0 - 0.75 * behind / (kSpinnerSpokes - 1);
}

bool caretShownAt(Millis sinceRestart, Millis period) {
    if (period.count() <= 0 || sinceRestart.count() < 0) {
        return true;
    }
    return sinceRestart.count() % period.count() < period.count() / 2;
}

}  // namespace pelkor
