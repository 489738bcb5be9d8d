// move_emitters.cpp - Point lists, polygons, strokes and tabbed outlines written as moves.
#include "gcode/emit/move_emitters.h"

#include <algorithm>
#include <cmath>

#include "gcode/check/program_text.h"
#include "gcode/check/word_value.h"
#include "gcode/emit/format_number.h"
#include "gcode/emit/move_lines.h"
#include "geometry/regions/holding_tabs.h"
#include "geometry/shapes/element_outline.h"
#include "model/text/number_text.h"
#include "model/text/text_lines.h"

namespace pelkor::Gcode {

namespace {

// Turns geometry into G0 travel and G1 feed lines, appended to the caller's list one string per
// move. Polygons and strokes arrive in an element's own frame and go through mapped() first;
// emitPolyline and tabbedOutlineMoves write coordinates as they receive them. A shape opens with a
// travel, which carries S0, so the head reaches it with the laser off. tabbedOutlineMoves hands
// emitPolyline one contour piece at a time, so the travel that opens a piece is also the jump over
// a tab.
constexpr double kSamePoint = 0.0001;     // mm
// An overscan setting no larger than this turns leads off, and a lead that the bed edge shortens
// to this or less is dropped.
constexpr double kOverscanFrom = 0.15;    // mm
constexpr double kLeadDirection = 0.05;   // mm: shorter end steps give no direction
constexpr double kDefaultTabWidth = 0.5;  // mm

Point mapped(const DesignElement& element, Point p) {
    DesignElement::Point w = element.transformPoint(p.x, p.y);
    return {w.x, w.y};
}

std::vector<Point> mappedAll(const DesignElement& element, std::span<const Point> points) {
    std::vector<Point> out;
    out.reserve(points.size());
    for (Point p : points) {
        out.push_back(mapped(element, p));
    }
    return out;
}

void travel(Lines& lines, Point p) {
    lines.push_back(travelLine(p.x, p.y));
}

void feed(Lines& lines, std::int64_t s, std::int64_t f, Point p) {
    lines.push_back(feedLine(s, f, p.x, p.y));
}

// The ring must hold at least one point, as front() is read unchecked. The closing feed is added
// here, so the ring need not repeat its first point.
void emitRing(Lines& lines, std::span<const Point> ring, std::int64_t s, std::int64_t f) {
    travel(lines, ring.front());
    for (std::size_t i = 1; i < ring.size(); ++i) {
        feed(lines, s, f, ring[i]);
    }
    feed(lines, s, f, ring.front());
}

// The point `overscan` mm beyond `end` along the direction from `from`, kept on the bed; none
// when the last step is too short to tell a direction.
std::optional<Point> leadPoint(Point from, Point end, double overscan, double bedW, double bedH) {
    Point d = end - from;
    double l = length(d);
    // Negated so that a length that is not a number also counts as no direction; it also keeps the
    // division below away from zero.
    if (!(l > kLeadDirection)) {
        return std::nullopt;
    }
    // From (5, 2) to (1, 2) with an overscan of 3, the lead is (-2, 2), which the clamp moves to
    // (0, 2): 1 mm of lead is left.
    Point lead = end + d * (overscan / l);
    lead.x = std::min(std::max(lead.x, 0.0), bedW);
    lead.y = std::min(std::max(lead.y, 0.0), bedH);
    return lead;
}

void emitStroke(Lines& lines, std::span<const Point> stroke, std::int64_t s, std::int64_t f,
                double overscan, double bedW, double bedH) {
    // Each point is compared with the last one kept, so a run of tiny steps still yields a point
    // once they add up to more than kSamePoint. The leads need this: a repeated end point would
    // give them no direction.
    std::vector<Point> kept;
    kept.reserve(stroke.size());
    for (Point p : stroke) {
        if (kept.empty() || !(distance(p, kept.back()) <= kSamePoint)) {
            kept.push_back(p);
        }
    }
    // All points coincide, so there is nothing to burn; the head just moves there.
    if (kept.size() < 2) {
        travel(lines, stroke.front());
        return;
    }
    // The second point is passed first, so the lead extends backwards from the start of the
    // stroke. The head then covers it at feed speed with S 0 and is already moving when the burn
    // begins.
    std::optional<Point> in = leadPoint(kept[1], kept[0], overscan, bedW, bedH);
    if (in && distance(*in, kept[0]) > kOverscanFrom) {
        travel(lines, *in);
        feed(lines, 0, f, kept[0]);
    } else {
        travel(lines, kept[0]);
    }
    for (std::size_t i = 1; i < kept.size(); ++i) {
        feed(lines, s, f, kept[i]);
    }
    // The mirror of the lead-in: it carries on past the last point in the direction of the final
    // step, with S 0.
    std::optional<Point> out = leadPoint(kept[kept.size() - 2], kept.back(), overscan, bedW, bedH);
    if (out && distance(*out, kept.back()) > kOverscanFrom) {
        feed(lines, 0, f, *out);
    }
}

}  // namespace

void emitPolyline(Lines& lines, std::span<const PointF> points, std::int64_t s, std::int64_t f,
                  double gap) {
    if (points.empty()) {
        return;
    }
    lines.push_back(travelLine(points.front().x, points.front().y));
    for (std::size_t i = 1; i < points.size(); ++i) {
        const PointF& p = points[i];
        double d = std::hypot(p.x - points[i - 1].x, p.y - points[i - 1].y);
        // A jump wider than the gap becomes a travel, so separate parts of one list are not joined
        // by a burnt line.
        if (d > gap) {
            lines.push_back(travelLine(p.x, p.y));
        } else if (d > kSamePoint) {
            lines.push_back(feedLine(s, f, p.x, p.y));
        }
    }
}

void emitClosedPolygon(Lines& lines, const DesignElement& element, std::span<const Point> points,
                       std::int64_t s, std::int64_t f) {
    if (points.empty()) {
        return;
    }
    std::vector<Point> ring = mappedAll(element, points);
    emitRing(lines, ring, s, f);
}

void emitClosedPolygonFrom(Lines& lines, const DesignElement& element,
                           std::span<const Point> points, std::int64_t s, std::int64_t f, double x,
                           double y) {
    // Mapped before the search because (x, y) is a bed position, and distances in the element's
    // frame could pick another corner.
    std::vector<Point> ring = mappedAll(element, points);
    if (ring.size() < 2) {
        return;
    }
    const Point here{x, y};
    std::size_t best = 0;
    double bestDistance = distance(ring[0], here);
    for (std::size_t i = 1; i < ring.size(); ++i) {
        double d = distance(ring[i], here);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    // Rotating keeps the cyclic order, so the ring is cut in the same direction, just from another
    // corner. With corners A B C D and C nearest, the moves run C D A B C.
    std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(best), ring.end());
    emitRing(lines, ring, s, f);
}

void emitStrokes(Lines& lines, const DesignElement& element,
                 const std::vector<std::vector<Point>>& strokes, std::int64_t s, std::int64_t f,
                 double overscan, double bedW, double bedH) {
    const bool overscanOn = overscan > kOverscanFrom && bedW > 0 && bedH > 0;
    for (const std::vector<Point>& stroke : strokes) {
        if (stroke.size() < 2) {
            continue;
        }
        std::vector<Point> points = mappedAll(element, stroke);
        if (overscanOn) {
            emitStroke(lines, points, s, f, overscan, bedW, bedH);
            continue;
        }
        travel(lines, points.front());
        // Starting from the first point makes the loop skip it, as the travel has already reached
        // it. Later points are measured from the last one written.
        Point last = points.front();
        for (Point p : points) {
            if (distance(p, last) > kSamePoint) {
                feed(lines, s, f, p);
                last = p;
            }
        }
    }
}

std::optional<Point> lastPosition(std::span<const std::string> lines) {
    // Searched from the end; a motion line with just one of the two words is passed over, not
    // combined with an earlier line.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        std::string_view line = trimWhiteSpace(*it);
        // The trailing space keeps codes such as G10 or G28 from matching.
        if (!(line.starts_with("G0 ") || line.starts_with("G1 ") || line.starts_with("G2 ") ||
              line.starts_with("G3 "))) {
            continue;
        }
        std::optional<double> x = wordValue('X', line);
        std::optional<double> y = wordValue('Y', line);
        if (x && y) {
            return Point{*x, *y};
        }
    }
    return std::nullopt;
}

Lines tabbedOutlineMoves(const DesignElement& element, std::int64_t s, std::int64_t f,
                         std::int64_t maxS, bool skipInner, bool elementIsInner,
                         double curveToleranceMm) {
    // The cap comes after the mode scaling because that scaling has a lower limit of its own: S 10
    // in "mark" mode becomes 15, and a maxS of 12 brings it to 12. A negative maxS counts as 0.
    const std::int64_t power = std::min(std::max<std::int64_t>(modeScaled(element.mode, s), 0),
                                        std::max<std::int64_t>(maxS, 0));
    const std::int64_t speed = clampFeed(f);
    const std::vector<double> tabs = element.tabs.value_or(std::vector<double>{});
    const double width = element.tabWidth.value_or(kDefaultTabWidth);

    Lines lines;
    // A line break in the type or mode would end the comment early and leave the rest of the text
    // as a program line.
    std::string head = "; " + lineBreaksAsSpaces(element.type) + " " +
                       lineBreaksAsSpaces(element.mode) + " tabs=" + std::to_string(tabs.size()) +
                       " width=";
    appendFixed(head, width, 3);
    lines.push_back(std::move(head));

    const std::vector<VectorOps::Contour> contours = VectorOps::outline(element, curveToleranceMm);
    const std::vector<bool> inner = VectorOps::innerContourFlags(contours);
    for (std::size_t i = 0; i < contours.size(); ++i) {
        const VectorOps::Contour& contour = contours[i];
        std::vector<double> fractions;
        for (double t : tabs) {
            // The whole part of a tab value names the contour and the rest is the place on it:
            // 2.25 is a tab at 0.25 on contour 2. A value whose whole part matches no contour is
            // ignored.
            if (std::floor(t) == static_cast<double>(i)) {
                fractions.push_back(t - static_cast<double>(i));
            }
        }
        std::vector<std::vector<Point>> pieces;
        if (!fractions.empty() && (!skipInner || (!elementIsInner && !inner[i]))) {
            pieces = VectorOps::cutTabs(contour.pts, contour.closed, fractions, width).pieces;
            lines.push_back("; tab gaps " + std::to_string(fractions.size()) + " on contour " +
                            std::to_string(i));
        } else {
            // The uncut contour becomes a single piece. A closed one gets its first point again at
            // the end, since emitPolyline does not close shapes; if the point was already
            // repeated, emitPolyline drops the zero-length step.
            std::vector<Point>& whole = pieces.emplace_back(contour.pts);
            if (contour.closed && !whole.empty()) {
                whole.push_back(whole.front());
            }
        }
        for (const std::vector<Point>& piece : pieces) {
            std::vector<PointF> points;
            points.reserve(piece.size());
            for (Point p : piece) {
                points.push_back(PointF{p.x, p.y, {}, {}, {}, {}});
            }
            emitPolyline(lines, points, power, speed, kNoGap);
        }
    }
    // The last feed line leaves its S value in force, so the laser is set to zero here.
    if (std::any_of(lines.begin(), lines.end(),
                    [](const std::string& line) { return line.starts_with("G1"); })) {
        lines.emplace_back("S0");
    }
    return lines;
}

}  // namespace pelkor::Gcode
