// text_outline.h - A text element's glyph outlines as a path and as polylines in millimetres.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/shapes/affine.h"
#include "geometry/shapes/path.h"
#include "geometry/shapes/point.h"
#include "model/design/design_element.h"

namespace pelkor::Gcode {

// The curve tolerance of the "high" curve level, for callers without precision settings.
inline constexpr double kDefaultCurveToleranceMm = 0.02;

struct TextOutline {
    // Glyph contours in model millimetres (y up), one closed sub-path each; overlapping glyphs
    // stay overlapping unless the element is welded. Underlines are not part of it.
    Path path;
    // The flattened glyph contours (a closed one repeats its first point at the end), then one
    // two-point polyline per underlined line.
    std::vector<std::vector<Point>> polylines;
};

// The outlines of a text element laid out at its fitted box's centre, without its rotation
// and mirroring; nothing for a blank text or a font without line height. `curveToleranceMm`
// is the engraving-precision curve tolerance.
std::optional<TextOutline> textOutlinePath(const DesignElement& element,
                                           double curveToleranceMm = kDefaultCurveToleranceMm);

// The path mapped through `mapping` and walked into polylines; points closer than 0.01 mm to
// the previous one are dropped, a closed sub-path returns to its first point, and polylines of
// one point are left out.
std::vector<std::vector<Point>> flattenGlyphPath(
    const Path& path, const Affine& mapping, double curveStep,
    double curveToleranceMm = kDefaultCurveToleranceMm);

// The points of one quadratic (one control point) or cubic (two) segment after its start,
// ending with its end point: enough segments for the tolerance (at least 2, at most 400), and
// one per curve step of length up to 48.
std::vector<Point> curvePoints(Point start, std::span<const Point> controls, Point end,
                               double curveStep, double curveToleranceMm);

struct OutlinableText {
    std::string text;
    bool dropped = false;  // at least one character had no outline and was removed
};

// Keeps white space and the characters that have a vector outline in the font of this
// family, face and style (colour glyphs do not count); reports whether any was dropped.
OutlinableText outlinableText(std::string_view text, const std::string& family,
                              const std::optional<std::string>& face, bool bold, bool italic);

}  // namespace pelkor::Gcode
