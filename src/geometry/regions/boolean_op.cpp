// boolean_op.cpp - Union, subtraction and intersection of elements' filled regions.
#include "geometry/regions/boolean_op.h"

#include <algorithm>

#include "geometry/regions/offset.h"
#include "geometry/regions/region.h"

namespace pelkor::VectorOps {

// Turns elements into filled regions and combines them by the named operation. Elements without a
// region are skipped, and the count of those that remain decides whether the operation can run.
// The regions are then consumed: subtraction moves the base out of the list and takes the rest
// from it, intersection narrows one region step by step, and a union takes the list in one go.
std::optional<std::vector<Contour>> boolean(std::span<const DesignElement> elements,
                                            std::string_view op,
                                            const std::optional<std::string>& targetId,
                                            double curveToleranceMm) {
    std::vector<Region> regions;
    std::vector<const std::string*> ids;
    for (const DesignElement& element : elements) {
        if (auto region = closedOutlinePath(element, curveToleranceMm)) {
            regions.push_back(std::move(*region));
            ids.push_back(&element.id);
        }
    }
    const bool unionOp = op != "subtract" && op != "intersect";
    if (regions.size() < (unionOp ? 1u : 2u)) {
        return std::nullopt;
    }
    if (op == "subtract") {
        std::size_t base = 0;
        if (targetId) {
            auto it = std::find_if(ids.begin(), ids.end(),
                                   [&](const std::string* id) { return *id == *targetId; });
            // The ids run parallel to the regions, so a target that exists but has no region is
            // not found either, and the first region becomes the base.
            base = it == ids.end() ? 0 : static_cast<std::size_t>(it - ids.begin());
        }
        Region from = std::move(regions[base]);
        // The base has to leave the list, or its moved-from entry would be passed among the
        // regions to subtract. The ids no longer match the indices after this.
        regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(base));
        return subtract(from, regions).contours();
    }
    if (op == "intersect") {
        Region shared = std::move(regions.front());
        for (std::size_t i = 1; i < regions.size() && !shared.empty(); ++i) {
            shared = intersect(shared, regions[i]);
        }
        return shared.contours();
    }
    // Each region is already free of overlaps, so one union of all equals uniting them in turn.
    return unite(regions).contours();
}

}  // namespace pelkor::VectorOps
