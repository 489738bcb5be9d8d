// bar_controls.h - The small controls of the workspace bars: the step buttons' repeat, the
// anchor grid's cells and the drawn switch's size.
#pragma once

#include <functional>
#include <optional>

#include "desktop/model/bars/num_field_model.h"
#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"
#include "platform/executor.h"

namespace pelkor {

// A step button held down: one step at once, the next 400 ms later, then one every 70 ms
// until the release. The keys held at the press choose the step size throughout.
class SpinRepeat {
  public:
    static constexpr Millis kFirstRepeat{400};
    static constexpr Millis kRepeat{70};

    SpinRepeat(Executor& executor, double sign, double baseStep)
        : executor_(executor), sign_(sign), baseStep_(baseStep) {}
    ~SpinRepeat();
    SpinRepeat(const SpinRepeat&) = delete;
    SpinRepeat& operator=(const SpinRepeat&) = delete;

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }
    bool pressed() const { return pressed_; }
    void setBaseStep(double step) { baseStep_ = step; }
    // Nothing at all while disabled.
    void press(StepKeys keys);
    // Also for a cancelled press: stops the repeat and reports the end of the gesture.
    void release();

    std::function<void(double)> onStep;
    std::function<void()> onGestureEnd;

  private:
    void step();
    void schedule(Millis delay);

    Executor& executor_;
    double sign_;
    double baseStep_;
    bool enabled_ = true;
    bool pressed_ = false;
    StepKeys keys_;
    TimerHandle timer_;
};

// The anchor grid: 3 × 3 points, index = row × 3 + column, row 0 at the top.
struct AnchorGridGeometry {
    double dot = 11;  // 11 or less: the small drawing; larger: the framed large drawing

    bool small() const { return dot <= 11; }
    // The drawn size of one point.
    double cell() const { return small() ? 11 : dot; }
    double columnGap() const { return small() ? 3 : 0.6 * dot; }
    double rowGap() const { return small() ? 3 : 0.5 * dot; }
    // The margin around the points: none for the small drawing.
    Point margin() const { return small() ? Point{0, 0} : Point{0.6 * dot, 0.45 * dot}; }
    double width() const { return 2 * margin().x + 3 * cell() + 2 * columnGap(); }
    double height() const { return 2 * margin().y + 3 * cell() + 2 * rowGap(); }
    Rect cellRect(int index) const;
    // The point under a position; the large drawing's points take 4 pt more on every side.
    std::optional<int> indexAt(Point p) const;
};

// The drawn on/off switch: its height follows the font scale, its width 1.83 times that.
struct SwitchSize {
    int width = 0;
    int height = 0;

    bool operator==(const SwitchSize&) const = default;
};
SwitchSize linuxSwitchSize(double fontScale);
// A click slides the switch's knob over this time, with ease-out.
inline constexpr Millis kSwitchSlide{120};

}  // namespace pelkor
