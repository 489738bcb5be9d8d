// text_outline.cpp - Glyph outlines of text elements, flattened and optionally welded.
#include "geometry/text/text_outline.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>

#include "geometry/regions/clipper_paths.h"
#include "geometry/text/make_font.h"
#include "geometry/text/text_layout.h"
#include "geometry/text/text_measure.h"
#include "model/text/unicode_text.h"

namespace pelkor::Gcode {

namespace {

// Also the distance within which flattenGlyphPath regards a contour as already closed.
constexpr double kMinPointGap = 0.01;  // mm: closer points are dropped
constexpr double kMinToleranceMm = 0.005;
constexpr double kMinCurveStep = 0.12;      // mm
constexpr double kMaxCurveStep = 0.35;      // mm
constexpr double kMinLineHeight = 0.2;      // font units
constexpr double kMinUnderlineWidth = 0.2;  // font units
constexpr double kMinUnderlineDropMm = 0.25;
constexpr int kMaxCurveSegments = 400;
// Limits only the count derived from the curve's length; a strong bend may still ask for up to
// kMaxCurveSegments.
constexpr int kMaxLengthSegments = 48;

// The first code point of UTF-8 text, or a negative value for invalid bytes.
UChar32 firstCodePoint(std::string_view text) {
    // U8_NEXT reads a byte before it checks the length, so the text must not be empty.
    int32_t i = 0;
    UChar32 cp = -1;
    U8_NEXT(text.data(), i, static_cast<int32_t>(text.size()), cp);
    return cp;
}

bool isBlank(std::string_view text) {
    auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 cp = -1;
        U8_NEXT(text.data(), i, length, cp);
        // Invalid bytes count as visible, because the layout shows them as U+FFFD. An empty text
        // is blank.
        if (cp < 0 || !u_isUWhiteSpace(cp)) {
            return false;
        }
    }
    return true;
}

// The step is 2.5 % of the font size: 0.25 mm at size 10, with the lower limit reached at 4.8 and
// the upper one at 14.
double curveStepOf(const DesignElement& element) {
    double f = element.fontSize * 0.025;
    return std::isfinite(f) ? std::clamp(f, kMinCurveStep, kMaxCurveStep) : kMinCurveStep;
}

// Overlapping glyph areas merged under the non-zero rule; nothing when the outlines are out
// of range for the union.
std::optional<Path> weldOutlines(const std::vector<std::vector<Point>>& polylines) {
    std::vector<std::vector<Point>> polygons;
    polygons.reserve(polylines.size());
    for (const auto& line : polylines) {
        std::vector<Point> polygon = line;
        // Clipper closes polygons implicitly, so the repeated end point is dropped.
        if (polygon.size() > 1 && polygon.front() == polygon.back()) {
            polygon.pop_back();
        }
        // Fewer than three points enclose no area.
        if (polygon.size() >= 3) {
            polygons.push_back(std::move(polygon));
        }
    }
    auto subject = ClipperPaths::toClipper(polygons);
    if (!subject) {
        return std::nullopt;
    }
    ClipperLib::Paths solution;
    try {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(*subject, ClipperLib::ptSubject, true);
        // Under the non-zero rule, overlapping glyphs wound the same way merge, while counters
        // wound the opposite way stay open. An even-odd rule would cut holes where glyphs overlap.
        if (!clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero,
                             ClipperLib::pftNonZero)) {
            return std::nullopt;
        }
    } catch (const ClipperLib::clipperException&) {
        return std::nullopt;
    }
    Path welded;
    for (const auto& polygon : ClipperPaths::fromClipper(solution)) {
        welded.addPolygon(polygon, true);
    }
    return welded;
}

}  // namespace

// Returns the points after `start` up to and including `end`, so successive segments join without
// a doubled point. Anything but one or two control points is treated as a straight line.
std::vector<Point> curvePoints(Point start, std::span<const Point> controls, Point end,
                               double curveStep, double curveToleranceMm) {
    std::vector<Point> out;
    if (controls.empty() || controls.size() > 2) {
        out.push_back(end);
        return out;
    }
    double tol = std::max(curveToleranceMm, kMinToleranceMm);
    // std::max lets an infinite or NaN tolerance through, so it is replaced here before it reaches
    // the division.
    if (!std::isfinite(tol)) {
        tol = kMinToleranceMm;
    }
    double len;
    double bend;
    double k;
    if (controls.size() == 1) {
        Point c = controls[0];
        len = distance(start, c) + distance(c, end);
        // A curve cut into n equal parameter steps strays from its chords by at most k × bend /
        // n², where bend is the largest second difference of its points. The factor is 1/4 for a
        // quadratic and 3/4 for a cubic.
        bend = length(start - 2 * c + end);
        k = 0.25;
    } else {
        Point c1 = controls[0];
        Point c2 = controls[1];
        len = distance(start, c1) + distance(c1, c2) + distance(c2, end);
        bend = std::max(length(start - 2 * c1 + c2), length(c1 - 2 * c2 + end));
        k = 0.75;
    }
    // Solves that bound for n. A quadratic with bend 1.7 and tolerance 0.005 needs the root of 85,
    // rounded up to 10; if it is 3 mm long with a step of 0.25, the length asks for 12, and the
    // larger count wins.
    double byCurve = std::ceil(std::sqrt(bend * k / tol));
    double byLength =
        std::min(std::ceil(len / std::max(curveStep, kMinCurveStep)), double(kMaxLengthSegments));
    double wanted = std::max({2.0, byCurve, byLength});
    // The limit is compared before the cast, so an infinite or huge count becomes 400 instead of
    // overflowing int.
    int n = wanted >= kMaxCurveSegments ? kMaxCurveSegments
            : std::isnan(wanted)        ? 2
                                        : static_cast<int>(wanted);
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        double s = double(i) / n;
        out.push_back(controls.size() == 1 ? quadPoint(start, controls[0], end, s)
                                           : cubicPoint(start, controls[0], controls[1], end, s));
    }
    return out;
}

// Control points are mapped before the curve is divided, which gives the same curve for an affine
// mapping and lets step and tolerance be measured in mapped units, whatever the font's units are.
std::vector<std::vector<Point>> flattenGlyphPath(const Path& path, const Affine& mapping,
                                                 double curveStep, double curveToleranceMm) {
    std::vector<std::vector<Point>> out;
    std::vector<Point> current;
    auto add = [&](Point p) {
        // The distance is taken from the last point kept, so a series of tiny steps still yields a
        // point once they add up to the gap.
        if (current.empty() || !(distance(current.back(), p) < kMinPointGap)) {
            current.push_back(p);
        }
    };
    auto emit = [&] {
        // A lone point is no polyline and is discarded. The clear also brings the moved-from
        // vector back to a known empty state.
        if (current.size() > 1) {
            out.push_back(std::move(current));
        }
        current.clear();
    };
    auto curve = [&](std::span<const Point> controls, Point end) {
        Point start = current.empty() ? end : current.back();
        for (Point q : curvePoints(start, controls, end, curveStep, curveToleranceMm)) {
            add(q);
        }
    };
    path.forEach([&](PathVerb verb, const Point* p) {
        switch (verb) {
            case PathVerb::Move:
                // A new contour first hands over the previous one, even if that was never closed.
                emit();
                current.push_back(mapping.map(p[0]));
                break;
            case PathVerb::Line:
                add(mapping.map(p[0]));
                break;
            case PathVerb::Quad: {
                Point c[1] = {mapping.map(p[0])};
                curve(c, mapping.map(p[1]));
                break;
            }
            case PathVerb::Cubic: {
                Point c[2] = {mapping.map(p[0]), mapping.map(p[1])};
                curve(c, mapping.map(p[2]));
                break;
            }
            case PathVerb::Close:
                // Repeats the first point exactly, so that the polyline is visibly closed;
                // weldOutlines removes it again.
                if (!current.empty() && distance(current.front(), current.back()) > kMinPointGap) {
                    current.push_back(current.front());
                }
                emit();
                break;
        }
    });
    // Hands over a last contour that has no Close.
    emit();
    return out;
}

// Lays out all lines first, since alignment needs the widest one, then places every glyph outline
// in millimetres around the centre of the fitted box. The path and its flattened polylines are
// filled side by side, welding replaces both together, and underlines join the polylines last.
std::optional<TextOutline> textOutlinePath(const DesignElement& e, double curveToleranceMm) {
    std::string_view text = e.text ? std::string_view(*e.text) : std::string_view();
    if (isBlank(text)) {
        return std::nullopt;
    }
    Font font = makeFont(e, kReferenceFontSize);
    double a = font.ascent();
    double d = font.descent();
    double l = std::max(font.leading(), 0.0);
    double scale = textScale(e);
    double v = e.vSpace.value_or(0);
    // The distance between baselines in reference units; `vSpace` is in millimetres and is divided
    // by the scale to match.
    double h = a + d + l + v / scale;
    // A strongly negative `vSpace` can collapse the lines onto each other. The negated test also
    // rejects NaN.
    if (!(h > kMinLineHeight)) {
        return std::nullopt;
    }
    std::vector<std::string_view> lines = splitTextLines(text);
    double spacing = letterSpacingUnits(e);
    std::vector<LineLayout> layouts;
    layouts.reserve(lines.size());
    double maxW = 0;
    for (std::string_view line : lines) {
        layouts.push_back(layoutTextLine(line, font, spacing));
        maxW = std::max(maxW, layouts.back().width);
    }
    DesignElement box = textBoxOrigin(e);
    double cx = box.x + box.w / 2;
    double cy = box.y + box.h / 2;
    // Half the block height, without the leading and `vSpace` after the last line. With ascent 80,
    // descent 20, no leading and a `vSpace` of 10 units, h is 110 and two lines give 105, so the
    // baselines lie at 25 and -85 and the block spans 105 to -105.
    double halfH = (double(lines.size()) * h - l - v / scale) / 2;
    double sx = horizontalTextScale(e);
    // Takes reference units with the origin at the block's centre to millimetres; only x gets the
    // horizontal scale.
    Affine toModel{sx * scale, 0, 0, scale, cx, cy};
    double step = curveStepOf(e);
    // Both values are in reference units. With font size 10 and descent 20 the minimum is 2.5 and
    // the drop is 8, or 0.8 mm.
    double drop = std::max(kMinUnderlineDropMm / scale, 0.4 * d);
    std::string alignX = e.alignX.value_or("");

    TextOutline out;
    std::vector<std::vector<Point>> underlines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) {
            continue;  // keeps its place
        }
        double w = layouts[i].width;
        // Lines are aligned within the widest line, not the element's box. With a maximum of 300,
        // a line of 100 starts at -150 for left, 50 for right and -50 for centre.
        double x0 = alignX == "left" ? -maxW / 2 : alignX == "right" ? maxW / 2 - w : -w / 2;
        double y = halfH - a - double(i) * h;
        for (const GlyphRun& run : layouts[i].runs) {
            const FontFace& face = run.face ? *run.face : *font.face();
            double k = font.scaleFor(face);
            for (const PlacedGlyph& g : run.glyphs) {
                std::shared_ptr<const Path> outline = face.glyphOutline(g.glyph);
                if (!outline) {
                    continue;  // blanks and colour glyphs keep only their advance
                }
                // The order matters: the glyph is scaled about its own origin, then moved to its
                // place in the line, and only then taken to millimetres.
                Affine place = Affine::scaling(k, k)
                                   .then(Affine::translation(g.position.x + x0, g.position.y + y))
                                   .then(toModel);
                out.path.append(*outline, place);
                for (auto& line : flattenGlyphPath(*outline, place, step, curveToleranceMm)) {
                    out.polylines.push_back(std::move(line));
                }
            }
        }
        if (e.underline && w > kMinUnderlineWidth) {
            // Kept aside until after welding: a two-point line encloses no area, so the union
            // would lose it. Underlines appear in the polylines only, not in the path.
            underlines.push_back({toModel.map({x0, y - drop}), toModel.map({x0 + w, y - drop})});
        }
    }
    // If the union fails, the separate glyph outlines stay as they are.
    if (e.weld.value_or(false) && !out.path.empty()) {
        // The glyph polylines are the flattened path itself, so they feed the union directly.
        if (auto welded = weldOutlines(out.polylines)) {
            out.path = std::move(*welded);
            // The welded path is already in millimetres, hence the identity mapping.
            out.polylines = flattenGlyphPath(out.path, Affine::identity(), step, curveToleranceMm);
        }
    }
    for (auto& line : underlines) {
        out.polylines.push_back(std::move(line));
    }
    return out;
}

// Shapes each grapheme cluster alone and keeps it if it can be drawn as an outline. Clusters are
// kept or dropped whole, so a base letter is never parted from its marks.
OutlinableText outlinableText(std::string_view text, const std::string& family,
                              const std::optional<std::string>& face, bool bold, bool italic) {
    DesignElement probe(ForDecoding{});
    probe.type = "text";
    probe.fontFamily = family;
    probe.fontFace = face;
    probe.bold = bold;
    probe.italic = italic;
    Font font = makeFont(probe, kReferenceFontSize);

    OutlinableText out;
    out.text.reserve(text.size());
    for (std::string_view cluster : graphemeClusters(text)) {
        UChar32 first = firstCodePoint(cluster);
        // White space has no outline but is kept for its advance and for line breaks. Invalid
        // bytes give a negative value and go through shaping like other text.
        bool keep = first >= 0 && u_isUWhiteSpace(first);
        if (!keep) {
            LineLayout layout = layoutTextLine(cluster, font, 0);
            for (const GlyphRun& run : layout.runs) {
                // A face with colour glyphs is passed over entirely, even for a glyph that has a
                // vector outline in it.
                if (!run.face || run.face->hasColorGlyphs()) {
                    continue;
                }
                for (const PlacedGlyph& g : run.glyphs) {
                    // One outline is enough to keep the cluster. A missing character yields glyph
                    // 0, which has none, and so is dropped.
                    if (run.face->glyphOutline(g.glyph)) {
                        keep = true;
                        break;
                    }
                }
                if (keep) {
                    break;
                }
            }
        }
        if (keep) {
            out.text.append(cluster);
        } else {
            out.dropped = true;
        }
    }
    return out;
}

}  // namespace pelkor::Gcode
