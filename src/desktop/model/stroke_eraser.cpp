// stroke_eraser.cpp - Erasing around the pointer in world space.
#include "desktop/model/stroke_eraser.h"

#include "app/app_store.h"
#include "desktop/model/mac_ws.h"
#include "geometry/bezier_flatten.h"
#include "geometry/element_geometry.h"

namespace pelkor {

namespace {

// A handle keeps its absent coordinates absent only when both are; a half handle takes its
// anchor's coordinate, as drawing does, before it is mapped.
void mapHandle(const Affine& t, const PointF& anchor, std::optional<double>& hx,
               std::optional<double>& hy) {
    // With neither coordinate set there is no handle to map; going on would give the point a
    // handle lying on its anchor.
    if (!hx && !hy) {
        return;
    }
    // For an anchor at (10, 5) with only hx = 14, the point mapped is (14, 5).
    const Point mapped = t.map({hx.value_or(anchor.x), hy.value_or(anchor.y)});
    hx = mapped.x;
    hy = mapped.y;
}

PointF mapped(const Affine& t, const PointF& p) {
    PointF out = p;
    const Point at = t.map({p.x, p.y});
    out.x = at.x;
    out.y = at.y;
    // The handles get the unmapped p as their anchor: a missing coordinate must be filled in
    // before the transform, not from the result in out.
    mapHandle(t, p, out.ix, out.iy);
    mapHandle(t, p, out.ox, out.oy);
    return out;
}

// Also the guard for erasedPieces, which dereferences the points without a check.
bool takesPart(const DesignElement& e) {
    return e.visible && !e.locked && (e.type == "draw" || e.type == "polyline") && e.points &&
           !e.points->empty();
}

}  // namespace

// No value means the stroke was not touched; an empty list means that nothing of it is left. Only
// the stored points are tested, so a pointer over the middle of a long segment, away from both its
// ends, erases nothing.
std::optional<std::vector<DesignElement>> erasedPieces(const DesignElement& stroke, Point at) {
    const std::vector<PointF>& points = *stroke.points;
    const Affine t = elementWorldTransform(stroke);
    const bool baked = !t.isIdentity();
    const double r2 = kEraserRadius * kEraserRadius;
    std::vector<bool> erased(points.size(), false);
    bool any = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point world = t.map({points[i].x, points[i].y});
        const double dx = world.x - at.x;
        const double dy = world.y - at.y;
        if (dx * dx + dy * dy <= r2) {
            erased[i] = true;
            any = true;
        }
    }
    if (!any) {
        return std::nullopt;
    }
    std::vector<DesignElement> pieces;
    std::size_t i = 0;
    while (i < points.size()) {
        if (erased[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < points.size() && !erased[end]) {
            ++end;
        }
        // A run needs two points to make a line. With 5 points and only index 2 erased, the pieces
        // are 0-1 and 3-4; with 1 and 3 erased, the lone points 0, 2 and 4 are dropped and the
        // list is empty.
        if (end - i >= 2) {
            DesignElement piece = stroke;
            // Several pieces may come from one stroke, so each takes an id of its own.
            piece.id = makeId("el");
            std::vector<PointF> run;
            run.reserve(end - i);
            for (std::size_t k = i; k < end; ++k) {
                run.push_back(baked ? mapped(t, points[k]) : points[k]);
            }
            piece.points = std::move(run);
            // The points now hold world coordinates; a rotation or flip kept from the stroke would
            // be applied to them a second time.
            if (baked) {
                piece.rotation = 0;
                piece.flipH = false;
                piece.flipV = false;
            }
            // The copied bounds still describe the whole stroke, so they are refitted once the
            // points are in place.
            VectorOps::refitBounds(piece);
            pieces.push_back(std::move(piece));
        }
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
    std::optional<std::vector<DesignElement>> next;
    const std::vector<DesignElement>& elements = active->elements;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const DesignElement& e = elements[i];
        std::optional<std::vector<DesignElement>> pieces =
            takesPart(e) ? erasedPieces(e, at) : std::nullopt;
        // From the first hit on, next holds the full new element list; until then nothing is
        // copied.
        if (pieces && !next) {
            // The untouched elements before the first split are copied only now.
            next.emplace(elements.begin(), elements.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (pieces) {
            // An empty list inserts nothing, which removes the stroke from the project.
            next->insert(next->end(), std::make_move_iterator(pieces->begin()),
                         std::make_move_iterator(pieces->end()));
        } else if (next) {
            next->push_back(e);
        }
    }
    // Without a hit the store is not updated at all, so moving over empty canvas changes nothing.
    if (!next) {
        return;
    }
    Project project = *active;
    project.elements = std::move(*next);
    store->updateProject(std::move(project));
}

}  // namespace pelkor
