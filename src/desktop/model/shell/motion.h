// motion.h - The timing of the screens' short animations, as functions of the time elapsed:
// an ease-out slide, the busy spinner's turn and the caret's blink. The widgets only ask what
// to draw at a moment and run a timer while something moves.
#pragma once

#include "platform/executor.h"

namespace pelkor {

// The standard ease-out curve, a cubic Bézier through (0, 0), (0, 0), (0.58, 1), (1, 1): the
// share of the way covered after a share `progress` of the time, both 0 to 1.
double easeOut(double progress);

// A value that slides to a target over a fixed time with ease-out. A new target given mid-way
// starts from the value shown at that moment, so a reversal never jumps.
class Slide {
  public:
    explicit Slide(Millis duration, double value = 0)
        : duration_(duration), from_(value), to_(value) {}

    void moveTo(double target, Millis now);
    // Takes the value at once, without moving.
    void jumpTo(double value);
    double valueAt(Millis now) const;
    bool movingAt(Millis now) const;
    double target() const { return to_; }

  private:
    Millis duration_;
    double from_;
    double to_;
    Millis start_{0};
};

// A screen pushed onto a navigation stack slides in from the trailing edge over kPushTime while
// the screen it covers moves a third of the way out the other side; going back runs it in
// reverse. Offsets are shares of the width, positive to the right; right-to-left mirrors them.
inline constexpr Millis kPushTime{350};
struct PushOffsets {
    double under = 0;  // the screen that stays below the stack's top
    double over = 0;   // the pushed screen
};
// `shown` runs 0 to 1 (eased) from the first screen alone to the pushed one in place.
PushOffsets pushOffsets(double shown, bool rightToLeft);

// The busy spinner: eight spokes round a circle, the brightest one stepping on clockwise every
// 100 ms (a turn in 0.8 s); the spokes behind it fade.
inline constexpr int kSpinnerSpokes = 8;
inline constexpr Millis kSpinnerStep{100};
// The brightest spoke after `elapsed`, 0 at the top, counting clockwise.
int spinnerLead(Millis elapsed);
// The opacity of a spoke while `lead` is the brightest: 1 for it, less for each step behind.
double spokeOpacity(int spoke, int lead);

// The caret is shown in the first half of each blink period counted from its last restart
// (a key or a click restarts it); a period of zero or less never hides it.
bool caretShownAt(Millis sinceRestart, Millis period);

}  // namespace pelkor
