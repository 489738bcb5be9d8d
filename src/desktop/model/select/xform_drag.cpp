// xform_drag.cpp - Resizing, rotating and skewing the selection by dragging a frame handle.
#include "desktop/model/select/xform_drag.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "app/store/app_store.h"
#include "desktop/model/bars/arrange_units.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/select/selection_frame.h"
#include "desktop/model/workspace/element_offset.h"
#include "desktop/model/workspace/mac_ws.h"
#include "geometry/shapes/bezier_edit.h"
#include "geometry/shapes/bezier_flatten.h"
#include "geometry/shapes/element_geometry.h"
#include "geometry/text/text_measure.h"
#include "i18n/mac_i18n.h"
#include "model/text/number_text.h"

namespace pelkor {

namespace {

using ElementMap = std::map<std::string, DesignElement>;

// Turns a drag on a frame handle into new geometry for the selected elements. beginTransformDrag
// records the press in an XformDrag that the workspace holds, dragTransformHandle runs the rotate,
// skew or size step for the mode fixed at the press, and endTransformDrag clears the drag. Each
// step returns a map from id to changed element, which is written over the elements of the same id
// in a copy of the active project. Because a step starts again from the recorded elements,
// rounding and size limits do not build up over a long drag.
constexpr double kSnapDegrees = 15;
constexpr double kMaxShear = 5.67;  // about 80°
constexpr double kMinSize = 0.5;    // mm, smallest side of a resized box
constexpr double kMinFontSize = 2;

double toRadians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

double toDegrees(double radians) {
    return radians * 180 / std::numbers::pi;
}

// std::round goes half away from zero.
double snapped(double degrees) {
    // 22° gives 1.47 steps, so 15°; 23° gives 1.53, so 30°.
    return std::round(degrees / kSnapDegrees) * kSnapDegrees;
}

// A box of no width with the anchor on it gives 0/0. std::clamp would pass that NaN on into every
// coordinate, so it becomes 0 here; an infinite share clamps to 0 or 1.
double clampedShare(double v) {
    return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
}

// The type alone is not enough: an element of these types without points or outlines has nothing
// to scale and is resized by its box instead.
bool isPathLike(const DesignElement& e) {
    const bool kind =
        e.type == "polyline" || e.type == "draw" || e.type == "barcode" || e.type == "path";
    return kind && ((e.points && !e.points->empty()) || (e.paths && !e.paths->empty()));
}

// The height factor sets the font size, and the horizontal stretch makes up what the width still
// needs. With sx 3 and sy 2, a 10 font becomes 20 and the stretch is multiplied by 3/2.
void resizeText(DesignElement& e, double sx, double sy) {
    const double oldSize = e.fontSize;
    e.fontSize = std::max(e.fontSize * sy, kMinFontSize);
    // The ratio really reached, not sy: a font of 4 with sy 0.25 stops at 2, so k is 0.5 and the
    // width still follows sx.
    const double k = e.fontSize / std::max(oldSize, 1e-9);
    const double stretch = Gcode::horizontalTextScale(e) * sx / k;
    e.textScaleX = std::abs(stretch - 1) < 1e-9 ? std::nullopt : std::optional<double>(stretch);
    Gcode::refitTextBox(e);
}

// A shape baked into a single closed outline becomes a polyline; several outlines stay a path.
DesignElement bakedForSkew(const DesignElement& source, DesignElement baked) {
    // Left as they are: a source that was a path already, a result with curve data in bez, and a
    // result without exactly one outline.
    if (source.type == "path" || baked.type != "path" || !baked.paths || baked.paths->size() != 1 ||
        baked.bez) {
        return baked;
    }
    std::vector<PointF> pts = std::move(baked.paths->front());
    if (!pts.empty()) {
        // A polyline is closed by repeating its first point at the end.
        pts.push_back(pts.front());
    }
    baked.type = "polyline";
    baked.points = std::move(pts);
    baked.paths.reset();
    return baked;
}

// Resizes the element whose bounds were `b`; gives its new bounds. A text is measured once.
Rect resizeWithin(DesignElement& e, const Rect& b, const XFrame& frame, Point a, double sx,
                  double sy) {
    // The anchor's place within this element's own bounds, as a share from 0 to 1. With the anchor
    // at x 0 and an element from 10 to 30, fx is 0; at sx 2 its left edge is aimed at 20.
    const double fx = clampedShare((a.x - b.x) / b.width);
    const double fy = clampedShare((a.y - b.y) / b.height);
    const Point target{a.x + (b.x + fx * b.width - a.x) * sx,
                       a.y + (b.y + fy * b.height - a.y) * sy};
    Rect after;
    if (e.type == "text") {
        resizeText(e, sx, sy);
        after = Rect{e.x, e.y, e.w, e.h};  // just laid out: its box is its bounds
    } else if (isPathLike(e)) {
        // The factors passed on are worked out from the limited size, so a 10 mm side at 0.01
        // becomes 0.5 mm, not 0.1 mm.
        const double w = std::max(b.width * sx, kMinSize);
        const double h = std::max(b.height * sy, kMinSize);
        VectorOps::scaleBez(e, b.x, b.y, w / b.width, h / b.height);
        refitIfPathLike(e);
        const Rect moved = elementLocalBounds(e);
        offsetElement(e, b.x - moved.x, b.y - moved.y);
        after = Rect{b.x, b.y, moved.width, moved.height};
    } else {
        e.x = b.x;
        e.y = b.y;
        e.w = std::max(b.width * sx, kMinSize);
        e.h = std::max(b.height * sy, kMinSize);
        after = elementLocalBounds(e);
    }
    // The size reached can differ from b times the factors, through the minimum or the text
    // layout. Aligning the same share of the new bounds with the target keeps the side nearest the
    // anchor in place and lets the rest give way.
    Point shift{target.x - (after.x + fx * after.width), target.y - (after.y + fy * after.height)};
    if (frame.rot != 0) {
        // Drawn turned about its own centre: keep the anchor where it is on the screen.
        const Point world = frame.rotatePoint(a);
        const Point turned = rotateAbout(a, after.center() + shift, frame.rot);
        // Moving the element moves its centre too, so its turned drawing shifts by the same amount
        // and the difference can simply be added.
        shift = shift + (world - turned);
    }
    offsetElement(e, shift.x, shift.y);
    return {after.x + shift.x, after.y + shift.y, after.width, after.height};
}

ElementMap rotateStep(XformDrag& d, const MacArrange& arrange, bool shift, Point p) {
    const Point c = d.frame.box.center();
    // Angle swept about the frame's centre since the press. The difference of two atan2 results
    // can pass 180° either way, which the normalizing below takes care of.
    double delta =
        toDegrees(std::atan2(p.y - c.y, p.x - c.x) - std::atan2(d.start.y - c.y, d.start.x - c.x));
    const DesignElement* single = d.snap.size() == 1 ? &d.snap.begin()->second : nullptr;
    if (shift) {
        // One element snaps by its final angle: at 10° and a sweep of 12°, 22° snaps to 15°, so
        // delta is 5°. Several elements may have different angles, so there the sweep itself
        // snaps.
        delta = single ? snapped(delta + single->rotation) - single->rotation : snapped(delta);
    }
    std::map<std::string, Point> pivots;
    // With two or more elements and the rotation lock off, each turns about the centre given for
    // its id; in the other cases the map stays empty and the frame's centre serves as pivot.
    if (d.snap.size() >= 2 && !arrange.lockRotation()) {
        std::vector<DesignElement> elements;
        elements.reserve(d.snap.size());
        for (const auto& [id, e] : d.snap) {
            elements.push_back(e);
        }
        pivots = groupCentresById(elements, arrange.lockInner());
    }
    const double t = toRadians(delta);
    const double cs = std::cos(t);
    const double sn = std::sin(t);
    ElementMap out;
    for (const auto& [id, original] : d.snap) {
        DesignElement e = original;
        const auto it = pivots.find(id);
        const Point pivot = it != pivots.end() ? it->second : c;
        const Point m = elementLocalBounds(e).center();
        const Point r = m - pivot;
        // The element's centre travels round the pivot while its own rotation grows by the same
        // angle. An element centred on its pivot turns on the spot.
        const Point turned{pivot.x + cs * r.x - sn * r.y, pivot.y + sn * r.x + cs * r.y};
        offsetElement(e, turned.x - m.x, turned.y - m.y);
        e.rotation = normalizedDegrees(e.rotation + delta);
        out.emplace(id, std::move(e));
    }
    d.readout = formatFixed(normalizedDegrees(delta + (single ? single->rotation : 0)), 1) + "°";
    return out;
}

ElementMap skewStep(XformDrag& d, bool shift, bool option, Point p) {
    // Press and pointer are taken back into the unrotated frame, so the drag is measured along the
    // frame's own axes even when it is turned.
    const Point s = d.frame.unrotatePoint(d.start);
    const Point q = d.frame.unrotatePoint(p);
    const Rect& box = d.frame.box;
    const bool horizontal = d.handle == kSkewTop;
    double extent = horizontal ? box.height : box.width;
    double anchor = horizontal ? box.minY() : box.minX();
    if (option) {
        // About the centre, the dragged side is only half the box away from the fixed line. On a
        // box 40 high, a pull of 20 gives t = 0.5 (26.6°), with Alt t = 1 (45°), so the side keeps
        // up with the pointer.
        extent /= 2;
        anchor = horizontal ? box.midY() : box.midX();
    }
    const double shift1 = horizontal ? q.x - s.x : q.y - s.y;
    double t = std::clamp(shift1 / std::max(extent, 1e-6), -kMaxShear, kMaxShear);
    double angle = toDegrees(std::atan(t));
    // The shear is worked out again from the snapped angle, so that shape and readout agree. The
    // limit of about 80° snaps to 75°, so the tangent stays clear of 90°.
    if (shift) {
        angle = snapped(angle);
        t = std::tan(toRadians(angle));
    }
    ElementMap out;
    for (const auto& [id, original] : d.snap) {
        const auto it = d.baked.find(id);
        // An element that could not be baked at the press stays as it was.
        if (it == d.baked.end()) {
            out.emplace(id, original);
            continue;
        }
        DesignElement b = it->second;
        VectorOps::applyRotateSkew(b, d.frame, horizontal, t, anchor);
        // The baked outline already contains the rotation and mirroring; leaving these set would
        // apply them a second time.
        b.rotation = 0;
        b.flipH = false;
        b.flipV = false;
        VectorOps::refitBounds(b);
        out.emplace(id, std::move(b));
    }
    d.readout = macText("斜切", "Skew") + " " + formatFixed(angle, 1) + "°";
    return out;
}

ElementMap sizeStep(XformDrag& d, const MacWS& ws, bool shift, bool option, Point p) {
    const Rect& box = d.frame.box;
    // Handles count 0 to 8 in rows of three, so 8 minus the handle is the opposite one: 2 gives 6,
    // 5 gives 3. handle % 3 is the column and handle / 3 the row.
    const int anchorHandle = option ? kCentreHandle : 8 - d.handle;
    const Point a = handlePoint(anchorHandle, box);
    const Point h = handlePoint(d.handle, box);
    const Point q = d.frame.unrotatePoint(p);
    double sx = 1;
    double sy = 1;
    // A handle in the middle column leaves the width alone, one in the middle row the height. On a
    // box 50 wide with the anchor at 0, a pointer at 75 gives 1.5; one dragged past the anchor is
    // held at 1/50, so nothing is mirrored.
    if (d.handle % 3 != 1) {
        sx = std::max((q.x - a.x) / (h.x - a.x), 1 / box.width);
    }
    if (d.handle / 3 != 1) {
        sy = std::max((q.y - a.y) / (h.y - a.y), 1 / box.height);
    }
    const bool corner = d.handle == 0 || d.handle == 2 || d.handle == 6 || d.handle == 8;
    if (corner && shift) {
        sx = sy = std::max(sx, sy);
    }
    ElementMap out;
    Rect bounds = Rect::null();
    for (const auto& [id, original] : d.snap) {
        DesignElement e = original;
        // beginTransformDrag fills bounds and snap from the same elements, so at() finds every id.
        bounds = bounds.united(resizeWithin(e, d.bounds.at(id), d.frame, a, sx, sy));
        out.emplace(id, std::move(e));
    }
    if (!out.empty()) {
        // Taken from the sizes reached rather than from the factors, so minimum sizes and newly
        // laid out texts show as they are.
        d.readout = ws.formatLength(bounds.width) + " × " + ws.formatLength(bounds.height) + " " +
                    (ws.useInch() ? "in" : "mm");
    }
    return out;
}

}  // namespace

double normalizedDegrees(double v) {
    // fmod keeps the sign and leaves less than a full turn, so one correction is enough: 270 gives
    // −90, −190 gives 170, and −180 gives 180.
    double r = std::fmod(v, 360);
    if (r > 180) {
        r -= 360;
    } else if (r <= -180) {
        r += 360;
    }
    return r;
}

DesignElement resizeElement(DesignElement e, const XFrame& frame, Point a, double sx, double sy) {
    const Rect b = elementLocalBounds(e);
    resizeWithin(e, b, frame, a, sx, sy);
    return e;
}

void beginTransformDrag(MacWS& ws, int handle, Point model) {
    const std::optional<XFrame> frame = selectionFrame(ws);
    if (!frame || handle == kCentreHandle) {
        return;
    }
    // Taken only once the drag is certain to start, and before any step changes the project, since
    // the steps themselves add no undo entry.
    ws.pushUndo();
    auto drag = std::make_shared<XformDrag>();
    for (DesignElement& e : unlockedSelection(ws)) {
        drag->bounds.emplace(e.id, elementLocalBounds(e));
        // Bounds and id are read before the element is moved into the map.
        std::string id = e.id;
        drag->snap.emplace(std::move(id), std::move(e));
    }
    if (ws.hoverHandle()) {
        ws.setHoverHandle(std::nullopt);
    }
    drag->mode = isRotateHandle(handle) ? "rotate" : isSkewHandle(handle) ? "skew" : "size";
    if (drag->mode == "skew") {
        for (const auto& [id, e] : drag->snap) {
            // Baked once here, so that each skew step only copies the result and shears it.
            if (std::optional<DesignElement> baked = VectorOps::bakeTransform(e)) {
                drag->baked.emplace(id, bakedForSkew(e, std::move(*baked)));
            }
        }
    }
    drag->handle = handle;
    drag->frame = *frame;
    drag->start = model;
    ws.setXform(std::move(drag));
}

void dragTransformHandle(MacWS& ws, const MacArrange& arrange, bool shift, bool option,
                         Point model) {
    const std::shared_ptr<XformDrag> drag = ws.xform();
    if (!drag) {
        return;
    }
    // Set even if the step gives the same geometry; from here on endTransformDrag keeps the undo
    // snapshot.
    drag->moved = true;
    const ElementMap changed = drag->mode == "rotate" ? rotateStep(*drag, arrange, shift, model)
                               : drag->mode == "skew" ? skewStep(*drag, shift, option, model)
                                                      : sizeStep(*drag, ws, shift, option, model);
    const Project* active = ws.project();
    if (active == nullptr || ws.store() == nullptr) {
        return;
    }
    // Starts from the project of the moment and replaces by id, so an element that has since been
    // removed is not brought back and the others keep their state.
    Project next = *active;
    for (DesignElement& e : next.elements) {
        if (const auto it = changed.find(e.id); it != changed.end()) {
            e = it->second;
        }
    }
    ws.store()->updateProject(std::move(next));
    ws.announceChange(WsChange::Project);
}

bool endTransformDrag(MacWS& ws) {
    const std::shared_ptr<XformDrag> drag = ws.xform();
    if (!drag) {
        return false;
    }
    const bool moved = drag->moved;
    // Cleared before the announcement, so that listeners redraw without the drag; the local
    // pointer keeps the object alive until the return.
    ws.setXform(nullptr);
    if (moved) {
        ws.announceChange(WsChange::Project);  // the readout goes
    } else {
        ws.dropLastUndo();
    }
    return moved;
}

}  // namespace pelkor
