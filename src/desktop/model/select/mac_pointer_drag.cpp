// mac_pointer_drag.cpp - One step of a pointer drag, by its kind.
#include <algorithm>
#include <cmath>

#include "desktop/model/canvas/live_drawing.h"
#include "desktop/model/canvas/object_snap.h"
#include "desktop/model/prefs/mac_prefs_data.h"
#include "desktop/model/select/mac_pointer.h"
#include "desktop/model/workspace/element_offset.h"
#include "desktop/model/workspace/mac_ws.h"
#include "geometry/shapes/element_geometry.h"

namespace pelkor {

namespace {

// Carries out each step of a canvas drag, from the press to the last movement before release. The
// first event creates the drag state and then runs on through the same step; later events update
// that state and branch on its kind. Shapes are resized from the fixed press point, while strokes,
// pans and trims work from the previous position kept in the state. Moving a selection compares
// the total travel with the offset already applied, which lets snapping take hold and let go
// without drift.
constexpr double kDrawSpacing = 0.15;  // mm between kept freehand points
constexpr int kTrimSampleCap = 200;

Rect spanned(Point a, Point b) {
    // The corners may come in any order: (8, 2) and (3, 6) give x 3, y 2, width 5, height 4.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// The boxes a moving selection snaps to: every shown element outside the selection.
std::vector<Rect> snapTargets(const MacWS& ws) {
    std::vector<Rect> boxes;
    const Project* project = ws.project();
    if (project == nullptr) {
        return boxes;
    }
    for (const DesignElement& e : project->elements) {
        if (!ws.sel().contains(e.id) && e.visible &&
            MacWS::layerShown(e, *project, ws.hiddenLayers())) {
            boxes.push_back(elementLocalBounds(e));
        }
    }
    return boxes;
}

}  // namespace

void MacPointer::dragChanged(const DragEvent& event) {
    const Point L = event.location;
    const Point m = ws_.toModel(L);
    ws_.setCursor(m);
    if (!drag_) {
        dragBegan(event);
    }
    DragState& d = *drag_;
    // Once set, the flag stays for the whole drag, so returning to the start does not turn it back
    // into a click. A travel of exactly 2 points is not yet a move.
    if (length(event.translation) > kMoveThreshold) {
        d.moved = true;
    }
    const std::string& kind = d.kind;
    if (kind == "pan") {
        // Panning is measured in view points, because it changes which model point lies under the
        // pointer.
        ws_.pan(L - d.lastScreen);
        d.lastScreen = L;
        return;
    }
    if (kind == "move") {
        if (d.moved && ws_.allowMove()) {
            moveSelection(event, m, d);
        }
    } else if (kind == "marquee" || (kind == "nodemarq" && d.moved)) {
        ws_.setMarquee(spanned(event.startLocation, L));
    } else if ((kind == "rect" || kind == "ellipse") && d.elId) {
        const Point s = d.start;
        // The corner opposite the pointer stays at the press point and each side is at least 1 mm.
        // From (10, 10) to (7, 10.4) the frame is x 7, y 10, width 3, height 1.
        setElementFrameLive(ws_, *d.elId, std::min(m.x, s.x), std::min(m.y, s.y),
                            std::max(std::abs(m.x - s.x), 1.0), std::max(std::abs(m.y - s.y), 1.0));
    } else if (kind == "line" && d.elId) {
        setElementEndsLive(ws_, *d.elId, d.start, m);
    } else if (kind == "polygon" && d.elId) {
        const Point v = m - d.start;
        // The pointer's distance sets the radius, at least 1 mm, and its direction the turn. With
        // no travel yet the angle is 0.
        const double r = std::max(length(v), 1.0);
        const std::vector<PointF> points = hexagonPoints(d.start, r, std::atan2(v.y, v.x));
        editElementByIdLive(ws_, *d.elId, [&](DesignElement& e) {
            e.points = points;
            refitIfPathLike(e);
        });
    } else if (kind == "draw" && d.elId) {
        // Each new point is measured from the last point kept.
        if (distance(d.last, m) < kDrawSpacing) {
            return;
        }
        appendElementPointLive(ws_, *d.elId, m);
    } else if (kind == "eraser") {
        // Erasing acts from the press itself, while the kinds below wait until the drag counts as
        // moved.
        tools_->eraseNearPoint(m);
    } else if (d.moved) {
        if (kind == "node") {
            tools_->dragNodes(m, selectionShift(event));
        } else if (kind == "handle") {
            tools_->dragBezierHandle(m, eventOption(event));
        } else if (kind == "tabmove") {
            tools_->dragTab(m);
        } else if (kind == "trim") {
            trimAlong(m, d);
        } else if (kind == "xsize") {
            tools_->dragTransformHandle(m, eventShift(event), eventOption(event));
        }
    }
    d.last = m;
}

// Works from the total travel since the press and what it has applied, so the selection
// follows the pointer exactly, from the first moved step and through snaps and releases.
void MacPointer::moveSelection(const DragEvent& event, Point m, DragState& d) {
    const MacPrefsData& prefs = ws_.prefs();
    const Point total = m - d.start;
    Point final = total;
    // Simulated drags never snap, so they land exactly where they were sent.
    if (!event.synthetic && (prefs.snapObjects || prefs.snapGrid)) {
        if (!d.snapTaken) {
            // Recorded before this drag has moved anything, so the box is the selection's original
            // place and later steps can add the total travel to it.
            d.snapTaken = true;
            d.snapBox = ws_.selectionBounds();
            d.snapOthers = snapTargets(ws_);
        }
        if (d.snapBox) {
            const Rect moving{d.snapBox->x + total.x, d.snapBox->y + total.y, d.snapBox->width,
                              d.snapBox->height};
            // Boxes are recorded even when only the grid is on, so an empty list is passed here to
            // keep them out.
            const std::span<const Rect> others =
                prefs.snapObjects ? std::span<const Rect>(d.snapOthers) : std::span<const Rect>();
            const std::optional<double> grid =
                prefs.snapGrid ? std::optional<double>(prefs.gridSnap) : std::nullopt;
            // The object snap distance is set in screen units and divided by the scale to get mm:
            // 8 at a scale of 4 reaches 2 mm. The grid reaches half its own step.
            final = total + objectSnapOffset(others, grid, moving, prefs.objSnapPx / ws_.scale(),
                                             prefs.gridSnap * 0.5);
        }
    }
    // If 3 mm is applied, a travel of 4.8 that snaps to 5 moves by 2. When the next travel is 6
    // without a snap, it moves by 1 and the pointer is met again.
    const Point delta = final - d.applied;
    d.applied = final;
    if (delta != Point{0, 0}) {
        ws_.moveSelection(false, delta.x, delta.y);
    }
}

// One sample per 2 screen points along the step, at most 200 of them.
void MacPointer::trimAlong(Point m, DragState& d) {
    const double dist = distance(d.last, m);
    // A step of 3 mm at a scale of 4 spans 12 points and gives 6 samples. A step without travel
    // still gives one. Sampling starts after the previous position, not on it.
    const int n = std::max(1, static_cast<int>(std::ceil(dist * ws_.scale() * 0.5)));
    const int count = std::min(n, kTrimSampleCap);
    for (int i = 1; i <= count; ++i) {
        const Point q = d.last + (m - d.last) * (static_cast<double>(i) / n);
        if (tools_->trimAt(q, true)) {
            ++d.hits;
        }
    }
}

}  // namespace pelkor
