// stroke_eraser.cpp - Erasing around the pointer in world space.
#include "desktop/model/canvas/stroke_eraser.h"

#include <optional>

#include "app/store/app_store.h"
#include "desktop/model/workspace/mac_ws.h"
#include "geometry/shapes/bezier_flatten.h"
#include "geometry/shapes/element_geometry.h"

namespace pelkor {

namespace {

// A handle keeps its absent coordinates absent only when both are; a half handle takes its
// anchor's coordinate, as drawing does, before it is mapped.
void mapHandle(const Affine& t, const PointF& anchor, std::optional<double>& hx,
               std::optional<double>& hy) {
    if (!hx && !hy) {
        return;
    }
    // With the anchor at (10, 5) and only hx = 12, the point mapped is (12, 5). Both coordinates
    // are then written, since a rotation mixes x and y.
    const Point mapped = t.map({hx.value_or(anchor.x), hy.value_or(anchor.y)});
    hx = mapped.x;
    hy = mapped.y;
}

PointF mapped(const Affine& t, const PointF& p) {
    PointF out = p;
    const Point at = t.map({p.x, p.y});
    out.x = at.x;
    out.y = at.y;
    // The handles get the unmapped anchor p, because a coordinate borrowed from it still goes
    // through t.
    mapHandle(t, p, out.ix, out.iy);
    mapHandle(t, p, out.ox, out.oy);
    return out;
}

// Also guards erasedPoints, which dereferences the optional points without checking.
bool takesPart(const DesignElement& e) {
    return e.visible && !e.locked && (e.type == "draw" || e.type == "polyline") && e.points &&
           !e.points->empty();
}

}  // namespace

std::vector<bool> erasedPoints(const DesignElement& stroke, Point at) {
    const std::vector<PointF>& points = *stroke.points;
    const Affine t = elementWorldTransform(stroke);
    // Comparing squares avoids a root: with radius 3 the bound is 9, so an offset of (2, 2) gives
    // 8 and is erased, while (3, 1) gives 10 and stays.
    const double r2 = kEraserRadius * kEraserRadius;
    std::vector<bool> erased;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point world = t.map({points[i].x, points[i].y});
        const double dx = world.x - at.x;
        const double dy = world.y - at.y;
        if (dx * dx + dy * dy <= r2) {
            // The flags are allocated on the first hit, so an empty result means an untouched
            // stroke; eraseNearPoint relies on that.
            if (erased.empty()) {
                erased.resize(points.size(), false);
            }
            erased[i] = true;
        }
    }
    return erased;
}

std::vector<DesignElement> strokePieces(DesignElement stroke, const std::vector<bool>& erased) {
    // Read while rotation and flips are still set, as they are cleared below.
    const Affine t = elementWorldTransform(stroke);
    const bool baked = !t.isIdentity();
    // The points leave the stroke first, so that each piece copies only its own run.
    const std::vector<PointF> points = std::move(stroke.points).value_or(std::vector<PointF>{});
    stroke.points.reset();
    // Once the points carry the transform, leaving rotation or flips on the piece would apply them
    // a second time.
    if (baked) {
        stroke.rotation = 0;
        stroke.flipH = false;
        stroke.flipV = false;
    }
    std::vector<DesignElement> pieces;
    std::size_t i = 0;
    while (i < points.size()) {
        // Flags may be fewer than the points; a point beyond them counts as kept.
        if (i < erased.size() && erased[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < points.size() && !(end < erased.size() && erased[end])) {
            ++end;
        }
        // Of points 0 to 6 with 2 and 4 erased, the runs 0–1 and 5–6 become pieces and the lone
        // point 3 goes.
        if (end - i >= 2) {
            DesignElement piece = stroke;
            piece.id = makeId("el");
            std::vector<PointF> run;
            run.reserve(end - i);
            for (std::size_t k = i; k < end; ++k) {
                run.push_back(baked ? mapped(t, points[k]) : points[k]);
            }
            piece.points = std::move(run);
            VectorOps::refitBounds(piece);
            pieces.push_back(std::move(piece));
        }
        // end lies past i, at an erased point or the end of the list, so the loop moves forward.
        i = end;
    }
    return pieces;
}

void eraseNearPoint(MacWS& ws, Point at) {
    AppStore* store = ws.store();
    const Project* active = store != nullptr ? store->activeProject() : nullptr;
    if (active == nullptr || active->elements.empty()) {
        return;
    }
    // Looked up on the store's project, so that a drag over empty canvas copies nothing.
    std::vector<std::vector<bool>> erased(active->elements.size());
    bool any = false;
    for (std::size_t i = 0; i < erased.size(); ++i) {
        if (takesPart(active->elements[i])) {
            erased[i] = erasedPoints(active->elements[i], at);
            any = any || !erased[i].empty();
        }
    }
    if (!any) {
        return;
    }
    // The flags match the elements by index, so the copy must keep their order until the loop
    // below has used them.
    Project project = *active;
    std::vector<DesignElement> elements = std::move(project.elements);
    project.elements.clear();
    project.elements.reserve(elements.size() + 1);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // Untouched elements move across with their id and place in the list unchanged.
        if (erased[i].empty()) {
            project.elements.push_back(std::move(elements[i]));
            continue;
        }
        // There may be no pieces at all, in which case the stroke disappears from the project.
        std::vector<DesignElement> pieces = strokePieces(std::move(elements[i]), erased[i]);
        project.elements.insert(project.elements.end(), std::make_move_iterator(pieces.begin()),
                                std::make_move_iterator(pieces.end()));
    }
    store->updateProject(std::move(project));
}

}  // namespace pelkor
