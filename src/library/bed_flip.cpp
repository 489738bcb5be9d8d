// bed_flip.cpp - Template designs stood the right way up on the bed.
#include "library/bed_flip.h"

#include "gcode/emit/element_points.h"

namespace pelkor {

void flipToBed(std::vector<DesignElement>& elements) {
    for (DesignElement& element : elements) {
        if (element.type == "polyline" && element.points) {
            for (PointF& point : *element.points) {
                point.y = kTemplateFrameHeight - point.y;
            }
            element = Gcode::elementFittedToPoints(element, *element.points);
            continue;
        }
        element.y = kTemplateFrameHeight - (element.y + element.h);
    }
}

}  // namespace pelkor
