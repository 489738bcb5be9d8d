// trim_tool.cpp - The trim tool: the outlines it may cut and trim, the piece under the pointer and
// what a trimmed element becomes.
#include "desktop/model/tools/trim_tool.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "desktop/model/bars/arrange_selection.h"
#include "desktop/model/tools/shape_ops.h"
#include "desktop/model/workspace/mac_ws.h"
#include "geometry/regions/trim.h"
#include "geometry/shapes/element_from_contours.h"
#include "geometry/shapes/element_outline.h"

namespace pelkor {

namespace {

// Finds the piece of an outline under the pointer and replaces its element with what is left after
// cutting that piece out. trimCacheFor keeps the outlines and their boxes between calls,
// nearestContour picks the target from them, and trimPieceAt gathers the contours that may cross
// it and computes the cut without changing the project. trimAt commits that pick as new elements.
// The caller owns the cache and passes the same one in each time, so that repeated lookups need
// not rebuild the outlines.
constexpr double kPickPoints = 7;
constexpr double kCutterMargin = 0.01;  // mm around the target's box

Rect pointsBox(const std::vector<Point>& points) {
    Rect box = Rect::null();
    for (Point p : points) {
        box = box.united(Rect::ofPoint(p));
    }
    return box;
}

bool boxesMeet(const Rect& a, const Rect& b) {
    // Boxes that merely touch count as meeting; a null box meets nothing.
    return !a.isNull() && !b.isNull() && a.minX() <= b.maxX() && b.minX() <= a.maxX() &&
           a.minY() <= b.maxY() && b.minY() <= a.maxY();
}

// How far the point lies outside the box; 0 inside.
double distanceToBox(Point p, const Rect& box) {
    // At most one of the two gaps on an axis is positive. For a box spanning 10 to 20 on both
    // axes, the point (25, 32) has gaps 5 and 12 and lies 13 away.
    const double dx = std::max({box.minX() - p.x, 0.0, p.x - box.maxX()});
    const double dy = std::max({box.minY() - p.y, 0.0, p.y - box.maxY()});
    return std::hypot(dx, dy);
}

bool cacheCurrent(const TrimCache& cache, const Project& project,
                  const std::set<std::string>& hidden) {
    // Compares whole lists by value, so any difference in an element, a layer record or the hidden
    // keys makes the cache stale.
    return cache.els == project.elements && cache.layers == project.layers &&
           cache.hidden == hidden;
}

TrimCache buildCache(const Project& project, const std::set<std::string>& hidden) {
    TrimCache cache{project.elements, project.layers, hidden, {}};
    for (std::size_t i = 0; i < project.elements.size(); ++i) {
        const DesignElement& e = project.elements[i];
        // Locked elements are not filtered here because they still cut; nearestContour passes over
        // them as targets.
        if (!e.visible || !MacWS::layerShown(e, project, hidden) || e.type == "image" ||
            e.type == "barcode") {
            continue;
        }
        // The index is the place in the project's list, not in cache.all: when element 0 is an
        // image, the first entry has index 1.
        TrimEntry entry{i, VectorOps::outline(e), {}};
        entry.boxes.reserve(entry.contours.size());
        for (const VectorOps::Contour& c : entry.contours) {
            entry.boxes.push_back(pointsBox(c.pts));
        }
        cache.all.push_back(std::move(entry));
    }
    return cache;
}

// entry points into the cache's own list, so a hit is usable only until that cache is rebuilt.
struct Nearest {
    const TrimEntry* entry = nullptr;
    std::size_t contour = 0;
    double distance = std::numeric_limits<double>::infinity();
};

// The nearest contour of an unlocked element within r; the first found wins a tie.
Nearest nearestContour(const TrimCache& cache, Point p, double r) {
    Nearest best;
    for (const TrimEntry& entry : cache.all) {
        if (cache.els[entry.index].locked) {
            continue;
        }
        // The box test saves measuring segments that cannot be within reach, and skips contours
        // without points.
        for (std::size_t c = 0; c < entry.contours.size(); ++c) {
            // No segment of a contour lies nearer than its box.
            if (entry.boxes[c].isNull() || distanceToBox(p, entry.boxes[c]) > r) {
                continue;
            }
            const std::vector<Point>& pts = entry.contours[c].pts;
            const std::size_t n = pts.size();
            // A closed contour of 4 points has 4 segments, the last joining point 3 to point 0
            // through the modulo; an open one has 3. n is at least 1 here, as a null box was
            // skipped, so n - 1 cannot wrap.
            const std::size_t segments = entry.contours[c].closed ? n : n - 1;
            for (std::size_t s = 0; s < segments; ++s) {
                const double d = distanceToSegment(p, pts[s], pts[(s + 1) % n]);
                if (d <= r && d < best.distance) {
                    best = {&entry, c, d};
                }
            }
        }
    }
    return best;
}

}  // namespace

double toolPickRadius(const MacWS& ws) {
    // At 2 view points per mm the radius is 3.5 mm. The floor of 0.01 avoids a division by zero
    // and caps the radius at 700 mm.
    return kPickPoints / std::max(ws.scale(), 0.01);
}

const TrimCache& trimCacheFor(const MacWS& ws, std::optional<TrimCache>& cache) {
    // Static because a reference to it is returned.
    static const TrimCache kEmpty;
    const Project* project = ws.project();
    if (project == nullptr) {
        return kEmpty;
    }
    // A rebuild replaces the cache's contents, so references taken from an earlier call must not
    // be used after this one.
    if (!cache || !cacheCurrent(*cache, *project, ws.hiddenLayers())) {
        cache = buildCache(*project, ws.hiddenLayers());
    }
    return *cache;
}

std::optional<TrimPick> trimPieceAt(const MacWS& ws, std::optional<TrimCache>& cache, Point p) {
    if (ws.store() == nullptr || ws.project() == nullptr) {
        return std::nullopt;
    }
    const TrimCache& trimmable = trimCacheFor(ws, cache);
    const Nearest hit = nearestContour(trimmable, p, toolPickRadius(ws));
    if (hit.entry == nullptr) {
        return std::nullopt;
    }
    const VectorOps::Contour& target = hit.entry->contours[hit.contour];
    const Rect targetBox = hit.entry->boxes[hit.contour];
    // A target spanning x 10 to 20 grows to 9.99 to 20.01, width 10.02, so that a contour ending a
    // hair short of it is still offered as a cutter.
    const Rect grown{targetBox.minX() - kCutterMargin, targetBox.minY() - kCutterMargin,
                     targetBox.maxX() - targetBox.minX() + 2 * kCutterMargin,
                     targetBox.maxY() - targetBox.minY() + 2 * kCutterMargin};
    std::vector<VectorOps::Contour> cutters;
    for (const TrimEntry& entry : trimmable.all) {
        for (std::size_t c = 0; c < entry.contours.size(); ++c) {
            // Comparing addresses works because hit.entry points into this same list. Only the
            // target contour is left out; the element's other contours can cut it.
            if ((&entry == hit.entry && c == hit.contour) || !boxesMeet(entry.boxes[c], grown)) {
                continue;
            }
            cutters.push_back(entry.contours[c]);
        }
    }
    std::optional<VectorOps::TrimResult> result =
        VectorOps::trimPiece(target.pts, target.closed, cutters, p);
    if (!result) {
        return std::nullopt;
    }
    // The pick copies the contours and carries an index, so it stays usable when the cache is
    // rebuilt.
    return TrimPick{hit.entry->index, hit.contour, hit.entry->contours,
                    std::move(result->remaining), std::move(result->removed)};
}

bool trimAt(MacWS& ws, std::optional<TrimCache>& cache, bool undo, bool quiet, Point p) {
    if (ws.store() == nullptr || ws.project() == nullptr) {
        return false;
    }
    const std::optional<TrimPick> pick = trimPieceAt(ws, cache, p);
    if (!pick) {
        // The search radius is twice the click tolerance, so a near miss beside an element also
        // gets the message.
        if (!quiet && ws.elementUnder(p, 2 * ws.clickTolerance())) {
            macFlash(ws, "这段没有交点，无法修剪", "No intersections to trim this segment");
        }
        return false;
    }
    // A copy, since the commit below replaces this element in the list while its id and settings
    // are still needed.
    const DesignElement picked = ws.project()->elements.at(pick->index);
    std::vector<DesignElement> results;
    std::vector<VectorOps::Contour> others = pick->contours;
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(pick->contour));
    if (!others.empty()) {
        // The untouched contours stay together as one element that carries on the old id, and come
        // ahead of the cut pieces in the results.
        if (std::optional<DesignElement> rest =
                VectorOps::elementFromContours(others, picked, picked.name.value_or("Path"))) {
            rest->id = picked.id;
            rest->groupId = picked.groupId;
            results.push_back(std::move(*rest));
        }
    }
    // Cutting the middle out of an open line leaves two pieces, and each becomes an element of its
    // own; one that gives no element is dropped.
    for (const std::vector<Point>& piece : pick->remaining) {
        std::optional<DesignElement> e =
            VectorOps::elementFromContours({VectorOps::Contour{piece, false}}, picked, "Trim");
        if (e) {
            e->fill = false;
            e->groupId = picked.groupId;
            results.push_back(std::move(*e));
        }
    }
    commitResultElements(ws, {picked.id}, std::move(results), undo);
    return true;
}

}  // namespace pelkor
