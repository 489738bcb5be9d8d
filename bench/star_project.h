// star_project.h - Designs of closed 50-point star polylines on a 600 × 400 bed, a third of them
// in mode "cut", for the canvas benchmarks.
#pragma once

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "model/design/project.h"

namespace pelkor::bench {

inline constexpr int kStarPoints = 50;  // closed: 50 edges each

// `count` stars: 50 × 40 of radius 4.5 mm for 2,000, 100 columns of half that size beyond.
inline Project starProject(int count) {
    Project project;
    project.bedW = 600;
    project.bedH = 400;
    const int columns = count > 2000 ? 100 : 50;
    const double dx = 600.0 / columns;
    const double dy = 400.0 / ((count + columns - 1) / columns);
    const double outer = dx * 0.375;
    const double inner = outer * 5 / 9;
    for (int e = 0; e < count; ++e) {
        DesignElement element;
        element.id = "el_" + std::to_string(e);
        element.type = "polyline";
        element.mode = e % 3 == 0 ? "cut" : "engrave";
        const double cx = dx / 2 + (e % columns) * dx;
        const double cy = dy / 2 + (e / columns) * dy;
        std::vector<PointF> points;
        for (int i = 0; i < kStarPoints; ++i) {
            const double a = 2 * std::numbers::pi * i / kStarPoints;
            const double r = i % 2 == 0 ? outer : inner;
            PointF p;
            p.x = cx + r * std::cos(a);
            p.y = cy + r * std::sin(a);
            points.push_back(p);
        }
        points.push_back(points.front());
        element.points = std::move(points);
        project.elements.push_back(std::move(element));
    }
    return project;
}

}  // namespace pelkor::bench
