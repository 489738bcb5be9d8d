// containment_map.cpp - How deeply each element lies inside the closed outlines of the others.
#include "gcode/order/containment_map.h"

#include <vector>

#include "gcode/emit/element_shape.h"

namespace pelkor::Gcode {

// Computes a nesting depth for each element and returns it under the element's id. The shapes are
// built first, then containmentDepths receives them with the ids in the same order, so position i
// means the same element throughout. No elements give an empty map.
std::unordered_map<std::string, std::int64_t> containmentMap(
    std::span<const DesignElement> elements, double curveToleranceMm) {
    std::vector<ElementShape> shapes;
    shapes.reserve(elements.size());
    std::vector<const ElementShape*> shapeRefs;
    std::vector<const std::string*> ids;
    for (const DesignElement& element : elements) {
        shapes.push_back(elementShape(element, curveToleranceMm));
        ids.push_back(&element.id);
    }
    // Pointers are taken once shapes is complete, so no later growth can invalidate them.
    for (const ElementShape& shape : shapes) {
        shapeRefs.push_back(&shape);
    }
    std::vector<std::int64_t> depths = containmentDepths(shapeRefs, ids);
    std::unordered_map<std::string, std::int64_t> map;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // Elements sharing an id share one entry, and the last one's depth stays.
        map[elements[i].id] = depths[i];
    }
    return map;
}

}  // namespace pelkor::Gcode
