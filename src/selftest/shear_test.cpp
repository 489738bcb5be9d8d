// shear_test.cpp - The skew handles of the transform frame, driven through the canvas pointer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/store/app_store.h"
#include "desktop/model/select/mac_pointer.h"
#include "desktop/model/select/selection_frame.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shell/pelkor_app.h"
#include "geometry/shapes/element_outline.h"
#include "geometry/text/text_measure.h"
#include "library/element_builders.h"
#include "platform/ids.h"
#include "selftest/model/self_test_report.h"
#include "selftest/model/self_test_utilities.h"
#include "selftest/model/self_test_workspace.h"
#include "selftest/self_test_context.h"
#include "selftest/window_free_tests.h"

namespace pelkor {

namespace {

// The two handles are looked up by these index values: 20 is dragged sideways and 21 up and down.
constexpr int kSkewTopHandle = 20;
constexpr int kSkewSideHandle = 21;

DesignElement rectangleFixture() {
    DesignElement r = shapeElement("rect", 50, 50, 40, 20, "cut");
    // The tests select and look up elements by id, so each fixture needs one before it is loaded.
    r.id = makeId("el");
    return r;
}

DesignElement textFixture() {
    DesignElement t = textElement("AB", 40, 40, 0, 0, 14, "sans", false);
    t.id = makeId("el");
    return Gcode::textBoxOrigin(t);
}

DesignElement imageFixture() {
    DesignElement i = shapeElement("rect", 100, 40, 30, 20, "engrave");
    // The type is switched after building, so the image keeps the box of a 30 by 20 mm rectangle.
    i.type = "image";
    i.id = makeId("el");
    i.src = "/nonexistent.png";
    return i;
}

// Without a selection frame the list is empty, so callers can search it without a separate test.
std::vector<PlacedHandle> shownHandles(const MacWS& ws) {
    const std::optional<XFrame> frame = selectionFrame(ws);
    return frame ? visibleHandles(ws, *frame) : std::vector<PlacedHandle>{};
}

// Compares the handle's own index, not its position in the list. The result is in view
// coordinates, so it can go straight to the pointer; a handle that is not shown gives no point.
std::optional<Point> handleAt(const MacWS& ws, int index) {
    for (const PlacedHandle& h : shownHandles(ws)) {
        if (h.index == index) {
            return h.view;
        }
    }
    return std::nullopt;
}

// Reads the outline from the active project as it is now, so the same call serves after a drag or
// an undo. A missing project, element or contour gives an empty list, which makes the corner
// checks fail instead of crashing.
std::vector<Point> firstContour(const MacWS& ws) {
    const Project* project = ws.store()->activeProject();
    if (project == nullptr || project->elements.empty()) {
        return {};
    }
    const std::vector<VectorOps::Contour> contours = VectorOps::outline(project->elements.front());
    return contours.empty() ? std::vector<Point>{} : contours.front().pts;
}

// The limit is a distance of a millionth of a millimetre, for coordinates taken from the model and
// not from program text.
bool hasPointNear(const std::vector<Point>& points, Point p) {
    return std::any_of(points.begin(), points.end(),
                       [&](Point q) { return std::hypot(q.x - p.x, q.y - p.y) < 0.000001; });
}

std::string pointText(Point p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f,%.2f)", p.x, p.y);
    return text;
}

// The program's points from its "G0" and "G1" lines.
std::vector<Point> programPoints(const SelfTestContext& context, const Project& project) {
    std::vector<std::string> moves;
    for (std::string& line : selfTestProgram(context.store(), project)) {
        if (line.starts_with("G0") || line.starts_with("G1")) {
            // The strings belong to the program made for this loop, so they can be moved out
            // instead of copied.
            moves.push_back(std::move(line));
        }
    }
    return gcodeXYPoints(moves);
}

// Each axis may differ by 0.01 mm, far looser than hasPointNear, because these coordinates were
// read back from G-code text.
bool nearIn(const std::vector<Point>& points, Point p) {
    return std::any_of(points.begin(), points.end(), [&](Point q) {
        return std::abs(q.x - p.x) <= 0.01 && std::abs(q.y - p.y) <= 0.01;
    });
}

// The translation is the whole way from the start, not the step since the last event; the location
// is derived from both so that the three stay consistent.
DragEvent dragAt(Point start, Point translation) {
    DragEvent event;
    event.startLocation = start;
    event.translation = translation;
    event.location = {start.x + translation.x, start.y + translation.y};
    event.synthetic = true;
    return event;
}

// Expects the untouched rectangle r, selected, in a view of 4 units per millimetre and with an
// empty undo history. It ends by undoing its own drag, so the next check starts from r again.
void checkHorizontalShear(const SelfTestContext& context, const DesignElement& r,
                          const CheckLines& lines) {
    MacWS& ws = context.app().workspace();
    MacPointer& pointer = context.app().pointer();
    const std::optional<Point> p = handleAt(ws, kSkewTopHandle);
    if (p) {
        // At scale 4 a drag of 20 view units is 5 mm, which takes the top corners from x 50 and 90
        // to 55 and 95. Without a handle no drag happens and the shape check below fails.
        pointer.simulateDrag(10, *p, {p->x + 20, p->y});
    }
    const std::vector<Point> contour = firstContour(ws);
    const Project* project = ws.store()->activeProject();
    std::string text = "horizontal shear: bottom fixed, top +5 mm (";
    for (Point q : contour) {
        text += pointText(q);
    }
    text += ")";
    // The skew bakes a one-outline shape into a polyline and a text into a path.
    const bool isPath =
        project != nullptr && !project->elements.empty() &&
        (project->elements.front().type == "polyline" || project->elements.front().type == "path");
    // The bottom corners at y 50 must stay where they were while the top ones at y 70 move by 5
    // mm.
    recordSelfTestCheck(isPath && hasPointNear(contour, {50, 50}) &&
                            hasPointNear(contour, {90, 50}) && hasPointNear(contour, {55, 70}) &&
                            hasPointNear(contour, {95, 70}),
                        text, lines);
    recordSelfTestCheck(ws.undoStack().size() == 1, "one undo step per drag", lines);

    const std::vector<Point> points =
        project != nullptr ? programPoints(context, *project) : std::vector<Point>{};
    std::string gcodeText = "G-code follows the sheared outline: ";
    // At most six points go into the report text; the check below searches all of them.
    for (std::size_t i = 0; i < std::min<std::size_t>(6, points.size()); ++i) {
        gcodeText += pointText(points[i]);
    }
    // The old top left corner (50,70) must be absent as well, which shows that the program no
    // longer follows the unsheared rectangle.
    recordSelfTestCheck(!points.empty() && nearIn(points, {55, 70}) && nearIn(points, {95, 70}) &&
                            nearIn(points, {50, 50}) && nearIn(points, {90, 50}) &&
                            !nearIn(points, {50, 70}),
                        gcodeText, lines);

    ws.undo();
    const Project* restored = ws.store()->activeProject();
    // Whole elements are compared, so the type and id must come back too, not just the corners.
    recordSelfTestCheck(restored != nullptr && restored->elements == std::vector{r},
                        "undo restores the rectangle", lines);
}

void checkSnappedVerticalShear(MacWS& ws, MacPointer& pointer, const DesignElement& r,
                               const CheckLines& lines) {
    // The undo has just brought r back, so it is selected again by id before its side handle is
    // looked up.
    ws.setSel({r.id});
    const std::optional<Point> q = handleAt(ws, kSkewSideHandle);
    double angle = 0;
    if (q) {
        pointer.clearDrag();
        // The drag is sent event by event, not through simulateDrag, so that the modifiers can
        // change while it is under way. The first event has no movement and sets the start.
        pointer.dragChanged(dragAt(*q, {0, 0}));
        pointer.dragChanged(dragAt(*q, {0, -5}));
        // Shift goes down only after the drag has begun, so snapping must also take effect in the
        // middle of a drag.
        pointer.setTestModifiers(MacPointer::Modifiers{true, false});
        for (int k = 1; k <= 10; ++k) {
            // The tenth step reaches -37, the same translation as the closing event, so the end
            // adds no further movement.
            pointer.dragChanged(dragAt(*q, {0, -3.7 * k}));
        }
        pointer.dragEnded(dragAt(*q, {0, -37}));
        pointer.setTestModifiers(MacPointer::Modifiers{});
        std::optional<double> lowest;
        for (Point p : firstContour(ws)) {
            // A vertical shear leaves x alone, so the points at x 90 are still the right edge, and
            // the lowest of them is the corner that began at (90,50).
            if (std::abs(p.x - 90) < 0.000001) {
                lowest = lowest ? std::min(*lowest, p.y) : p.y;
            }
        }
        // The rise over the 40 mm width gives the angle. The drag of 37 view units is 9.25 mm, or
        // about 13.0°, which snaps to 15° and puts the corner near y 60.72. If no point was found,
        // the 0 gives about -51.3°, which is no multiple of 15, and the check fails.
        angle = std::atan((lowest.value_or(0) - 50) / 40) * 180 / M_PI;
    }
    const double snapped = 15 * std::round(angle / 15);
    char text[96];
    std::snprintf(text, sizeof text, "Shift snaps vertical shear to 15° steps (%.1f°)", angle);
    // Zero is a multiple of 15 too, so the angle must also exceed 1°; otherwise a drag that never
    // happened would pass.
    recordSelfTestCheck(std::abs(angle - snapped) < 0.000001 && std::abs(angle) > 1, text, lines);
}

}  // namespace

void shearSelfTest(const SelfTestContext& context) {
    MacWS& ws = context.app().workspace();
    MacPointer& pointer = context.app().pointer();
    if (ws.store() == nullptr) {
        return;
    }
    pointer.setTestModifiers(MacPointer::Modifiers{});
    // The shear setting is kept apart from the snapshot and put back by its own call at the end.
    const bool allowShear = ws.allowShear();
    const std::optional<SelfTestWorkspaceSnapshot> snapshot = snapshotWorkspaceForSelfTest(ws);
    if (!snapshot) {
        return;
    }
    // The scale of 4 is what the drag distances in the checks are worked out from: 20 view units
    // are 5 mm.
    zoomAndCenterForSelfTest(ws, 70, 60, 4);
    const DesignElement r = rectangleFixture();
    loadElementsForSelfTest(ws, &pointer, {r});
    ws.setSel({r.id});
    const CheckLines lines = newCheckLines();

    // The switch is tested off and then on with the same selection, so only the setting can make
    // the difference.
    ws.setAllowShear(false);
    recordSelfTestCheck(!handleAt(ws, kSkewTopHandle), "Shear off: no skew squares", lines);
    ws.setAllowShear(true);
    recordSelfTestCheck(handleAt(ws, kSkewTopHandle) && handleAt(ws, kSkewSideHandle),
                        "Shear on: horizontal + vertical skew squares", lines);

    checkHorizontalShear(context, r, lines);
    checkSnappedVerticalShear(ws, pointer, r, lines);

    // Takes back the vertical shear before the next fixtures are loaded.
    ws.undo();
    const DesignElement t = textFixture();
    const DesignElement i = imageFixture();
    loadElementsForSelfTest(ws, &pointer, {t, i});
    ws.setSel({t.id});
    const std::optional<Point> textHandle = handleAt(ws, kSkewTopHandle);
    recordSelfTestCheck(textHandle.has_value(), "text shows skew squares", lines);
    if (textHandle) {
        // 12 view units are 3 mm at this scale.
        pointer.simulateDrag(6, *textHandle, {textHandle->x + 12, textHandle->y});
    }
    // The lookup uses the id from before the drag, so the text must keep its id when it turns into
    // a path.
    const std::optional<DesignElement> sheared = activeProjectElement(ws, t.id);
    recordSelfTestCheck(sheared && sheared->type == "path", "sheared text becomes a path", lines);
    // Shear is still on here, so the missing handle is due to the element being an image.
    ws.setSel({i.id});
    recordSelfTestCheck(!handleAt(ws, kSkewTopHandle), "images: no skew squares", lines);

    ws.setAllowShear(allowShear);
    pointer.setTestModifiers(std::nullopt);
    resetWorkspaceForSelfTest(ws, *snapshot);
    context.writeReport(*lines, "shear", "shear-selftest.txt");
}

}  // namespace pelkor
