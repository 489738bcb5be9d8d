// shape_project.h - A design of rectangles and ellipses on a 600 × 400 bed, a third of them in
// mode "cut", for the benchmarks of a drag of the whole design.
#pragma once

#include <string>

#include "model/design/project.h"

namespace pelkor::bench {

// `count` shapes in 50 columns, rectangles and ellipses by turns, each 3/4 of its cell.
inline Project rectsAndEllipsesProject(int count) {
    Project project;
    project.bedW = 600;
    project.bedH = 400;
    constexpr int kColumns = 50;
    const double dx = 600.0 / kColumns;
    const double dy = 400.0 / ((count + kColumns - 1) / kColumns);
    for (int e = 0; e < count; ++e) {
        DesignElement element;
        element.id = "el_" + std::to_string(e);
        element.type = e % 2 == 0 ? "rect" : "ellipse";
        element.mode = e % 3 == 0 ? "cut" : "engrave";
        element.w = dx * 0.75;
        element.h = dy * 0.75;
        element.x = (e % kColumns) * dx + dx / 8;
        element.y = (e / kColumns) * dy + dy / 8;
        project.elements.push_back(std::move(element));
    }
    return project;
}

}  // namespace pelkor::bench
