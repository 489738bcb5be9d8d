// element_moves.cpp - The G-code lines that cut, mark or engrave one design element.
#include "gcode/emit/element_moves.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <optional>

#include "gcode/emit/element_points.h"
#include "gcode/emit/hatch_rows.h"
#include "gcode/emit/move_lines.h"
#include "gcode/emit/photo_raster.h"
#include "gcode/emit/precision_settings.h"
#include "gcode/emit/start_point.h"
#include "gcode/emit/text_geometry.h"
#include "geometry/regions/hatch_fill.h"
#include "geometry/shapes/path.h"
#include "geometry/text/text_measure.h"
#include "model/device/device_profile.h"
#include "model/text/text_lines.h"

namespace pelkor::Gcode {

namespace {

// Turns one design element into G-code lines. elementMoves scales and limits the spindle value,
// settles whether the shape is filled, and hands the element to the Emission method for its type.
// Those methods append to one shared list of lines, most often working in the element's own
// coordinates and mapping points to the bed through a frame element. Emission also carries the
// current point, from which the nearest start is picked. That point is read back from the lines
// already written, so an outline has to be in the list before its fill is oriented.
constexpr double kFillInterval = 0.35;  // mm between fill rows
constexpr double kNearer = 0.05;        // mm an end must win by to be chosen
constexpr double kSamePoint = 0.0001;   // mm
constexpr double kOverscanFrom = 0.15;  // mm

std::string lower(std::string_view s) {
    std::string out(s);
    // std::tolower needs a value that fits an unsigned char, so a negative char from a non-ASCII
    // byte is converted first.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

Point mapped(const DesignElement& frame, Point p) {
    DesignElement::Point w = frame.transformPoint(p.x, p.y);
    return {w.x, w.y};
}

double dist(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The state shared by the branches of one element.
struct Emission {
    const KeyValueStore& store;
    const ElementMovesInput& in;
    // Already scaled for the mode and clamped; in.s keeps the unscaled value, which image() needs
    // as well.
    std::int64_t s;
    std::int64_t f;
    double overscan;
    // While this is false, cur stays at the writer's point from before the element.
    bool pickStart;
    Point cur;
    Lines lines;

    void updateCurrent() {
        if (pickStart) {
            if (std::optional<Point> p = lastPosition(lines)) {
                cur = *p;
            }
        }
    }

    DeviceProfile profile() const { return DeviceProfile::load(store, precisionDeviceType(store)); }

    // lead() clamps to the bed, so with a bed size of 0 its points would be pulled to x 0 or y 0.
    bool overscanOn() const { return in.bedW > 0 && in.bedH > 0 && overscan > kOverscanFrom; }

    // The lead point `overscan` mm beyond `end`, away from `from`, kept on the bed.
    std::optional<Point> lead(Point from, Point end) const {
        double l = dist(end, from);
        // The direction below is a division by l, so a row too short to have one gets no lead. The
        // negated test also turns away NaN.
        if (!(l > kNearer)) {
            return std::nullopt;
        }
        // From (10, 5) to an end at (30, 5) with 3 mm of overscan the point is (33, 5). On a bed
        // 32 mm wide it is cut back to (32, 5), still 2 mm out and kept. With the end on the bed's
        // edge nothing is left, and no lead is given.
        Point p{end.x + (end.x - from.x) / l * overscan, end.y + (end.y - from.y) / l * overscan};
        p.x = std::min(std::max(p.x, 0.0), in.bedW);
        p.y = std::min(std::max(p.y, 0.0), in.bedH);
        if (!(dist(p, end) > kOverscanFrom)) {
            return std::nullopt;
        }
        return p;
    }

    void strokes(const DesignElement& frame, const std::vector<std::vector<Point>>& list,
                 bool withOverscan) {
        if (withOverscan) {
            emitStrokes(lines, frame, list, s, f, overscan, in.bedW, in.bedH);
        } else {
            emitStrokes(lines, frame, list, s, f, 0, 0, 0);
        }
    }

    // A bidirectional fill passes its rows through orientRows with the current point, which
    // updateCurrent first moves to the end of the lines written so far. Otherwise the rows keep
    // the order and direction they came in.
    std::vector<std::vector<Point>> oriented(const std::vector<HatchSegment>& hatch,
                                             const DesignElement& frame) {
        std::vector<HatchSegment> rows = hatch;
        if (in.bidirectional) {
            updateCurrent();
            rows = orientRows(hatch, frame, f, cur.x, cur.y, profile());
        }
        std::vector<std::vector<Point>> out;
        out.reserve(rows.size());
        for (const HatchSegment& seg : rows) {
            out.push_back({seg[0], seg[1]});
        }
        return out;
    }

    void rect(const DesignElement& e, const Rect& box, bool filled) {
        // A G-code comment ends with its line, so a line break in the mode would put the rest of
        // it among the commands.
        lines.push_back("; rect " + lineBreaksAsSpaces(e.mode));
        const double bx = box.x, by = box.y, bw = box.width, bh = box.height;
        std::vector<Point> corners{{bx, by}, {bx + bw, by}, {bx + bw, by + bh}, {bx, by + bh}};
        if (pickStart) {
            emitClosedPolygonFrom(lines, e, corners, s, f, cur.x, cur.y);
            updateCurrent();
        } else {
            emitClosedPolygon(lines, e, corners, s, f);
        }
        // A box this low has no room for a row: the first would lie at 0.35, and rows stop 0.05
        // short of the far edge.
        if (!filled || bh <= 0.4) {
            return;
        }
        int r = 0;
        double shift = 0;
        // Rows alternate with or without this flag; it adds the choice of the first end and the
        // scan shift. r is 1 when the first row's right end is nearer to the outline's end by more
        // than 0.05 mm, which makes row 0 run right to left. A near tie keeps the left end.
        if (in.bidirectional) {
            Point left = mapped(e, {bx, by + kFillInterval});
            Point right = mapped(e, {bx + bw, by + kFillInterval});
            r = dist(left, cur) > dist(right, cur) + kNearer ? 1 : 0;
            double sh = profile().scanShift(static_cast<double>(f));
            shift = std::abs(sh) > 1e-9 ? sh : 0;
        }
        const bool os = overscanOn();
        int k = 0;
        // A box 2 mm high gets rows at 0.35, 0.70, 1.05, 1.40 and 1.75 from its y; the next, 2.10,
        // is past the limit of 1.95.
        for (double y = by + kFillInterval; y < by + bh - 0.05; y += kFillInterval, ++k) {
            bool leftToRight = (k + r) % 2 == 0;
            // Only right-to-left rows carry the shift, and at both ends, so they slide without
            // changing length.
            Point a = leftToRight ? Point{bx, y} : Point{bx + bw + shift, y};
            Point b = leftToRight ? Point{bx + bw, y} : Point{bx + shift, y};
            Point ma = mapped(e, a);
            Point mb = mapped(e, b);
            // The arguments are swapped because the lead-in lies before the row's start, away from
            // its end. The stretch from there to the start is fed with spindle value 0, so the
            // head is already moving when the burn begins.
            std::optional<Point> entry = os ? lead(mb, ma) : std::nullopt;
            if (entry) {
                lines.push_back(travelLine(entry->x, entry->y));
                lines.push_back(feedLine(0, f, ma.x, ma.y));
            } else {
                lines.push_back(travelLine(ma.x, ma.y));
            }
            lines.push_back(feedLine(s, f, mb.x, mb.y));
            if (std::optional<Point> out = os ? lead(ma, mb) : std::nullopt) {
                lines.push_back(feedLine(0, f, out->x, out->y));
            }
        }
    }

    void ellipse(const DesignElement& e, const Rect& box, bool filled) {
        const double rx = box.width / 2, ry = box.height / 2;
        const double cx = box.x + rx, cy = box.y + ry;
        // A box side can be as small as 0.05, which would give a radius of only 0.025.
        const double rxd = std::max(rx, 0.1), ryd = std::max(ry, 0.1);
        lines.push_back("; ellipse " + lineBreaksAsSpaces(e.mode));
        // Rotary scaling stretches Y alone, which an arc's radius cannot follow.
        const bool trueCircle = std::abs(rxd - ryd) < 0.03 && std::abs(e.rotation) < 0.01 &&
                                !e.flipH && !e.flipV && !in.rotaryOn;
        if (trueCircle) {
            Point p{cx + rxd, cy};
            if (in.bestStart) {
                // The nearest point of a circle lies at the angle from its centre to cur. With the
                // centre at (10, 0), radius 5 and cur at (0, 0), the angle is pi and the start
                // moves from (15, 0) to (5, 0).
                double a = std::atan2(cur.y - cy, cur.x - cx);
                Point q{cx + std::cos(a) * rxd, cy + std::sin(a) * ryd};
                if (dist(q, p) > kNearer) {
                    p = q;
                }
            }
            lines.push_back(travelLine(p.x, p.y));
            // The arc ends where it starts, which makes a full circle; the centre is given
            // relative to that point.
            lines.push_back(arcLine(s, f, p.x, p.y, cx - p.x, cy - p.y));
            if (filled) {
                // The ring spacing grows with the radius: 0.16 mm up to 4.48, 0.25 at 7 and 0.35
                // from 9.8. Computing rho from i instead of summing keeps rounding from building
                // up.
                double step = std::clamp(rxd / 28, 0.16, kFillInterval);
                for (int i = 1;; ++i) {
                    double rho = rxd - step * i;
                    if (!(rho > 0.1)) {
                        break;
                    }
                    lines.push_back(travelLine(cx + rho, cy));
                    lines.push_back(arcLine(s, f, cx + rho, cy, -rho, 0));
                }
            }
            return;
        }
        std::int64_t n = arcSegmentCount(std::max(rxd, ryd), curveToleranceMm(store));
        // Running up to and including n brings the last feed back to the first point: n segments
        // need n + 1 points.
        for (std::int64_t i = 0; i <= n; ++i) {
            double t = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
            Point p = mapped(e, {cx + rxd * std::cos(t), cy + ryd * std::sin(t)});
            lines.push_back(i == 0 ? travelLine(p.x, p.y) : feedLine(s, f, p.x, p.y));
        }
    }

    void text(const DesignElement& e, bool filled) {
        std::string shown = lineBreaksAsSpaces(e.text.value_or(""));
        // The words stand between double quotes in the comment, so one inside them would look like
        // the end.
        std::replace(shown.begin(), shown.end(), '"', '\'');
        lines.push_back("; text \"" + shown + "\"");
        DesignElement frame = textBoxOrigin(e);
        TextGeometry geo =
            textGeometry(e, in.bidirectional, kFillInterval, curveToleranceMm(store));
        // Text without geometry still leaves a mark: one line across the box at a fifth of its
        // height, so at y 11 for y 10 and h 5.
        if (geo.polylines.empty() && geo.hatch.empty()) {
            double y = frame.y + 0.2 * frame.h;
            Point a = mapped(frame, {frame.x, y});
            Point b = mapped(frame, {frame.x + frame.w, y});
            lines.push_back(travelLine(a.x, a.y));
            lines.push_back(feedLine(s, f, b.x, b.y));
            return;
        }
        strokes(frame, geo.polylines, false);
        if (filled) {
            strokes(frame, oriented(geo.hatch, frame), true);
        }
    }

    void line(const DesignElement& e, const Rect& box) {
        lines.push_back("; line " + lineBreaksAsSpaces(e.mode));
        // The frame gets the normalised box, at least 1 mm each way, while the ends below use the
        // stored values with their signs. For x 20 and w -10 the frame starts at 10, but the line
        // still runs from 20 to 10.
        DesignElement frame = e;
        frame.x = box.x;
        frame.y = box.y;
        frame.w = std::max(box.width, 1.0);
        frame.h = std::max(box.height, 1.0);
        Point a = mapped(frame, {e.x, e.y});
        Point b = mapped(frame, {e.x + e.w, e.y + e.h});
        if (pickStart && dist(a, cur) > dist(b, cur) + kNearer) {
            std::swap(a, b);
        }
        lines.push_back(travelLine(a.x, a.y));
        lines.push_back(feedLine(s, f, b.x, b.y));
    }

    void points(const DesignElement& e, bool filled) {
        std::vector<PointF> pts = finitePointFs(e.points.value_or(std::vector<PointF>{}));
        lines.push_back("; " + lineBreaksAsSpaces(e.type) + " pts=" + std::to_string(pts.size()));
        DesignElement frame = elementFittedToPoints(e, pts);
        std::vector<Point> local;
        local.reserve(pts.size());
        for (const PointF& p : pts) {
            local.push_back({p.x, p.y});
        }
        std::vector<Point> onBed;
        onBed.reserve(local.size());
        for (Point p : local) {
            onBed.push_back(mapped(frame, p));
        }
        if (e.type == "barcode" && pts.size() >= 2) {
            // Each pair of points is one bar, 0 to 1, then 2 to 3, with a travel between bars. An
            // odd point at the end has no partner and is left out.
            for (std::size_t i = 0; i + 1 < onBed.size(); i += 2) {
                lines.push_back(travelLine(onBed[i].x, onBed[i].y));
                lines.push_back(feedLine(s, f, onBed[i + 1].x, onBed[i + 1].y));
            }
            return;
        }
        if (pts.size() >= 2) {
            // The start is chosen among mapped points because cur is a position on the bed.
            if (pickStart) {
                onBed =
                    chooseStart(std::move(onBed), in.bestStart && in.chooseCorners, cur.x, cur.y);
            }
            emitPolyline(lines, pointFsFromPoints(onBed), s, f, kNoGap);
            updateCurrent();
        }
        // A draw element gets no fill. The hatch is built from the unmapped points, since its rows
        // are handed on together with the frame.
        if (e.type == "polyline" && filled && pts.size() >= 3) {
            Path path;
            path.addPolygon(local, true);
            strokes(frame, oriented(sampleHatch(path, in.bidirectional, kFillInterval), frame),
                    true);
        }
    }

    void path(const DesignElement& e, bool filled) {
        std::vector<std::vector<Point>> contours;
        std::vector<PointF> all;
        for (const std::vector<PointF>& list :
             e.paths.value_or(std::vector<std::vector<PointF>>{})) {
            std::vector<PointF> kept = finitePointFs(list);
            if (kept.size() < 2) {
                continue;
            }
            all.insert(all.end(), kept.begin(), kept.end());
            std::vector<Point> c;
            c.reserve(kept.size());
            for (const PointF& p : kept) {
                c.push_back({p.x, p.y});
            }
            contours.push_back(std::move(c));
        }
        lines.push_back("; path contours=" + std::to_string(contours.size()));
        // One frame is fitted to the points of the kept contours together, so that they are mapped
        // alike and keep their places relative to one another.
        DesignElement frame = elementFittedToPoints(e, all);
        for (const std::vector<Point>& c : contours) {
            std::vector<Point> onBed;
            onBed.reserve(c.size() + 1);
            for (Point p : c) {
                onBed.push_back(mapped(frame, p));
            }
            // Closes the loop by repeating its first point, unless the last one already meets it.
            // Two points stay an open line. This comes before chooseStart, which then gets the
            // finished loop.
            if (onBed.size() >= 3 && dist(onBed.back(), onBed.front()) > kSamePoint) {
                onBed.push_back(onBed.front());
            }
            if (pickStart) {
                onBed =
                    chooseStart(std::move(onBed), in.bestStart && in.chooseCorners, cur.x, cur.y);
            }
            emitPolyline(lines, pointFsFromPoints(onBed), s, f, kNoGap);
            updateCurrent();
        }
        if (filled) {
            std::vector<HatchSegment> hatch =
                VectorOps::hatchLines(pathsOfThreeOrMore(contours), kFillInterval);
            strokes(frame, oriented(hatch, frame), true);
        }
    }

    void image(const DesignElement& e, const Rect& box) {
        PhotoRaster::RasterInput r;
        r.outlineS = s;
        r.feed = f;
        // The raster gets the section's unscaled value, unlike the outline above.
        r.rasterS = in.s;
        r.powerPercent = in.power;
        r.presetId = in.presetId;
        r.materialName = in.matName;
        r.box = box;
        r.overscan = overscan;
        r.bedW = in.bedW;
        r.bedH = in.bedH;
        r.curX = cur.x;
        r.curY = cur.y;
        if (in.grids) {
            auto it = in.grids->find(e.id);
            // The grid still belongs to the caller's map and is only borrowed; an element without
            // an entry passes null.
            r.grid = it == in.grids->end() ? nullptr : &it->second;
        }
        r.bidirectional = in.bidirectional;
        r.stop = in.stop;
        Lines raster = PhotoRaster::emit(store, e, r);
        lines.insert(lines.end(), std::make_move_iterator(raster.begin()),
                     std::make_move_iterator(raster.end()));
    }
};

}  // namespace

Lines elementMoves(const KeyValueStore& store, const DesignElement& element,
                   const ElementMovesInput& in) {
    const std::string mode = lower(element.mode);
    const std::string type = lower(element.type);
    // std::clamp needs an upper limit that is not below the lower one, so a negative maxS is
    // raised to 0. A scaled value of 1200 with maxS 1000 becomes 1000.
    std::int64_t s = std::clamp<std::int64_t>(modeScaled(element.mode, in.s), 0,
                                              std::max<std::int64_t>(in.maxS, 0));
    // The initialisers follow the order of Emission's members, so a member added there needs its
    // value at the same place here.
    Emission em{store,
                in,
                s,
                clampFeed(in.f),
                mode == "cut" ? 0.0 : in.overscan,
                in.bidirectional || in.bestStart,
                {in.curX, in.curY},
                {}};
    const Rect box = elementBox(element);
    // Cut mode loses its fill here, as it lost its overscan above, so the shape methods need not
    // test the mode.
    const bool filled = element.fill && mode != "cut";
    if (type == "rect") {
        em.rect(element, box, filled);
    } else if (type == "ellipse") {
        em.ellipse(element, box, filled);
    } else if (type == "text") {
        em.text(element, filled);
    } else if (type == "line") {
        em.line(element, box);
    } else if (type == "polyline" || type == "draw" || type == "barcode") {
        em.points(element, filled);
    } else if (type == "path") {
        em.path(element, filled);
    } else if (type == "image") {
        em.image(element, box);
    } else {
        em.lines.push_back("; skip " + lineBreaksAsSpaces(element.type));
    }
    // Only the head of a line is tested, so a G1 among the words of a text comment does not count.
    if (std::any_of(em.lines.begin(), em.lines.end(),
                    [](const std::string& l) { return l.starts_with("G1"); })) {
        em.lines.push_back("S0");
    }
    // A member of a local is not moved implicitly on return; without std::move the list would be
    // copied.
    return std::move(em.lines);
}

}  // namespace pelkor::Gcode
