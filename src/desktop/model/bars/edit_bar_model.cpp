// edit_bar_model.cpp - The property bar's rules: derived values, position, size, rotation, unit,
// the transform menus and the laser buttons.
#include "desktop/model/bars/edit_bar_model.h"

#include <algorithm>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/model/bars/mac_toolbar.h"
#include "desktop/model/machine/mac_jog.h"
#include "desktop/model/workspace/element_offset.h"
#include "desktop/model/workspace/mac_ws.h"
#include "gcode/emit/precision_settings.h"
#include "geometry/shapes/bezier_edit.h"
#include "geometry/shapes/element_geometry.h"
#include "model/device/device_profile.h"

namespace pelkor {

namespace {

constexpr double kSmallestSize = 0.5;        // mm; no element gets thinner from the bar
constexpr double kSmallestResizable = 0.01;  // mm; thinner bounds cannot be resized
constexpr double kSmallestFont = 2;          // mm
constexpr double kLowestJogFeed = 300;       // mm/min

// A path-like type without any points or paths does not count, so resizing treats it as a plain
// box.
bool isPathLike(const DesignElement& e) {
    const bool kind =
        e.type == "polyline" || e.type == "draw" || e.type == "barcode" || e.type == "path";
    return kind && ((e.points && !e.points->empty()) || (e.paths && !e.paths->empty()));
}

// The ratio of a new length to an old one; an axis without length stays unscaled.
double ratio(double now, double before) {
    return before > 0 ? now / before : 1;
}

}  // namespace

// Column and row each step by half a box: anchor 5 is column 2, row 1, which gives (1, 0.5).
Point anchorFractions(int anchor) {
    return {(anchor % 3) * 0.5, (anchor / 3) * 0.5};
}

Point anchorPoint(const Rect& bounds, int anchor) {
    const Point f = anchorFractions(anchor);
    // Row 0 is the top while y grows upwards, so the fraction is taken down from maxY. For a 100
    // by 40 box at the origin, anchor 2 is (100, 40) and anchor 8 is (100, 0).
    return {bounds.minX() + bounds.width * f.x, bounds.maxY() - bounds.height * f.y};
}

EditBarValues editBarValues(const MacWS& ws) {
    EditBarValues v;
    const std::optional<Rect> bounds = ws.selectionBounds();
    v.hasSelection = bounds.has_value() && !bounds->isNull();
    v.bounds = v.hasSelection ? *bounds : Rect{};
    // Without a selection this is the anchor of the zero rectangle, (0, 0), which looks like a
    // real position; hasSelection tells them apart.
    v.anchorMm = anchorPoint(v.bounds, ws.anchor());
    v.single = ws.soleSelected();
    if (v.single) {
        v.singleText = v.single->type == "text";
        v.widthSign = v.single->flipH ? -1 : 1;
        v.heightSign = v.single->flipV ? -1 : 1;
    }
    v.inch = ws.useInch();
    v.textActive = v.singleText || ws.tool() == "text";
    v.connected = ws.store() != nullptr && ws.store()->state().device.connected;
    return v;
}

void resizeElementAboutAnchor(DesignElement& e, const ResizeAbout& r) {
    // A single element takes its mirroring from the typed sign: -20 mirrors it, 20 clears the
    // mirroring, and an axis that was not typed keeps its state. The scales stay positive because
    // applySize works with absolute lengths.
    if (r.single) {
        if (r.width) {
            e.flipH = *r.width < 0;
        }
        if (r.height) {
            e.flipV = *r.height < 0;
        }
    }
    const Rect b = elementLocalBounds(e);
    // The minimum is applied to the length, and the ratio is then worked back from it. A width of
    // 4 scaled by 0.1 would be 0.4, is held at 0.5, and so gives rx = 0.125.
    const double width = b.width > 0 ? std::max(b.width * r.scaleX, kSmallestSize) : b.width;
    const double height = b.height > 0 ? std::max(b.height * r.scaleY, kSmallestSize) : b.height;
    const double rx = ratio(width, b.width);
    const double ry = ratio(height, b.height);
    if (isPathLike(e)) {
        VectorOps::scaleBez(e, b.minX(), b.minY(), rx, ry);
        refitIfPathLike(e);
    } else if (e.type == "text") {
        scaleTextElement(e, rx, ry);
    } else {
        e.x = b.minX();
        e.y = b.minY();
        e.w = width;
        e.h = height;
    }
    // The target corner uses the requested scale, not the one held by the minimum size, so
    // elements resized together keep their relative places. With the anchor at 0 and a scale of
    // 0.5, a corner at 20 goes to 10. The box is measured again afterwards, and the remaining
    // difference is made up by a plain offset, whichever branch changed the geometry.
    const double nx = r.anchor.x + (b.minX() - r.anchor.x) * r.scaleX;
    const double ny = r.anchor.y + (b.minY() - r.anchor.y) * r.scaleY;
    const Rect after = elementLocalBounds(e);
    offsetElement(e, nx - after.minX(), ny - after.minY());
}

double rotationNorm(double degrees) {
    // fmod keeps the sign of its input, so the remainder lies between -360 and 360 and one
    // correction is enough: 270 becomes -90, 540 becomes 180, and -180 becomes 180.
    double r = std::fmod(degrees, 360);
    if (r > 180) {
        r -= 360;
    }
    if (r <= -180) {
        r += 360;
    }
    return r;
}

EditBarRecords& editBarRecords() {
    static EditBarRecords records;
    return records;
}

void recordShownLayout(bool probe, int layout) {
    (probe ? editBarRecords().probeShownLayout : editBarRecords().shownLayout) = layout;
}

void recordBarWidth(bool probe, bool full, double content, double bar) {
    EditBarRecords& records = editBarRecords();
    const int key = full ? 0 : 1;
    // A probe stores just its content width and ignores the bar width, so lastWidth keeps
    // describing the real bar.
    if (probe) {
        records.probeWidths[key] = content;
        return;
    }
    records.lastWidth = bar;
    records.widths[key] = content;
}

void EditBarModel::toggleLockAspect() {
    ws_.setLockAspect(!ws_.lockAspect());
}

void EditBarModel::setAnchor(int index) {
    ws_.setAnchor(index);
}

void EditBarModel::commitX(double typed, const EditBarValues& shownWith) {
    // The unit and the anchor both come from the drawing the user typed into, so a unit switched
    // since then does not change the meaning of the number. With the anchor shown at 30 mm, typing
    // 50 moves the selection by 20.
    ws_.moveSelection(true, shownWith.typed(typed) - shownWith.anchorMm.x, 0);
}

void EditBarModel::commitY(double typed, const EditBarValues& shownWith) {
    ws_.moveSelection(true, 0, shownWith.typed(typed) - shownWith.anchorMm.y);
}

void EditBarModel::commitWidth(double typed, const EditBarValues& shownWith) {
    applySize(shownWith.typed(typed), std::nullopt, shownWith.bounds);
}

void EditBarModel::commitHeight(double typed, const EditBarValues& shownWith) {
    applySize(std::nullopt, shownWith.typed(typed), shownWith.bounds);
}

void EditBarModel::commitWidthPercent(double percent, const EditBarValues& shownWith) {
    // A percentage has no unit, so it skips typed() and scales the millimetre bounds directly: 150
    // percent of 40 mm is 60 mm.
    applySize(shownWith.bounds.width * percent / 100, std::nullopt, shownWith.bounds);
}

void EditBarModel::commitHeightPercent(double percent, const EditBarValues& shownWith) {
    applySize(std::nullopt, shownWith.bounds.height * percent / 100, shownWith.bounds);
}

void EditBarModel::applySize(std::optional<double> width, std::optional<double> height,
                             const Rect& bounds) {
    // Keeps the divisions below away from zero, and the negated form also stops a size that is not
    // a number. Both axes are tested even if one is typed, so a perfectly horizontal line is not
    // resized at all.
    if (!(bounds.width > kSmallestResizable) || !(bounds.height > kSmallestResizable)) {
        return;
    }
    // A length that was not given falls back to the current one, which makes its scale 1.
    const double sx = (width ? std::abs(*width) : bounds.width) / bounds.width;
    const double sy = (height ? std::abs(*height) : bounds.height) / bounds.height;
    ResizeAbout resize;
    resize.width = width;
    resize.height = height;
    if (ws_.lockAspect()) {
        // With the lock on, the typed length sets both scales, and width leads if both are given.
        // A 40 by 20 selection given a width of 60 scales by 1.5 and becomes 30 high.
        resize.scaleX = resize.scaleY = width ? sx : sy;
    } else {
        resize.scaleX = sx;
        resize.scaleY = sy;
    }
    resize.anchor = anchorPoint(bounds, ws_.anchor());
    resize.single = ws_.sel().size() == 1;
    if (ws_.sel().empty()) {
        return;
    }
    // The workspace takes no snapshot while a text is open on the canvas, and re-fits it.
    ws_.setSelectionDouble(true, 0,
                           [&](DesignElement& e, double) { resizeElementAboutAnchor(e, resize); });
}

void EditBarModel::commitRotation(double degrees) {
    // For one element 450 is stored as 90; for several the angle is an amount to turn by and is
    // passed on as typed.
    if (ws_.sel().size() < 2) {
        ws_.setSelectionDouble(true, rotationNorm(degrees),
                               [](DesignElement& e, double a) { e.rotation = a; });
        return;
    }
    ws_.rotateSelection(true, degrees);
}

void EditBarModel::rotateStep(double step) {
    if (ws_.sel().empty()) {
        return;
    }
    const Millis now = clock_.now();
    // The window slides with each step: steps at 0, 400 and 800 ms share one undo step, because
    // the limit moves from 500 to 900 and then to 1300. The snapshot is taken here, before the
    // change, so the calls below pass false.
    if (!rotUndoOpen_ || now > rotUndoUntil_) {
        ws_.pushUndo();
        rotUndoOpen_ = true;
    }
    rotUndoUntil_ = now + kRotationUndoWindow;
    if (ws_.sel().size() < 2) {
        ws_.setSelectionDouble(false, step, [](DesignElement& e, double d) {
            e.rotation = rotationNorm(e.rotation + d);
        });
        return;
    }
    ws_.rotateSelection(false, step);
}

void EditBarModel::endRotationGesture() {
    rotUndoOpen_ = false;
    rotUndoUntil_ = Millis::min();
}

void EditBarModel::setDesignUnit(const std::string& unit) {
    AppStore* store = ws_.store();
    if (store == nullptr) {
        return;
    }
    store->edit([&](AppState& s) { s.settings.unit = unit; });
    store->persist(false);
}

void EditBarModel::alignSelectionTo(const std::string& mode) {
    const std::size_t count = ws_.selectedElements().size();
    if (count == 0) {
        return;
    }
    const Rect reference =
        count == 1 ? Rect{0, 0, ws_.bedW(), ws_.bedH()} : ws_.selectionBounds().value_or(Rect{});
    ws_.alignSelection(true, mode, reference);
}

void EditBarModel::flipSelection(bool horizontal) {
    // The qualified name reaches the free function; unqualified, the lookup would stop at this
    // member, which does not take these arguments.
    pelkor::flipSelection(ws_, horizontal);
}

void EditBarModel::rotateQuarter(bool clockwise) {
    ws_.rotateSelection(true, clockwise ? -90 : 90);
}

Point EditBarModel::pointerOffset() const {
    AppStore* store = ws_.store();
    if (store == nullptr) {
        return {};
    }
    const KeyValueStore& kv = store->keyValueStore();
    const DeviceProfile profile = DeviceProfile::load(kv, precisionDeviceType(kv));
    // A pointer that is switched off gives a zero offset, so both laser commands can apply the
    // result without testing for it.
    return profile.ptrOn ? Point{profile.ptrX, profile.ptrY} : Point{};
}

void EditBarModel::moveLaserToAnchor(Point anchor, MacJog& jog) {
    AppStore* store = ws_.store();
    if (store == nullptr) {
        return;
    }
    const Point offset = pointerOffset();
    const double feed =
        std::max(static_cast<double>(store->state().settings.jogFeed), kLowestJogFeed);
    jog.jogTo(anchor.x + offset.x, anchor.y + offset.y, std::nullopt, feed);
}

void EditBarModel::moveSelectionToLaser(Point anchor) {
    AppStore* store = ws_.store();
    if (store == nullptr) {
        return;
    }
    const DeviceState& device = store->state().device;
    const Point offset = pointerOffset();
    // The reverse of moveLaserToAnchor: the spot lies at the head position minus the offset. With
    // the head at 100, an offset of 5 and the anchor at 20, the selection moves by 75 and its
    // anchor lands on 95, from which moveLaserToAnchor would jog to 100 again.
    ws_.moveSelection(true, device.mposX - offset.x - anchor.x, device.mposY - offset.y - anchor.y);
}

}  // namespace pelkor
