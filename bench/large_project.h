// large_project.h - A large project for the benchmarks: a grid of texts, shapes and polylines.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/design/project.h"

namespace pelkor::bench {

// `count` elements on a 400 × 400 bed, 25 to a row: a quarter texts, the rest rectangles,
// ellipses and polylines of 12 points, a third of them turned.
inline Project largeProject(int count) {
    Project project;
    project.bedW = 400;
    project.bedH = 400;
    for (int e = 0; e < count; ++e) {
        DesignElement element;
        element.id = "el_" + std::to_string(e);
        element.x = (e % 25) * 16.0;
        element.y = (e / 25) * 20.0;
        element.w = 12;
        element.h = 14;
        element.rotation = e % 3 == 0 ? 30 : 0;
        switch (e % 4) {
            case 0:
                element.type = "text";
                element.text = "Serial " + std::to_string(e);
                element.fontSize = 4;
                break;
            case 1:
                element.type = "rect";
                break;
            case 2:
                element.type = "ellipse";
                break;
            default: {
                element.type = "polyline";
                std::vector<PointF> points;
                for (int i = 0; i < 12; ++i) {
                    PointF point;
                    point.x = element.x + i;
                    point.y = element.y + (i % 2) * 10;
                    points.push_back(point);
                }
                element.points = std::move(points);
            }
        }
        project.elements.push_back(std::move(element));
    }
    return project;
}

}  // namespace pelkor::bench
