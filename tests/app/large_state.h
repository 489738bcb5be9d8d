// large_state.h - A large stored state for start-up tests and benchmarks: projects of
// polylines and a picture each, as a library near its limits holds them.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "model/app/app_state.h"

namespace pelkor::test {

// Builds an AppState of a chosen size in memory, for loads where the amount of data matters and
// its meaning does not. Each value is computed from the project, element and point indexes, so the
// same shape gives the same state on each run. The default shape makes 200 x 100 x 40 = 800,000
// points and no pictures.
struct LargeStateShape {
    int projects = 200;
    int polylines = 100;           // per project
    int points = 40;               // per polyline
    std::size_t pictureBytes = 0;  // of each project's picture, as base64 text
};

inline AppState largeState(const LargeStateShape& shape) {
    AppState state;
    for (int p = 0; p < shape.projects; ++p) {
        Project project;
        project.id = "proj_" + std::to_string(p);
        project.name = "Project " + std::to_string(p);
        // Each project is 1 later than the one before, so no two share an update time.
        project.updatedAt = 1'700'000'000'000.0 + p;
        for (int e = 0; e < shape.polylines; ++e) {
            DesignElement element;
            element.type = "polyline";
            std::vector<PointF> points;
            points.reserve(static_cast<std::size_t>(shape.points));
            for (int i = 0; i < shape.points; ++i) {
                PointF point;
                // For i = 8, e = 2 and p = 4 the point is x = 10 + 1 = 11 and y = 0.75 + 0.5 =
                // 1.25.
                point.x = i * 1.25 + e * 0.5;
                point.y = (i % 7) * 0.75 + p * 0.125;
                points.push_back(point);
            }
            element.points = std::move(points);
            project.elements.push_back(std::move(element));
        }
        // With a size of 0 no image element is added at all; otherwise it follows the polylines.
        if (shape.pictureBytes > 0) {
            DesignElement picture;
            picture.type = "image";
            std::string data = "data:image/png;base64,";
            data.reserve(data.size() + shape.pictureBytes);
            static constexpr char kDigits[] =
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
            for (std::size_t i = 0; i < shape.pictureBytes; ++i) {
                // Steps of 7 visit all 64 digits before repeating, as 7 and 64 share no factor.
                // The project number shifts the start: project 1 begins "BI".
                data += kDigits[(i * 7 + static_cast<std::size_t>(p)) % 64];
            }
            picture.src = std::move(data);
            project.elements.push_back(std::move(picture));
        }
        state.projects.push_back(std::move(project));
    }
    return state;
}

}  // namespace pelkor::test
