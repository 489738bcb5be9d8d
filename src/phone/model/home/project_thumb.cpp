// project_thumb.cpp - A project's thumbnail: which content, its cache key and the fitted drawing.
#include "phone/model/home/project_thumb.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "geometry/shapes/element_geometry.h"
#include "geometry/shapes/element_outline.h"
#include "platform/checked_cast.h"

namespace pelkor {

namespace {

// The points that bound an element drawn through its points (a path's sub-paths joined).
std::optional<std::vector<PointF>> boundingPoints(const DesignElement& element) {
    // A polyline or drawing whose points are missing or empty falls through to nullopt, and
    // thumbFit then measures it by its box.
    if ((element.type == "polyline" || element.type == "draw") && element.points &&
        !element.points->empty()) {
        return *element.points;
    }
    if (element.type == "path") {
        std::vector<PointF> points = VectorOps::elementPathPoints(element);
        if (!points.empty()) {
            return points;
        }
    }
    return std::nullopt;
}

// With no precision given, to_chars writes the fewest digits that read back as the same double, so
// equal times give equal text and different times different text.
std::string shortestDecimal(double value) {
    char text[64];
    // Plain digits for every time a clock gives; an exponent only beyond exact integers.
    const auto format = std::fabs(value) < 9007199254740992.0 ? std::chars_format::fixed
                                                              : std::chars_format::general;
    const auto result = std::to_chars(text, text + sizeof text, value, format);
    std::string out(text, result.ptr);
    // A whole number gets ".0", so 12 becomes "12.0"; text that already has a point or an exponent
    // stays as it is, and so do infinity and NaN.
    if (std::isfinite(value) && out.find_first_of(".e") == std::string::npos) {
        out += ".0";
    }
    return out;
}

}  // namespace

// The floor of 8 keeps room inside thumbFit's margins: at 8 points the margin is 0.8 on each side,
// leaving 6.4 to draw in.
ThumbSize thumbSize(double width, double height) {
    return {std::max(8, clampedRound<int>(width, 8)), std::max(8, clampedRound<int>(height, 8))};
}

// The size is part of the key, so one project shown at two sizes has two entries. A project "p1"
// updated at 12 with 3 elements at 120 by 90 gives "p1|12.0|3|120x90".
std::string projectThumbKey(const Project& project, ThumbSize size) {
    return project.id + "|" + shortestDecimal(project.updatedAt) + "|" +
           std::to_string(project.elements.size()) + "|" + std::to_string(size.width) + "x" +
           std::to_string(size.height);
}

std::string templatePictureName(std::string_view templateId) {
    std::string name = "case_" + std::string(templateId);
    // The replacement starts after the five characters of "case_", so it touches the id alone:
    // "round-box" gives "case_round_box".
    std::replace(name.begin() + 5, name.end(), '-', '_');
    return name;
}

std::string thumbCategoryColor(const std::vector<ProjectCategory>& categories,
                               const Project& project) {
    for (const ProjectCategory& category : categories) {
        if (category.id == project.categoryId) {
            return category.color;
        }
    }
    return std::string(kThumbUnknownCategoryColor);
}

// False for a project without elements. In that case thumbFit falls back to the bed and
// thumbShapes returns an empty list.
bool hasVisibleElement(const Project& project) {
    return std::any_of(project.elements.begin(), project.elements.end(),
                       [](const DesignElement& e) { return e.visible; });
}

ThumbFit thumbFit(const Project& project, ThumbSize size) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Starting from opposite infinities lets the first point set all four bounds. They stay
    // infinite when nothing visible was added, which is tested below.
    double minX = inf, minY = inf, maxX = -inf, maxY = -inf;
    auto add = [&](double x, double y) {
        // The running bound comes first in each call because std::min and std::max return their
        // first argument when the second is NaN, so a NaN coordinate leaves the bounds alone.
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    };
    for (const DesignElement& e : project.elements) {
        if (!e.visible) {
            continue;
        }
        if (const auto points = boundingPoints(e)) {
            for (const PointF& p : *points) {
                add(p.x, p.y);
            }
            continue;
        }
        add(e.x, e.y);
        // At least 0.4 each way, so a flat or sizeless element still takes up room. thumbShapes
        // uses the same minimum for its boxes.
        add(e.x + std::max(0.4, e.w), e.y + std::max(0.4, e.h));
    }
    double extentX = 0;
    double extentY = 0;
    // With no usable bounds the whole bed is fitted. minX and maxY are the two that anchor px and
    // py, so they are replaced together with the extents.
    if (!std::isfinite(minX) || !std::isfinite(maxY)) {
        minX = 0;
        maxY = std::max(1.0, project.bedH);
        extentX = std::max(1.0, project.bedW);
        extentY = std::max(1.0, project.bedH);
    } else {
        // An extent under 1 counts as 1, which keeps the division below away from zero and stops a
        // tiny element from being blown up to fill the picture.
        extentX = std::max(1.0, maxX - minX);
        extentY = std::max(1.0, maxY - minY);
    }
    // A non-finite extent (a broken stored size) draws nothing rather than dividing by it.
    if (!std::isfinite(extentX) || !std::isfinite(extentY)) {
        extentX = extentY = 1;
    }
    const double w = size.width;
    const double h = size.height;
    const double margin = 0.1 * std::min(w, h);
    ThumbFit fit;
    fit.minX = minX;
    fit.maxY = maxY;
    // The tighter direction sets the scale for both. A 100 by 50 picture has a margin of 5; an
    // extent of 30 by 20 allows 90/30 = 3 and 40/20 = 2, so the scale is 2. The offsets then
    // centre the drawing: (100 - 60) / 2 = 20 and (50 - 40) / 2 = 5.
    fit.scale = std::min((w - 2 * margin) / extentX, (h - 2 * margin) / extentY);
    fit.offsetX = (w - extentX * fit.scale) / 2;
    fit.offsetY = (h - extentY * fit.scale) / 2;
    return fit;
}

// Shapes keep the order of the project's elements, so later elements are painted over earlier ones
// if the painter goes through the list from the front.
std::vector<ThumbShape> thumbShapes(const Project& project, const ThumbFit& fit) {
    std::vector<ThumbShape> shapes;
    for (const DesignElement& e : project.elements) {
        if (!e.visible) {
            continue;
        }
        ThumbShape shape;
        shape.fill = e.fill;
        if (e.type != "text" && e.type != "image") {
            for (const VectorOps::Contour& contour : VectorOps::outline(e)) {
                ThumbContour mapped;
                mapped.closed = contour.closed;
                mapped.points.reserve(contour.pts.size());
                for (const Point& p : contour.pts) {
                    mapped.points.emplace_back(fit.px(p.x), fit.py(p.y));
                }
                shape.contours.push_back(std::move(mapped));
            }
            // An outline shape leaves its box and rotation at their defaults, since its contours
            // are already in picture coordinates. With no contours the element goes on to the box
            // below.
            if (!shape.contours.empty()) {
                shape.kind = ThumbShape::Kind::Outline;
                shapes.push_back(std::move(shape));
                continue;
            }
        }
        shape.x = fit.px(e.x);
        // py turns the y axis, so the bed's upper edge, e.y + e.h, becomes the top of the box in
        // the picture.
        shape.y = fit.py(e.y + e.h);
        shape.w = std::max(0.4, e.w) * fit.scale;
        shape.h = std::max(0.4, e.h) * fit.scale;
        shape.rotation = e.rotation;
        if (e.type == "text") {
            shape.kind = ThumbShape::Kind::Text;
            shape.text = e.text.value_or("");
            // The font shrinks with the drawing but not below 4.
            shape.fontSize = std::max(4.0, e.fontSize * fit.scale);
            shape.fontFamily = e.fontFamily;
            shape.bold = e.bold;
        } else if (e.type == "image") {
            shape.kind = ThumbShape::Kind::Solid;
        } else {
            shape.kind = ThumbShape::Kind::Box;
        }
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

double thumbLineWidth(ThumbSize size) {
    // One ninetieth of the shorter side: 180 gives 2, and from 72 downward the minimum of 0.8
    // holds.
    return std::max(0.8, std::min(size.width, size.height) / 90.0);
}

}  // namespace pelkor
