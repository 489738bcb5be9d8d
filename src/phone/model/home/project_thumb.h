// project_thumb.h - A project's thumbnail: which content, its cache key and the fitted drawing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/app/app_state.h"

namespace pelkor {

// Rendered thumbnails kept at most; the least recently shown go first.
inline constexpr std::size_t kThumbCacheLimit = 200;
// The unknown category's placeholder colour.
inline constexpr std::string_view kThumbUnknownCategoryColor = "#8B5E34";

// A thumbnail's size in whole points: rounded half away from zero, at least 8 each way.
struct ThumbSize {
    int width = 8;
    int height = 8;

    friend bool operator==(const ThumbSize&, const ThumbSize&) = default;
};
ThumbSize thumbSize(double width, double height);

// "<id>|<updatedAt, shortest, with a decimal point>|<element count>|<w>x<h>".
std::string projectThumbKey(const Project& project, ThumbSize size);

// The picture name of a template ("case_" and the id with "-" as "_").
std::string templatePictureName(std::string_view templateId);
// The colour of the project's category, or the unknown-category colour.
std::string thumbCategoryColor(const std::vector<ProjectCategory>& categories,
                               const Project& project);
bool hasVisibleElement(const Project& project);

// The uniform fit of the visible elements into the picture, y turned for the screen.
struct ThumbFit {
    double minX = 0;
    double maxY = 0;
    double scale = 1;
    double offsetX = 0;
    double offsetY = 0;

    double px(double x) const { return (x - minX) * scale + offsetX; }
    double py(double y) const { return (maxY - y) * scale + offsetY; }
};
ThumbFit thumbFit(const Project& project, ThumbSize size);

// One contour of an element's outline, in picture coordinates.
struct ThumbContour {
    std::vector<std::pair<double, double>> points;
    bool closed = false;
};

// One visible element as the painter draws it, in picture coordinates: text as text, a photo
// as a solid box, every other element by its outline on the bed (turned and mirrored as the
// canvas and the G-code have it); an element without an outline by its box.
struct ThumbShape {
    enum class Kind { Outline, Text, Solid, Box };
    Kind kind = Kind::Box;
    std::vector<ThumbContour> contours;  // Outline
    double x = 0, y = 0, w = 0, h = 0;   // the box of every other kind
    double rotation = 0;                 // degrees, clockwise on screen
    bool fill = false;                   // closed contours or the box are filled
    std::string text;                    // Text
    double fontSize = 4;
    std::string fontFamily;
    bool bold = false;
};
std::vector<ThumbShape> thumbShapes(const Project& project, const ThumbFit& fit);

// Stroke width of a thumbnail of that size.
double thumbLineWidth(ThumbSize size);

}  // namespace pelkor
