// arrange_units.cpp - Rotated bounds, arrange units with inner objects merged, unit centres.
#include "desktop/model/bars/arrange_units.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "geometry/regions/holding_tabs.h"
#include "geometry/shapes/element_geometry.h"
#include "geometry/shapes/element_outline.h"

namespace pelkor {

namespace {

// The types measured by their drawn outline. A type missing from both this list and isBoxLike is
// measured by its box but can still be a container.
bool outlinesItsBounds(const std::string& type) {
    return type == "rect" || type == "ellipse" || type == "polyline" || type == "draw" ||
           type == "path" || type == "line";
}

// Texts, images and codes are measured by their box and are never containers.
bool isBoxLike(const std::string& type) {
    return type == "text" || type == "image" || type == "barcode";
}

std::vector<Point> allPoints(const std::vector<VectorOps::Contour>& contours) {
    std::vector<Point> points;
    for (const VectorOps::Contour& c : contours) {
        points.insert(points.end(), c.pts.begin(), c.pts.end());
    }
    return points;
}

std::vector<Point> corners(const Rect& r) {
    return {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
}

// Shoelace sum, with j trailing i and starting at the last point so that the closing side is
// counted. A 10 by 4 rectangle sums to 80 or -80 by its winding, and the absolute half gives 40
// either way. For an empty list j wraps around, but the loop never runs and the area is 0.
double polygonArea(const std::vector<Point>& pts) {
    double sum = 0;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        sum += pts[j].x * pts[i].y - pts[i].x * pts[j].y;
    }
    return std::abs(sum / 2);
}

// One closed contour that may enclose other elements; an element with several closed contours has
// a record for each.
struct ContainerRecord {
    std::size_t owner;  // index into the input
    std::vector<Point> polygon;
    double area;
};

// The outline of each element, computed once per call: texts are outlined only when asked.
class OutlineCache {
  public:
    // The span does not own the elements, so they must outlive the cache.
    explicit OutlineCache(std::span<const DesignElement> elements)
        : elements_(elements), outlines_(elements.size()) {}

    // The returned reference stays valid while the cache lives, because outlines_ gets its full
    // size in the constructor and never grows.
    const std::vector<VectorOps::Contour>& of(std::size_t i) {
        if (!outlines_[i]) {
            outlines_[i] = VectorOps::outline(elements_[i]);
        }
        return *outlines_[i];
    }

  private:
    std::span<const DesignElement> elements_;
    std::vector<std::optional<std::vector<VectorOps::Contour>>> outlines_;
};

std::vector<ContainerRecord> containerRecords(std::span<const DesignElement> elements,
                                              OutlineCache& outlines) {
    std::vector<ContainerRecord> records;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (isBoxLike(elements[i].type)) {
            continue;
        }
        for (const VectorOps::Contour& c : outlines.of(i)) {
            // An open contour or one with fewer than three points encloses no area, so it cannot
            // hold anything.
            if (c.closed && c.pts.size() > 2) {
                records.push_back({i, c.pts, polygonArea(c.pts)});
            }
        }
    }
    return records;
}

// The outline may be null for box-like types alone; the other types dereference it.
std::vector<Point> samplePoints(const DesignElement& element, const Rect& rotated,
                                const std::vector<VectorOps::Contour>* outline) {
    if (isBoxLike(element.type)) {
        return corners(rotated);
    }
    std::vector<Point> all = allPoints(*outline);
    // Thins long outlines to bound the cost of the inside tests. Up to 127 points the step is 1
    // and all are kept; 200 points give a step of 3 and 67 samples.
    const std::size_t step = std::max<std::size_t>(1, all.size() / 64);
    std::vector<Point> samples;
    for (std::size_t k = 0; k < all.size(); k += step) {
        samples.push_back(all[k]);
    }
    return samples;
}

bool allInside(const std::vector<Point>& samples, const std::vector<Point>& polygon) {
    return std::all_of(samples.begin(), samples.end(),
                       [&](Point p) { return VectorOps::pointInPolygon(polygon, p.x, p.y); });
}

// The smallest container that encloses every sample and is not already E's unit.
const ContainerRecord* bestContainer(std::size_t e, const std::vector<Point>& samples,
                                     double threshold, const std::vector<ContainerRecord>& records,
                                     const std::vector<std::string>& keys) {
    const ContainerRecord* best = nullptr;
    for (const ContainerRecord& r : records) {
        // Writing the area test as a negated comparison also drops a record whose area is not a
        // number.
        if (r.owner == e || keys[r.owner] == keys[e] || !(r.area > threshold)) {
            continue;
        }
        // An infinite area is refused as the first choice here and loses the comparison below
        // afterwards, so it never wins.
        if (!best && std::isinf(r.area)) {
            continue;
        }
        // The cheap area comparison comes before the point tests. It is strict, so of two
        // enclosing contours with equal areas the earlier record stays.
        if (best && !(r.area < best->area)) {
            continue;
        }
        if (allInside(samples, r.polygon)) {
            best = &r;
        }
    }
    return best;
}

}  // namespace

Rect elementsRotatedBounds(const DesignElement& element) {
    if (outlinesItsBounds(element.type)) {
        std::vector<Point> points = allPoints(VectorOps::outline(element));
        if (!points.empty()) {
            return VectorOps::unionBounds(points);
        }
    }
    const Affine t = elementWorldTransform(element);
    std::vector<Point> mapped;
    // All four corners are mapped because any of them can become an extreme once turned: a 10 by
    // 10 box turned by 45 degrees comes back about 14.14 wide.
    for (Point p : corners(elementLocalBounds(element))) {
        mapped.push_back(t.map(p));
    }
    return VectorOps::unionBounds(mapped);
}

std::vector<MacArrange::Unit> arrangeUnitsForEdgeMove(std::span<const DesignElement> elements,
                                                      bool lockInner) {
    const std::size_t n = elements.size();
    std::vector<std::string> keys;
    std::vector<Rect> rotated;
    keys.reserve(n);
    rotated.reserve(n);
    for (const DesignElement& e : elements) {
        // The prefix keeps a group apart from an ungrouped element whose id happens to equal the
        // group's id.
        keys.push_back(e.groupId ? "g:" + *e.groupId : e.id);
        rotated.push_back(elementsRotatedBounds(e));
    }

    if (lockInner) {
        OutlineCache outlines(elements);
        const std::vector<ContainerRecord> records = containerRecords(elements, outlines);
        for (std::size_t e = 0; e < n && !records.empty(); ++e) {
            const DesignElement& element = elements[e];
            const std::vector<Point> samples = samplePoints(
                element, rotated[e], isBoxLike(element.type) ? nullptr : &outlines.of(e));
            // allInside is true for an empty list, so without this skip an element without points
            // would join any container of sufficient area.
            if (samples.empty()) {
                continue;
            }
            // A container needs more area than 99.9% of the element's own rotated box. For a 10 by
            // 10 box the limit is 99.9, so a shape of area 100 is still tested while one of 99 is
            // dropped.
            const double threshold = rotated[e].width * rotated[e].height * 0.999;
            const ContainerRecord* best = bestContainer(e, samples, threshold, records, keys);
            if (!best || keys[best->owner] == keys[e]) {
                continue;
            }
            // E's whole unit joins the container's; later elements see the new keys.
            const std::string from = keys[e];
            // Both keys are copied because std::replace takes its values by reference, and a
            // reference into keys would change as entries are overwritten. Replacing every match
            // also carries earlier joins along: if A joined B and B now joins C, all three end
            // with C's key.
            const std::string to = keys[best->owner];
            std::replace(keys.begin(), keys.end(), from, to);
        }
    }

    std::vector<MacArrange::Unit> units;
    std::map<std::string, std::size_t> unitOfKey;
    for (std::size_t i = 0; i < n; ++i) {
        // units.size() is the index the next unit will get, so a new key points at the unit
        // appended just below, and a known key keeps its first index.
        auto [it, added] = unitOfKey.try_emplace(keys[i], units.size());
        if (added) {
            units.emplace_back();
        }
        MacArrange::Unit& unit = units[it->second];
        unit.ids.push_back(elements[i].id);
        unit.box = unit.box.united(rotated[i]);
    }
    return units;
}

std::map<std::string, Point> groupCentresById(std::span<const DesignElement> elements,
                                              bool lockInner) {
    std::map<std::string, Point> centres;
    for (const MacArrange::Unit& unit : arrangeUnitsForEdgeMove(elements, lockInner)) {
        for (const std::string& id : unit.ids) {
            // Members share one pivot, so turning each of them about it by the same angle keeps
            // their arrangement within the unit.
            centres[id] = unit.box.center();
        }
    }
    return centres;
}

}  // namespace pelkor
