// selection_frame.cpp - The select tool's frame around the selection, its handles and their hit
// test.
#include "desktop/model/select/selection_frame.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/model/prefs/mac_prefs_data.h"
#include "desktop/model/workspace/mac_ws.h"
#include "geometry/shapes/element_geometry.h"

namespace pelkor {

namespace {

// Decides whether the select tool has a frame, where its handles stand and which of them a view
// point hits. selectionFrame works in model space; handlePoint, frameAxes and handleDirection
// place a handle on that box, and handleScreenPoint turns the place into a view point pushed
// outwards by a gap. transformHandleAt tests the lists that visibleHandles and rotateHandles give,
// so a handle that is not offered cannot be hit. SelectionFrameMemo keeps the last frame for
// repeated calls, and the group functions at the end widen a selection to whole groups.
constexpr std::array kSizeHandles{0, 1, 2, 3, 5, 6, 7, 8};
constexpr std::array kCornerHandles{0, 2, 6, 8};
constexpr std::array kRotateZones{10, 12, 16, 18};
constexpr std::array kHandleScales{1.0, 1.35, 1.7};

// Hit-test rank of a handle's square: corners before skew before edges before the centre.
int handleClass(int h) {
    if (h == 0 || h == 2 || h == 6 || h == 8) {
        return 3;
    }
    if (isSkewHandle(h)) {
        return 2;
    }
    return h == kCentreHandle ? 0 : 1;
}

Point unit(Point v) {
    // The floor keeps a zero vector from dividing by zero; it comes back as zero.
    return v * (1 / std::max(length(v), kAxisFloor));
}

}  // namespace

double handleScaleOf(const MacWS& ws) {
    // The preference becomes an array index, so it is clamped first: -1 gives 1.0 and 7 gives 1.7.
    const std::int64_t size = std::clamp<std::int64_t>(ws.prefs().cursorSize, 0, 2);
    return kHandleScales[static_cast<std::size_t>(size)];
}

std::vector<DesignElement> unlockedSelection(const MacWS& ws) {
    std::vector<DesignElement> out;
    if (const Project* p = ws.project()) {
        for (const DesignElement& e : p->elements) {
            if (!e.locked && ws.sel().contains(e.id)) {
                out.push_back(e);
            }
        }
    }
    return out;
}

std::optional<XFrame> selectionFrame(const MacWS& ws) {
    const Project* p = ws.project();
    if (ws.tool() != "select" || ws.textEdit() || p == nullptr || ws.sel().empty()) {
        return std::nullopt;
    }
    Rect bounds = Rect::null();
    int selected = 0;
    const DesignElement* unlocked = nullptr;
    int unlockedCount = 0;
    for (const DesignElement& e : p->elements) {
        if (!ws.sel().contains(e.id)) {
            continue;
        }
        // Locked elements widen the box too; they just cannot bring up a frame by themselves.
        bounds = bounds.united(elementLocalBounds(e));
        ++selected;
        if (!e.locked) {
            unlocked = &e;
            ++unlockedCount;
        }
    }
    // Written as !(width > 0) so that a NaN size is refused as well, which width <= 0 would let
    // through. A flat horizontal line, with height 0, gets no frame.
    if (unlockedCount == 0 || !(bounds.width > 0) || !(bounds.height > 0)) {
        return std::nullopt;
    }
    // With one element selected and unlockedCount not zero, that element is the unlocked one, so
    // the pointer is set here.
    return XFrame{bounds, selected == 1 ? unlocked->rotation : 0};
}

Point handlePoint(int handle, const Rect& box) {
    if (handle == kSkewTop) {
        return {box.minX() + 0.75 * box.width, box.maxY()};
    }
    if (handle == kSkewRight) {
        return {box.maxX(), box.maxY() - 0.3 * box.height};
    }
    // The column is g % 3 and the row g / 3, counted down from maxY. Handle 5 is column 2, row 1:
    // the middle of the right edge. Rotate zone 16 becomes 6: column 0, row 2, the corner at minX
    // and minY.
    const int g = isRotateHandle(handle) ? handle - 10 : handle;
    return {box.minX() + (g % 3) * box.width / 2, box.maxY() - (g / 3) * box.height / 2};
}

Point frameToView(const MacWS& ws, const XFrame& frame, Point model) {
    return ws.toView(frame.rotatePoint(model));
}

FrameAxes frameAxes(const MacWS& ws, const XFrame& frame) {
    const Rect& b = frame.box;
    // The axes are measured between the middles of opposite edges after rotation and conversion to
    // the view, so they include the frame's rotation and whatever the view does to the y axis.
    const Point u =
        frameToView(ws, frame, {b.maxX(), b.midY()}) - frameToView(ws, frame, {b.minX(), b.midY()});
    const Point v =
        frameToView(ws, frame, {b.midX(), b.minY()}) - frameToView(ws, frame, {b.midX(), b.maxY()});
    return {unit(u), unit(v)};
}

Point handleDirection(const FrameAxes& axes, int handle) {
    if (handle == kSkewTop) {
        return axes.v * -1;
    }
    if (handle == kSkewRight) {
        return axes.u;
    }
    const int g = isRotateHandle(handle) ? handle - 10 : handle;
    // Handle 0 gives -u - v and handle 5 gives u. A corner's direction is therefore √2 long, which
    // puts it a full gap out along both axes; the centre gets the zero vector and stays on its
    // point.
    return axes.u * (g % 3 - 1) + axes.v * (g / 3 - 1);
}

Point handleScreenPoint(const MacWS& ws, const XFrame& frame, const FrameAxes& axes, int handle) {
    return frameToView(ws, frame, handlePoint(handle, frame.box)) +
           handleDirection(axes, handle) * kHandleGap;
}

bool selectionCanSkew(const MacWS& ws) {
    const Project* p = ws.project();
    if (p == nullptr) {
        return true;
    }
    return std::none_of(p->elements.begin(), p->elements.end(), [&](const DesignElement& e) {
        // A locked image or barcode does not prevent skewing, since only unlocked elements count.
        return !e.locked && ws.sel().contains(e.id) && (e.type == "image" || e.type == "barcode");
    });
}

std::vector<PlacedHandle> visibleHandles(const MacWS& ws, const XFrame& frame) {
    return visibleHandles(ws, frame, selectionCanSkew(ws));
}

std::vector<PlacedHandle> visibleHandles(const MacWS& ws, const XFrame& frame, bool canSkew) {
    const FrameAxes axes = frameAxes(ws, frame);
    std::vector<PlacedHandle> out;
    out.reserve(11);
    auto add = [&](int h) { out.push_back({h, handleScreenPoint(ws, frame, axes, h)}); };
    add(kCentreHandle);
    // Without permission to size, the centre is the only handle, and skew is not offered either,
    // even if allowShear holds.
    if (!ws.allowSize()) {
        return out;
    }
    // The limit applies to the size on screen: a box 100 × 8 at scale 3 is 24 points high, below
    // 30, so only the centre and corners are offered until the user zooms in.
    if (std::min(frame.box.width, frame.box.height) * ws.scale() < kSmallFrame) {
        for (int h : kCornerHandles) {
            add(h);
        }
        return out;
    }
    for (int h : kSizeHandles) {
        add(h);
    }
    if (ws.allowShear() && canSkew) {
        add(kSkewTop);
        add(kSkewRight);
    }
    return out;
}

std::vector<PlacedHandle> rotateHandles(const MacWS& ws, const XFrame& frame) {
    std::vector<PlacedHandle> out;
    if (!ws.allowRotate()) {
        return out;
    }
    const FrameAxes axes = frameAxes(ws, frame);
    out.reserve(kRotateZones.size());
    for (int h : kRotateZones) {
        // A zone shares the view point of its corner handle, as 10 is taken off its number: 12
        // stands where 2 does.
        out.push_back({h, handleScreenPoint(ws, frame, axes, h)});
    }
    return out;
}

std::optional<SelectionFrame> SelectionFrameMemo::get(const MacWS& ws) {
    SharedProject project = ws.store() != nullptr ? ws.store()->activeShared() : nullptr;
    const bool textEdit = ws.textEdit().has_value();
    // The project is compared by pointer, so an edit is noticed when the store hands out another
    // project object. Pan and zoom need no check, because the frame is in model space.
    if (!valid_ || project != project_ || textEdit != textEdit_ || ws.tool() != tool_ ||
        ws.sel() != sel_) {
        valid_ = true;
        project_ = std::move(project);
        textEdit_ = textEdit;
        tool_ = ws.tool();
        sel_ = ws.sel();
        frame_ = currentSelectionFrame(ws);
    }
    return frame_;
}

std::optional<SelectionFrame> currentSelectionFrame(const MacWS& ws) {
    const std::optional<XFrame> frame = selectionFrame(ws);
    if (!frame) {
        return std::nullopt;
    }
    return SelectionFrame{*frame, selectionCanSkew(ws)};
}

std::optional<int> transformHandleAt(const MacWS& ws, Point q, double k) {
    return transformHandleAt(ws, q, k, currentSelectionFrame(ws));
}

std::optional<int> transformHandleAt(const MacWS& ws, Point q, double k,
                                     const std::optional<SelectionFrame>& selection) {
    if (!selection) {
        return std::nullopt;
    }
    const XFrame* frame = &selection->frame;
    const double half = kHandleHalf * k;
    std::optional<int> best;
    double bestD = 0;
    for (const PlacedHandle& h : visibleHandles(ws, *frame, selection->canSkew)) {
        // The larger of the two offsets makes the hit area a square, 7 points each way at k = 1
        // and 11.9 at k = 1.7.
        const double d = std::max(std::abs(h.view.x - q.x), std::abs(h.view.y - q.y));
        if (d > (isSkewHandle(h.index) ? half - 1 : half)) {
            continue;
        }
        // Class goes before distance: a corner 6 points away beats an edge handle 1 point away.
        // Distance decides only within a class, and a tie keeps the earlier handle.
        const bool better = !best || handleClass(h.index) > handleClass(*best) ||
                            (handleClass(h.index) == handleClass(*best) && d < bestD);
        if (better) {
            best = h.index;
            bestD = d;
        }
    }
    if (best) {
        return best;
    }
    const FrameAxes axes = frameAxes(ws, *frame);
    double bestE = 0;
    for (const PlacedHandle& h : rotateHandles(ws, *frame)) {
        const Point off = q - h.view;
        const double e = length(off);
        const double d = std::max(std::abs(off.x), std::abs(off.y));
        const Point w = handleDirection(axes, h.index);
        // Inside the square belongs to the corner handle. Leaving it out also keeps e above zero
        // for the division below.
        if (d <= half || e > kRotateRadius * k) {
            continue;
        }
        // The cosine of the angle to the outward direction must exceed -0.2, so the zone spans
        // about 101 degrees to either side and leaves out the part facing into the frame. Dividing
        // by the length of w is needed because a corner's direction is not a unit vector.
        if (dot(off, w) / (std::max(length(w), kAxisFloor) * e) <= kRotateMinCos) {
            continue;
        }
        if (!best || e < bestE) {
            best = h.index;
            bestE = e;
        }
    }
    return best;
}

std::vector<std::string> groupMemberIds(const MacWS& ws, const DesignElement& element,
                                        const std::optional<std::string>& enteredGroup) {
    // The element has a group once the first test fails, so with no entered group the comparison
    // is false and the whole group is returned.
    if (!element.groupId || element.groupId == enteredGroup) {
        return {element.id};
    }
    std::vector<std::string> out;
    if (const Project* p = ws.project()) {
        for (const DesignElement& e : p->elements) {
            if (e.groupId == element.groupId) {
                out.push_back(e.id);
            }
        }
    }
    return out;
}

std::set<std::string> expandToGroups(const MacWS& ws, std::set<std::string> ids,
                                     const std::optional<std::string>& enteredGroup) {
    const Project* p = ws.project();
    if (p == nullptr) {
        return ids;
    }
    std::set<std::string> groups;
    for (const DesignElement& e : p->elements) {
        if (e.groupId && ids.contains(e.id) && e.groupId != enteredGroup) {
            groups.insert(*e.groupId);
        }
    }
    if (groups.empty()) {
        return ids;
    }
    // A second pass is needed because members may stand before the selected element in project
    // order.
    for (const DesignElement& e : p->elements) {
        if (e.groupId && groups.contains(*e.groupId)) {
            ids.insert(e.id);
        }
    }
    return ids;
}

}  // namespace pelkor
