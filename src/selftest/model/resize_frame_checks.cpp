// resize_frame_checks.cpp - The hover hint, the rotate arrows, skewing, and where each handle
// square sits on screen with its hit area and cursor (steps 32 to 59 of the resize checks).
#include <algorithm>
#include <cmath>

#include "desktop/model/select/frame_drawing.h"
#include "desktop/model/select/selection_frame.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/workspace/mac_ws.h"
#include "selftest/model/check_format.h"
#include "selftest/model/resize_run.h"

namespace pelkor {

namespace {

Point plus(Point p, double dx, double dy) {
    return {p.x + dx, p.y + dy};
}

// The axes are worked out anew on each call, so the point also fits after the zoom has changed.
Point screenPoint(const ResizeRun& run, const XFrame& frame, int handle) {
    return handleScreenPoint(run.ws, frame, frameAxes(run.ws, frame), handle);
}

std::vector<int> indicesOf(const std::vector<PlacedHandle>& handles) {
    std::vector<int> indices;
    for (const PlacedHandle& h : handles) {
        indices.push_back(h.index);
    }
    return indices;
}

bool shows(const std::vector<PlacedHandle>& handles, int index) {
    return std::any_of(handles.begin(), handles.end(),
                       [&](const PlacedHandle& h) { return h.index == index; });
}

// The `along` coordinate of the first outline's points whose `at` coordinate is ≈ value,
// ascending. A skewed rectangle is a polyline of one outline (a shape of several outlines a
// path); a closed outline's repeated first point counts once.
std::vector<double> outlineCoordinates(const ResizeRun& run, bool xAt, double value) {
    // Skewing changes the element's type but must keep its id, so the rectangle's id still finds
    // it. An element that is still a rectangle gives no outline and therefore an empty list.
    const std::optional<DesignElement> e = run.element(run.fx.r.id);
    std::vector<PointF> outline;
    if (e && e->type == "polyline" && e->points) {
        outline = *e->points;
    } else if (e && e->type == "path" && e->paths && !e->paths->empty()) {
        outline = e->paths->front();
    }
    if (outline.size() > 1 && near(outline.front().x, outline.back().x) &&
        near(outline.front().y, outline.back().y)) {
        outline.pop_back();
    }
    std::vector<double> found;
    for (const PointF& p : outline) {
        if (near(xAt ? p.x : p.y, value)) {
            found.push_back(xAt ? p.y : p.x);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

bool isPointBased(const std::optional<DesignElement>& e) {
    return e && (e->type == "polyline" || e->type == "path");
}

// Exactly two values are accepted, in the ascending order outlineCoordinates gives, so an extra
// point on the edge fails too.
bool pair(const std::vector<double>& values, double a, double b) {
    return values.size() == 2 && near(values[0], a) && near(values[1], b);
}

// The hover hint, the image corner and a press without a drag (steps 32 to 36).
void checkHoverAndPress(const ResizeRun& run) {
    const ResizeFixtures& fx = run.fx;
    run.install({fx.r});
    if (const std::optional<XFrame> f = run.frame()) {
        // The hint is set from the hit test at the handle's place on screen, as a moving pointer
        // would do it. It must be set before the press, or the check that it is cleared would
        // prove nothing.
        run.ws.setHoverHandle(run.tools.transformHandleAt(screenPoint(run, *f, 1)));
        run.check(run.ws.hoverHandle() == 1, "hover over top edge → hint for handle 1");
        run.tools.beginTransformDrag(1, ResizeRun::handleModelPoint(*f, 1));
        run.tools.endTransformDrag();
        run.check(!run.ws.hoverHandle(), "hint cleared when a drag starts");
    }
    run.install({fx.t});
    if (const std::optional<XFrame> f = run.frame()) {
        run.check(rotateHandles(run.ws, *f).size() == 4, "text: rotate arrows at 4 corners");
    }
    // Corner 6 goes from (0, 0) to (-30, -30) while (30, 30) stays, so both sides become 60.
    const Rect b = run.dragFresh(fx.image, false, 6, {-30, -30});
    run.check(near(b.x, -30) && near(b.width, 60) && near(b.height, 60) && near(b.y, -30),
              "image: bottom-left corner, top-right fixed");
    // Loaded again so that the image drag's undo step is gone; the empty history below then speaks
    // for this press alone.
    run.install({fx.r});
    if (const std::optional<XFrame> f = run.frame()) {
        run.tools.beginTransformDrag(8, ResizeRun::handleModelPoint(*f, 8));
        run.tools.endTransformDrag();
    }
    run.check(run.ws.undoStack().empty() && near(run.box(fx.r.id).width, 40),
              "press without drag: no change, no undo step");
}

// The rotate arrows of one element and of two (steps 37 to 40).
void checkArrows(const ResizeRun& run) {
    const ResizeFixtures& fx = run.fx;
    run.install({fx.r});
    if (const std::optional<XFrame> f = run.frame()) {
        run.check(indicesOf(rotateHandles(run.ws, *f)) == std::vector<int>{10, 12, 16, 18},
                  "rotate arrows at all 4 corners without a mode toggle");
        // Seen from the centre (30, 20), the corner (50, 30) lies at (20, 10) and the target (20,
        // 40) at (-10, 20), which is exactly a quarter turn counter-clockwise.
        run.directDrag(12, ResizeRun::handleModelPoint(*f, 2), {20, 40});
        std::optional<DesignElement> r = run.element(fx.r.id);
        run.check(r && near(r->rotation, 90) && run.ws.undoStack().size() == 1,
                  "rotate arrow: 90° turn, one undo step");
        // The turn is undone first, so the next one starts from 0° and its result can be read as
        // an absolute angle.
        run.ws.undo();
        if (const std::optional<XFrame> again = run.frame()) {
            const double radius = std::hypot(20, 10);
            // The corner lies at about 26.57° from the centre and the two factors point to about
            // 66.57°, a turn of 40°. The nearest multiple of 15 is 45.
            run.directDrag(12, ResizeRun::handleModelPoint(*again, 2),
                           {30 + radius * 0.39770762136926163, 20 + radius * 0.9175122058614829},
                           true);
        }
        r = run.element(fx.r.id);
        const double rotation = r ? r->rotation : 0;
        run.check(near(rotation, 45),
                  "Shift snaps rotation to 15° (40°→" + describeNumber(rotation) + ")");
    }
    run.install({fx.a, fx.b});
    if (const std::optional<XFrame> f = run.frame()) {
        const double radius = std::hypot(15, 5);
        // Handle 8 is at (15, -5) from the common centre (15, 5), and the target at (5, 15), a
        // quarter turn. The same turn takes the first square's centre from (5, 5) to (15, -5).
        run.directDrag(18, ResizeRun::handleModelPoint(*f, 8),
                       {15 + radius * 0.31622776601683794, 5 + radius * 0.9486832980505138});
        const Rect a = run.box(fx.a.id);
        const std::optional<DesignElement> turned = run.element(fx.a.id);
        run.check(near(a.x + a.width / 2, 15) && near(a.y + a.height / 2, -5) && turned &&
                      near(turned->rotation, 90),
                  "multi rotate about common centre");
    }
}

// The two skew handles, their undo, and text (steps 41 to 46).
void checkSkews(const ResizeRun& run) {
    const ResizeFixtures& fx = run.fx;
    run.install({fx.r});
    if (const std::optional<XFrame> f = run.frame()) {
        const std::vector<PlacedHandle> handles = visibleHandles(run.ws, *f);
        run.check(shows(handles, kSkewTop) && shows(handles, kSkewRight),
                  "skew handles shown for a rectangle");
        const Point p20 = ResizeRun::handleModelPoint(*f, kSkewTop);
        // The top edge at y 30 ran from x 10 to 50 and shifts by the full 10 to 20 and 60, while
        // the bottom edge at y 10 keeps 10 and 50.
        run.directDrag(kSkewTop, p20, {p20.x + 10, p20.y});
        const std::optional<DesignElement> e = run.element(fx.r.id);
        const std::vector<double> top = outlineCoordinates(run, false, 30);
        const std::vector<double> bottom = outlineCoordinates(run, false, 10);
        run.check(isPointBased(e) && pair(top, 20, 60) && pair(bottom, 10, 50),
                  "horizontal skew: top +10 mm, bottom fixed [" + describeNumbers(top) + " " +
                      describeNumbers(bottom) + "]");
        run.check(run.ws.undoStack().size() == 1, "skew: one undo step");
        run.ws.undo();
        const std::optional<DesignElement> back = run.element(fx.r.id);
        run.check(back && back->type == "rect", "undo restores the rectangle");
    }
    run.install({fx.r});
    if (const std::optional<XFrame> f = run.frame()) {
        const Point p21 = ResizeRun::handleModelPoint(*f, kSkewRight);
        // The right edge is 40 from the fixed left one, so moving it up by 40 is already 45° and
        // Shift has to leave it there. Its ends go from y 10 and 30 to 50 and 70.
        run.directDrag(kSkewRight, p21, {p21.x, p21.y + 40}, true);
        const std::vector<double> right = outlineCoordinates(run, true, 50);
        const std::vector<double> left = outlineCoordinates(run, true, 10);
        run.check(pair(right, 50, 70) && left.size() >= 2 && near(left[0], 10) && near(left[1], 30),
                  "vertical skew 45° (Shift snap), left edge fixed [" + describeNumbers(right) +
                      " " + describeNumbers(left) + "]");
    }
    run.install({fx.t});
    if (const std::optional<XFrame> f = run.frame()) {
        // A frame below kSmallFrame points shows its corners only: the text is looked at from
        // close enough for every handle, whatever zoom the window has.
        const double zoom = run.ws.scale();
        const double shorter = std::min(f->box.width, f->box.height);
        // The scale is raised until the shorter side measures at least twice kSmallFrame on
        // screen, and never lowered. It is put back right after the handles are read, so later
        // checks see the old zoom.
        run.ws.setScale(std::max(zoom, 2 * kSmallFrame / shorter));
        const std::vector<PlacedHandle> handles = visibleHandles(run.ws, *f);
        run.ws.setScale(zoom);
        const bool skewShown = std::any_of(handles.begin(), handles.end(),
                                           [](const PlacedHandle& h) { return h.index >= 20; });
        // The expectation follows the current Shear setting, so the check holds with the setting
        // on or off.
        run.check(skewShown == run.ws.allowShear(),
                  "text shows skew handles when Shear is on (sheared text becomes a path)");
    }
}

// Every corner's square and rotate ring (step 50).
bool cornersHold(const ResizeRun& run, const XFrame& f) {
    const FrameAxes axes = frameAxes(run.ws, f);
    // Each rotate handle's number is its corner's plus 10.
    for (const auto& [rotate, corner] : {std::pair{10, 0}, {12, 2}, {16, 6}, {18, 8}}) {
        const Point k = handleScreenPoint(run.ws, f, axes, corner);
        const Point u = handleDirection(axes, corner);
        const double len = std::hypot(u.x, u.y);
        // The distances run outward from the middle of the square. Its half side is 7, so along
        // the diagonal it ends at about 9.9, and 11 is just clear of it.
        for (const double d : {11.0, 16.0, 22.0, 28.0}) {
            const Point at = plus(k, d * u.x / len, d * u.y / len);
            if (run.tools.transformHandleAt(at) != rotate ||
                run.tools.cursorNameAt(at) != "rotate") {
                return false;
            }
        }
        if (run.tools.transformHandleAt(k) != corner) {
            return false;
        }
    }
    return true;
}

// The squares on screen, their hit areas and cursors, the zoom, the start dot (47 to 59).
void checkSquares(const ResizeRun& run) {
    run.install({run.fx.r});
    const std::optional<XFrame> f = run.frame();
    if (!f) {
        return;
    }
    const MacTools& tools = run.tools;
    const Point k8 = screenPoint(run, *f, 8);
    const Point v8 = run.ws.toView(ResizeRun::handleModelPoint(*f, 8));
    // Both differences are positive for the bottom-right corner because view y grows downward,
    // while model y grows upward.
    run.check(near(k8.x - v8.x, 10) && near(k8.y - v8.y, 10),
              "corner square 10 pt outside the box (screen-constant)");
    run.check(tools.transformHandleAt(k8) == 8 && tools.transformHandleAt(plus(k8, 7, -7)) == 8 &&
                  tools.transformHandleAt(plus(k8, -7, 7)) == 8,
              "corner square hit 14 pt (±7)");
    run.check(tools.cursorNameAt(plus(k8, 6, 6)) == "resize:12", "resize cursor over whole square");
    run.check(cornersHold(run, *f),
              "all 4 corners: square = resize, ring 11–28 pt outward = rotate (rotate cursor)");
    // The point (9, 9) is about 12.7 from the middle of the square, outside its ±7 and inside the
    // ring; (6, 6) above still belonged to the square.
    run.check(tools.transformHandleAt(plus(k8, 9, 9)) == 18, "outer side of corner = rotate arrow");
    run.check(tools.cursorNameAt(plus(k8, 9, 9)) == "rotate", "rotate cursor on arrow");
    run.check(!tools.transformHandleAt(plus(k8, 40, 0)), "no hit 40 pt away");
    run.check(tools.cursorNameAt(k8) == "resize:12", "bottom-right cursor = frame-resize BR");
    run.check(tools.cursorNameAt(screenPoint(run, *f, 5)) == "resize:8",
              "right-edge cursor = frame-resize R");
    const Point k4 = screenPoint(run, *f, kCentreHandle);
    run.check(tools.transformHandleAt(k4) == kCentreHandle && tools.cursorNameAt(k4) == "move",
              "centre square = move");
    run.check(tools.transformHandleAt(screenPoint(run, *f, kSkewTop)) == kSkewTop &&
                  tools.transformHandleAt(screenPoint(run, *f, kSkewRight)) == kSkewRight,
              "skew squares hit");

    const double zoom = run.ws.scale();
    run.ws.setScale(3 * zoom);
    // The frame and both points are taken again at the new scale. A gap measured in model units
    // would have grown to 30 here.
    if (const std::optional<XFrame> f3 = run.frame()) {
        const double gap =
            screenPoint(run, *f3, 8).x - run.ws.toView(ResizeRun::handleModelPoint(*f3, 8)).x;
        run.check(near(gap, 10), "gap stays 10 pt at 3× zoom");
    }
    // Put back before the last check, so the window keeps its zoom after the test.
    run.ws.setScale(zoom);
    run.check(selectionStartPoint(run.ws).has_value(), "blue start-point dot for single selection");
}

}  // namespace

void appendFrameChecks(const ResizeRun& run) {
    // Each group loads its own elements first, so whatever the one before left in the workspace is
    // replaced; the order here gives the step numbers.
    checkHoverAndPress(run);
    checkArrows(run);
    checkSkews(run);
    checkSquares(run);
}

}  // namespace pelkor
