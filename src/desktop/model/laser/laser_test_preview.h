// laser_test_preview.h - The preview card of a generated test pattern: each element as its box,
// mapped into the card, shaded by its layer's power and speed.
#pragma once

#include <string>
#include <vector>

#include "geometry/shapes/rect.h"
#include "model/design/design_element.h"
#include "model/design/layer_params.h"

namespace pelkor {

struct LaserPreviewItem {
    enum class Kind { Text, Fill, Outline };
    Kind kind = Kind::Outline;
    Rect rect;            // view points, y down
    double opacity = 1;   // of the primary colour (fills and outlines)
    std::string text;     // text items
    double fontSize = 7;  // text items, points

    bool operator==(const LaserPreviewItem&) const = default;
};

// The items in list order for a card of `width` × `height` points; none when the pattern has no
// extent.
std::vector<LaserPreviewItem> laserTestPreview(const std::vector<DesignElement>& elements,
                                               const std::vector<LayerParams>& layers, double width,
                                               double height);

}  // namespace pelkor
