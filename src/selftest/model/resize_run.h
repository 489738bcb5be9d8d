// resize_run.h - What the steps of the resize checks share: the fixtures, installing them, the
// boxes read back, and the handle drags.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"
#include "geometry/shapes/xframe.h"
#include "model/design/design_element.h"

namespace pelkor {

class MacTools;
class MacWS;

// a ≈ b: closer than 0.01.
bool near(double a, double b);

// The fixtures, built once per run; fixtures with one letter share an id.
struct ResizeFixtures {
    DesignElement r, r90, r30, a, b, ga, gb, p, t, image;
};
ResizeFixtures buildResizeFixtures();

struct ResizeRun {
    MacWS& ws;
    MacTools& tools;
    std::vector<std::string>& lines;
    const ResizeFixtures& fx;

    void check(bool passed, const std::string& text) const;
    // The elements alone in the active project, no history, exactly them selected.
    void install(std::vector<DesignElement> elements) const;
    void lock(bool on) const;
    std::optional<DesignElement> element(std::string_view id) const;
    // The element's unrotated box; an empty box when it is gone.
    Rect box(std::string_view id) const;
    std::optional<XFrame> frame() const;
    // The handle's model point on the frame, turned with it.
    static Point handleModelPoint(const XFrame& frame, int handle);
    // Grabs the handle where it is, moves halfway from the press to the target, then to the
    // target, and lets go; nothing without a frame.
    void drag(int handle, Point target, bool shift = false, bool option = false) const;
    // Installs the element alone, sets the lock when one is given, drags; the element's box.
    Rect dragFresh(const DesignElement& element, std::optional<bool> lockOn, int handle,
                   Point target, bool shift = false, bool option = false) const;
    // Grabs the handle at `from`, one step to `to`, lets go.
    void directDrag(int handle, Point from, Point to, bool shift = false) const;
};

// Steps 32 to 59.
void appendFrameChecks(const ResizeRun& run);

}  // namespace pelkor
