// design_export.cpp - The design on the canvas as SVG, PNG and G-code files, and the log file.
#include "desktop/model/files/design_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

#include "desktop/model/workspace/mac_ws.h"
#include "desktop/model/workspace/workspace_export.h"
#include "device/console_mask.h"
#include "geometry/shapes/bezier_edit.h"
#include "model/text/number_text.h"

namespace pelkor {

namespace {

// Turns the design into SVG text and a grey picture, and builds the name, log text and time stamp
// for exported files. In the SVG, curve elements come first as Bézier paths, then the visible edge
// segments as straight chains; the picture draws edge segments only. Both formats count y
// downwards, so each point is flipped to bed height minus y. The picture is made in two steps:
// pngPlan reads the workspace, and drawPng works from that plan alone.
void appendPoint(std::string& d, const char* word, double x, double y) {
    d += word;
    appendFixed(d, x, 3);
    d += ' ';
    appendFixed(d, y, 3);
}

std::string pathLine(const std::string& d) {
    return "<path d=\"" + d + "\" fill=\"none\" stroke=\"black\" stroke-width=\"0.1\"/>\n";
}

// One sub-path of a curve element; `closed` walks back to the first point.
void appendSubPath(std::string& d, const std::vector<PointF>& pts, bool closed, double h) {
    if (pts.size() < 2) {
        return;
    }
    appendPoint(d, "M", pts.front().x, h - pts.front().y);
    // Three points give 3 segments when closed, the last from point 2 back to point 0 through the
    // modulo below, and 2 when open.
    const std::size_t segments = closed ? pts.size() : pts.size() - 1;
    for (std::size_t k = 0; k < segments; ++k) {
        const PointF& a = pts[k];
        const PointF& b = pts[(k + 1) % pts.size()];
        // A handle counts only when both of its coordinates are set. One handle, out of `a` or
        // into `b`, is enough to make the segment a curve.
        const bool straight = (!a.ox || !a.oy) && (!b.ix || !b.iy);
        if (straight) {
            appendPoint(d, " L", b.x, h - b.y);
            continue;
        }
        // A missing handle coordinate falls back to the point's own, so a curve with one handle
        // still gets the two control points that "C" needs.
        appendPoint(d, " C", a.ox.value_or(a.x), h - a.oy.value_or(a.y));
        appendPoint(d, " ", b.ix.value_or(b.x), h - b.iy.value_or(b.y));
        appendPoint(d, " ", b.x, h - b.y);
    }
    if (closed) {
        d += " Z";
    }
}

bool shown(const DesignElement& e, const Project& p, const MacWS& ws) {
    return e.visible && MacWS::layerShown(e, p, ws.hiddenLayers());
}

// Distance from p to the segment ab.
double segmentDistance(Point p, Point a, Point b) {
    const Point ab = b - a;
    const double lengthSquared = ab.x * ab.x + ab.y * ab.y;
    double t = 0;
    // A segment of no length keeps t at 0, which avoids a division by zero and measures the
    // distance to `a`.
    if (lengthSquared > 0) {
        t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / lengthSquared, 0.0, 1.0);
    }
    return distance(p, a + ab * t);
}

// A 2 px wide black stroke, antialiased: a pixel is covered by how far its centre lies inside
// the stroke's edge, ramping over one pixel. Overlapping strokes keep the darker value, as one
// stroked path would, rather than adding up.
void strokeSegment(GreyBitmap& bitmap, Point a, Point b) {
    constexpr double kHalfWidth = 1.0;
    constexpr double kReach = kHalfWidth + 0.5;  // beyond this a pixel is untouched
    const double len = distance(a, b);
    // Samples lie at most half a pixel apart and only find the pixels to visit. Coverage is
    // measured to the whole segment, so a pixel visited twice gets the same value again. A length
    // of 3 gives 6 steps; a length of 0 still gives one and draws a dot.
    const int steps = std::max(1, static_cast<int>(std::ceil(len / 0.5)));
    auto bytes = bitmap.bytes();
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double px = a.x + (b.x - a.x) * t;
        const double py = a.y + (b.y - a.y) * t;
        for (int r = static_cast<int>(std::floor(py - kReach));
             r <= static_cast<int>(std::floor(py + kReach)); ++r) {
            for (int c = static_cast<int>(std::floor(px - kReach));
                 c <= static_cast<int>(std::floor(px + kReach)); ++c) {
                // Strokes may run past the picture's edge, so pixels outside are skipped before
                // the buffer is indexed.
                if (c < 0 || r < 0 || c >= bitmap.width() || r >= bitmap.height()) {
                    continue;
                }
                const double d = segmentDistance({c + 0.5, r + 0.5}, a, b);
                // A centre 0.5 px from the line is fully covered and turns black, one at 1 px is
                // half covered and gets grey 128, and one at 1.5 px is untouched.
                const double coverage = std::clamp(kReach - d, 0.0, 1.0);
                if (coverage <= 0) {
                    continue;
                }
                const auto grey = static_cast<std::uint8_t>(std::lround(255 * (1 - coverage)));
                std::uint8_t& pixel = bytes[static_cast<std::size_t>(r) * bitmap.width() + c];
                pixel = std::min(pixel, grey);
            }
        }
    }
}

}  // namespace

std::string svgLength(double value) {
    // to_chars would write infinity and NaN as words, which are no SVG lengths.
    if (!std::isfinite(value)) {
        return "0.0";
    }
    char buffer[64];
    // Gives the shortest text that reads back as the same double, with "." in every locale. 300
    // gets ".0" added below and becomes "300.0", while 0.1 stays "0.1".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return text;
}

std::string designSvg(const MacWS& ws) {
    const double w = ws.bedW();
    const double h = ws.bedH();
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + svgLength(w) + "mm\" height=\"" +
           svgLength(h) + "mm\" viewBox=\"0 0 " + svgLength(w) + " " + svgLength(h) + "\">\n";
    if (const Project* p = ws.project()) {
        for (const DesignElement& e : p->elements) {
            if (!shown(e, *p, ws) || !VectorOps::bezMatchesPoints(e)) {
                continue;
            }
            const std::optional<DesignElement> baked = VectorOps::bakeTransform(e);
            // The baked copy is used only when it has curves; otherwise the element is drawn as it
            // stands. `source` may refer into `baked`, which therefore has to outlive the loop
            // below.
            const DesignElement& source = baked && baked->bez ? *baked : e;
            std::string d;
            for (const std::vector<PointF>& sub :
                 source.bez.value_or(decltype(e.bez)::value_type{})) {
                // Only elements of type "path" are closed; other curve elements stay open.
                appendSubPath(d, sub, e.type == "path", h);
            }
            out += pathLine(d);
        }
    }
    for (const Polyline& chain : visibleEdgeSegments(ws, true)) {
        std::string d;
        for (std::size_t i = 0; i < chain.size(); ++i) {
            if (i > 0) {
                d += ' ';
            }
            appendPoint(d, i == 0 ? "M" : "L", chain[i].x, h - chain[i].y);
        }
        out += pathLine(d);
    }
    out += "</svg>\n";
    return out;
}

double pngDensity(double bedW, double bedH) {
    const double area = bedW * bedH;
    // Written as a negated comparison so that a NaN area also ends up here, along with zero and
    // negative ones.
    if (!(area > 0) || !std::isfinite(area)) {
        return kPngPixelsPerMm;
    }
    const double full = area * kPngPixelsPerMm * kPngPixelsPerMm;
    if (full <= kPngMaxPixels) {
        return kPngPixelsPerMm;
    }
    // Solves area × density² = kPngMaxPixels for the density. A bed that would need four times the
    // limit is drawn at half the full density.
    return std::sqrt(kPngMaxPixels / area);
}

PngPlan pngPlan(const MacWS& ws) {
    PngPlan plan;
    plan.bedW = ws.bedW();
    plan.bedH = ws.bedH();
    plan.pixelsPerMm = pngDensity(plan.bedW, plan.bedH);
    plan.edges = visibleEdgeSegments(ws, false);
    return plan;
}

PngPicture drawPng(const PngPlan& plan) {
    const double h = plan.bedH;
    PngPicture out;
    out.pixelsPerMm = plan.pixelsPerMm;
    const double k = out.pixelsPerMm;
    // Rounded down, but never below one pixel, so a tiny bed still gives a picture.
    const int width = std::max(1, static_cast<int>(std::floor(plan.bedW * k)));
    const int height = std::max(1, static_cast<int>(std::floor(h * k)));
    // Starts out white, since strokeSegment can only darken a pixel.
    out.picture = GreyBitmap(width, height, 255);
    for (const std::vector<Point>& chain : plan.edges) {
        // Starts at the second point, so a chain with fewer than two draws nothing.
        for (std::size_t i = 1; i < chain.size(); ++i) {
            strokeSegment(out.picture, {chain[i - 1].x * k, (h - chain[i - 1].y) * k},
                          {chain[i].x * k, (h - chain[i].y) * k});
        }
    }
    return out;
}

PngPicture designPicture(const MacWS& ws) {
    return drawPng(pngPlan(ws));
}

std::string exportFileName(std::string_view projectName, std::string_view extension) {
    std::string name;
    for (const char c : projectName) {
        // Dropped rather than replaced: "a/b" becomes "ab".
        if (c != '/' && c != '\\' && c != '\0') {
            name += c;
        }
    }
    // Tested after the removal, which can itself produce these names: "../" is reduced to "..", a
    // folder and not a file.
    if (name.empty() || name == "." || name == "..") {
        name = "export";
    }
    return name + "." + std::string(extension);
}

std::string logFileText(const std::vector<std::string>& newestFirst, std::string_view version,
                        std::string_view build, std::string_view utcTime) {
    std::string text = "PELKOR " + std::string(version) + " (" + std::string(build) + ")\n";
    text += utcTime;
    text += "\n\n";
    // Walks backwards so that the file reads from oldest to newest. The newline goes before each
    // line but the first, and the one after the loop ends the text.
    for (auto line = newestFirst.rbegin(); line != newestFirst.rend(); ++line) {
        if (line != newestFirst.rbegin()) {
            text += '\n';
        }
        // Masked here, so the log text carries the masked form and not the raw console line.
        text += maskedConsoleLine(*line);
    }
    text += '\n';
    return text;
}

std::string utcStamp(long long secondsSince1970) {
    const auto t = static_cast<std::time_t>(secondsSince1970);
    std::tm tm{};
    // Converts to UTC whatever the local time zone, which the fixed "+0000" relies on. 0 gives
    // "1970-01-01 00:00:00 +0000".
    gmtime_r(&t, &tm);
    char buffer[40];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &tm);
    return buffer;
}

}  // namespace pelkor
