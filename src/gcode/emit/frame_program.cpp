// frame_program.cpp - The short program that traces a frame around the design before a job.
#include "gcode/emit/frame_program.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "gcode/emit/element_points.h"
#include "gcode/emit/move_lines.h"
#include "gcode/emit/precision_settings.h"
#include "gcode/emit/rotary_cfg.h"
#include "gcode/emit/rotary_scaling.h"
#include "geometry/shapes/element_geometry.h"
#include "model/device/device_profile.h"

namespace pelkor::Gcode {

namespace {

// Turns the visible elements into a rectangular lap for the laser head. Elements feed their mapped
// points into one shared box, which is widened by the margin, clamped to the bed and traced with
// four feed moves. Rotary scaling runs on the finished lines, and the device adaptation rewrites
// them after that, one by one. A design with nothing visible, or one that lies off the bed, ends
// early with a result kind and no lines.
constexpr double kSlack = 0.05;  // mm
constexpr std::int64_t kMinFrameFeed = 500;
constexpr double kMaxFramePct = 10;

// Starts inside out, so the first finite point sets all four sides. If no finite point arrives it
// stays that way, and the work-area test in outlineProgram then rejects it.
struct Bounds {
    double minX = std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
    double maxX = -std::numeric_limits<double>::max();
    double maxY = -std::numeric_limits<double>::max();

    void add(Point p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            return;
        }
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
};

// Mirrors first and rotates second, both about c; swapping the two would place a mirrored, rotated
// element differently. With c.x = 10, flipH takes x = 12 to 8.
Point mapAbout(const DesignElement& e, Point c, Point p) {
    if (e.flipH) {
        p.x = 2 * c.x - p.x;
    }
    if (e.flipV) {
        p.y = 2 * c.y - p.y;
    }
    if (e.rotation == 0) {
        return p;
    }
    const double r = e.rotation * std::numbers::pi / 180.0;
    const double dx = p.x - c.x, dy = p.y - c.y;
    return {c.x + dx * std::cos(r) - dy * std::sin(r), c.y + dx * std::sin(r) + dy * std::cos(r)};
}

void addBoxCorners(Bounds& b, const DesignElement& e) {
    Rect box = elementBox(e);
    Point c{e.x + e.w / 2, e.y + e.h / 2};
    // All four corners are mapped because rotation moves the extremes: a 10 x 10 square turned by
    // 45 degrees spans about 14.14.
    for (Point p :
         {Point{box.x, box.y}, Point{box.x + box.width, box.y},
          Point{box.x + box.width, box.y + box.height}, Point{box.x, box.y + box.height}}) {
        b.add(mapAbout(e, c, p));
    }
}

void addElement(Bounds& b, const DesignElement& e) {
    std::string type = e.type;
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (type == "polyline" || type == "draw" || type == "barcode" || type == "path") {
        std::vector<PointF> pts = finitePointFs(VectorOps::elementPathPoints(e));
        if (pts.empty()) {
            addBoxCorners(b, e);
        } else {
            // The pivot is the centre of the element refitted to its points, while the flips and
            // the rotation still come from the element itself.
            DesignElement fitted = elementFittedToPoints(e, pts);
            Point c{fitted.x + fitted.w / 2, fitted.y + fitted.h / 2};
            for (const PointF& p : pts) {
                b.add(mapAbout(e, c, {p.x, p.y}));
            }
            if (type == "barcode") {
                addBoxCorners(b, e);
            }
        }
        return;
    }
    addBoxCorners(b, e);
}

double clampTo(double v, double bound) {
    return std::max(0.0, std::min(bound, v));
}

}  // namespace

FrameResult outlineProgram(const KeyValueStore& store, const Project& project,
                           const ProcessParams& params, double marginMm) {
    Bounds b;
    bool any = false;
    for (const DesignElement& e : project.elements) {
        if (e.visible) {
            any = true;
            addElement(b, e);
        }
    }
    if (!any) {
        return {FrameResult::Kind::NothingToFrame, {}};
    }
    const double bedW = project.bedW, bedH = project.bedH;
    // Tests the bounds before the margin is added, so a wide margin cannot bring an off-bed design
    // back in. A partial overlap passes and is cut to the bed below.
    if (b.maxX < -kSlack || b.minX > bedW + kSlack || b.maxY < -kSlack || b.minY > bedH + kSlack) {
        return {FrameResult::Kind::OutsideWorkArea, {}};
    }
    // Bounds of 5 to 50 with a margin of 10 on a 100 mm bed give 0 to 60.
    const double ax = clampTo(b.minX - marginMm, bedW), bx = clampTo(b.maxX + marginMm, bedW);
    const double ay = clampTo(b.minY - marginMm, bedH), by = clampTo(b.maxY + marginMm, bedH);
    // A negative margin can push the two sides past each other; min and max put them back in
    // order.
    const double x0 = std::min(ax, bx), x1 = std::max(ax, bx);
    const double y0 = std::min(ay, by), y1 = std::max(ay, by);
    // Both sides must collapse to be refused, so a single straight line still gets a frame.
    if (x1 - x0 < kSlack && y1 - y0 < kSlack) {
        return {FrameResult::Kind::OutsideWorkArea, {}};
    }
    const std::int64_t f = std::clamp<std::int64_t>(params.speed, kMinFrameFeed, kMaxFeed);
    const DeviceProfile profile = DeviceProfile::load(store, precisionDeviceType(store));
    std::int64_t s = 0;
    if (profile.fireBtn && profile.framePct > 0) {
        // With sMax 1000 and framePct 25 the cap of 10 gives S 100. An sMax that is not positive
        // counts as 1, which rounds to S 0 and leaves the lap dark.
        const double m = profile.sMax > 0 ? static_cast<double>(profile.sMax) : 1.0;
        s = static_cast<std::int64_t>(
            std::llround(std::min(profile.framePct, kMaxFramePct) / 100.0 * m));
    }
    std::vector<std::string> lines{"; frame", "G21", "G90", "G94", "M5"};
    if (s > 0) {
        lines.emplace_back("M3 S0");
    }
    lines.push_back(travelLine(x0, y0));
    lines.push_back(feedLine(s, f, x1, y0));
    lines.push_back(feedLine(s, f, x1, y1));
    lines.push_back(feedLine(s, f, x0, y1));
    lines.push_back(feedLine(s, f, x0, y0));
    lines.emplace_back("M5");
    lines = applyRotary(std::move(lines), RotaryCfg::load(store));

    const bool plain = profile.origin != 0 && profile.origin != 1 && profile.origin != 3 &&
                       !profile.swapXY && !profile.imperial && !profile.g0Overscan &&
                       profile.sEvery;
    if (!plain) {
        const bool mirrorX = profile.origin == 1 || profile.origin == 3;
        const bool mirrorY = profile.origin == 0 || profile.origin == 1;
        // Declared outside the loop so that adaptLine gets the same object for every line; the
        // lines must therefore be adapted in program order.
        std::optional<std::string> lastS;
        for (std::string& line : lines) {
            line = profile.adaptLine(line, mirrorX, mirrorY, lastS, bedW, bedH);
        }
    }
    return {FrameResult::Kind::FrameProgram, std::move(lines)};
}

}  // namespace pelkor::Gcode
