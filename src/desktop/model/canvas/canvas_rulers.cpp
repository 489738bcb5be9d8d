// canvas_rulers.cpp - Grid step and lines, ruler steps, ticks, labels and the pointer mark.
#include "desktop/model/canvas/canvas_rulers.h"

#include <array>
#include <cmath>

#include "model/text/number_text.h"
#include "platform/checked_cast.h"

namespace pelkor {

namespace {

// Works out the grid and the rulers as plain segments, boxes and labels, and draws nothing itself.
// Steps come from ascending lists: the first entry that lies far enough apart on screen wins, with
// a fallback when none does. canvasRulers picks its step through canvasRulerStep, while
// canvasGridLines is given one, so ruler ticks and grid lines need not coincide. Positions are
// whole multiples of a step, and kMaxLines bounds each loop over them.
constexpr std::array<double, 8> kGridMultipliers = {1, 2, 5, 10, 20, 50, 100, 200};
constexpr double kGridFallbackMultiplier = 500;
constexpr double kGridMinPoints = 6;
constexpr double kMinGridSpacing = 0.5;

constexpr std::array<double, 7> kMmSteps = {5, 10, 20, 50, 100, 200, 500};
constexpr std::array<double, 6> kInchSteps = {0.5, 1, 2, 5, 10, 20};
constexpr double kRulerFallback = 500;
constexpr double kRulerMinPoints = 45;
constexpr double kMmPerInch = 25.4;
constexpr int kMinorPerStep = 4;
constexpr double kMinorTick = 4;
constexpr double kMajorTick = 10;
constexpr double kLabelInset = 2;  // from the tick to the label, and from the canvas edge
constexpr double kLeftLabelX = 32;
constexpr double kRightLabelGap = 12;
// A broken zoom or size must not make a frame of millions of lines.
constexpr long kMaxLines = 20000;

// Holds for negative indexes too: -4 % 4 is 0, so major ticks go on evenly before the origin.
bool major(long i) {
    return i % kMinorPerStep == 0;
}

}  // namespace

double canvasGridStep(double gridSpacing, double scale) {
    // A zero, negative or non-finite spacing becomes 0.5, so the step cannot be zero.
    const double base =
        std::isfinite(gridSpacing) ? std::max(gridSpacing, kMinGridSpacing) : kMinGridSpacing;
    for (double m : kGridMultipliers) {
        // With spacing 10 and scale 0.25, 10 and 20 come out at 2.5 and 5 points, too close; 50
        // gives 12.5 and is taken.
        if (base * m * scale >= kGridMinPoints) {
            return base * m;
        }
    }
    return base * kGridFallbackMultiplier;
}

std::vector<ViewSegment> canvasGridLines(const CanvasViewMap& map, double step) {
    std::vector<ViewSegment> lines;
    // Written as a negation so that a NaN step is refused as well.
    if (!(step > 0) || !std::isfinite(map.bedW) || !std::isfinite(map.bedH)) {
        return lines;
    }
    // Counted, not summed, so that a line falls on the far edge exactly when the size is a
    // multiple of the step.
    for (long i = 0; i * step <= map.bedW && i < kMaxLines; ++i) {
        const double x = i * step;
        lines.push_back({map.toView({x, 0}), map.toView({x, map.bedH})});
    }
    for (long i = 0; i * step <= map.bedH && i < kMaxLines; ++i) {
        const double y = i * step;
        lines.push_back({map.toView({0, y}), map.toView({map.bedW, y})});
    }
    return lines;
}

// The result is in millimetres for inches too. At scale 1, half an inch is 12.7 points and one
// inch 25.4, both under 45; two inches give 50.8, which is returned.
double canvasRulerStep(double scale, bool inch) {
    const double u = inch ? kMmPerInch : 1;
    // Generic because the two lists differ in length and so in type.
    const auto pick = [&](const auto& steps) {
        for (double t : steps) {
            if (t * u * scale >= kRulerMinPoints) {
                return t * u;
            }
        }
        return kRulerFallback * u;
    };
    return inch ? pick(kInchSteps) : pick(kMmSteps);
}

std::string canvasRulerLabel(double mm, bool inch) {
    double n = 0;
    std::string text;
    if (inch) {
        n = std::round(mm / kMmPerInch * 100) / 100;
        // A small negative value rounds to -0.0, which equals 0 and is replaced here, so that the
        // origin is not labelled "-0".
        text = formatGeneral(n == 0 ? 0.0 : n);
    } else {
        n = std::round(mm);
        text = formatFixed(n == 0 ? 0.0 : n, 0);
    }
    return text;
}

RulerDrawing canvasRulers(const CanvasViewMap& map, bool inch, double w, double h,
                          const std::optional<Point>& cursor, bool windowDark) {
    constexpr double bh = kRulerBandHeight;
    constexpr double bw = kRulerBandWidth;
    RulerDrawing r;
    r.band = appearanceColors(windowDark).window;
    r.label = Palette::ink(windowDark);
    r.tick = Rgba{r.label.r, r.label.g, r.label.b, 0.6};
    r.bands = {{0, 0, w, bh}, {0, h - bh, w, bh}, {0, 0, bw, h}, {w - bw, 0, bw, h}};
    r.corners = {
        {0, 0, bw, bh}, {w - bw, 0, bw, bh}, {0, h - bh, bw, bh}, {w - bw, h - bh, bw, bh}};
    r.step = canvasRulerStep(map.scale, inch);
    // Ticks are a quarter step apart: a step of 50 gives ticks at each 12.5 and a label at each
    // fourth.
    const double d = r.step / kMinorPerStep;

    const double x1 = map.toModel({w - bw, 0}).x;
    // Rounding down starts at or before the band's inner edge: an edge at 30 with d = 12.5 gives
    // index 2, the tick at 25. With no usable index, this direction gets no ticks.
    if (const std::optional<long> first =
            exactInteger<long>(std::floor(map.toModel({bw, 0}).x / d))) {
        // The limit applies to the number of ticks, not to the index, so a view far from the
        // origin still gets its ticks.
        for (long i = *first; d * i <= x1 && i - *first < kMaxLines; ++i) {
            const double vx = map.offset.x + map.scale * d * i;
            const double len = major(i) ? kMajorTick : kMinorTick;
            r.ticks.push_back({{vx, bh}, {vx, bh - len}});
            r.ticks.push_back({{vx, h - bh}, {vx, h - bh + len}});
            // A tick at or beyond the inner edge of a side band gets no label, which keeps label
            // starts out of the corners.
            if (major(i) && vx > bw && vx < w - bw) {
                const std::string text = canvasRulerLabel(d * i, inch);
                r.labels.push_back({text, {vx + kLabelInset, 1}, RulerLabel::Anchor::TopLeading});
                r.labels.push_back(
                    {text, {vx + kLabelInset, h - 1}, RulerLabel::Anchor::BottomLeading});
            }
        }
    }

    // Design y grows upwards and view y downwards, so the loop starts from the lower band's edge
    // and ends at the upper one's.
    const double yTop = map.toModel({0, bh}).y;
    if (const std::optional<long> first =
            exactInteger<long>(std::floor(map.toModel({0, h - bh}).y / d))) {
        for (long i = *first; d * i <= yTop && i - *first < kMaxLines; ++i) {
            // With bedH 300, scale 2 and offset 10, y = 100 lands at 10 + 2 * 200 = 410, and y =
            // 300 at the offset itself.
            const double vy = map.offset.y + map.scale * (map.bedH - d * i);
            const double len = major(i) ? kMajorTick : kMinorTick;
            r.ticks.push_back({{bw, vy}, {bw - len, vy}});
            r.ticks.push_back({{w - bw, vy}, {w - bw + len, vy}});
            if (major(i) && vy > bh && vy < h - bh) {
                const std::string text = canvasRulerLabel(d * i, inch);
                r.labels.push_back({text, {kLeftLabelX, vy}, RulerLabel::Anchor::TrailingCentre});
                r.labels.push_back(
                    {text, {w - bw + kRightLabelGap, vy}, RulerLabel::Anchor::LeadingCentre});
            }
        }
    }

    // The cursor is a design position and is mapped first; each band then gets one line across its
    // full depth.
    if (cursor) {
        const Point p = map.toView(*cursor);
        r.pointer = {{{p.x, 0}, {p.x, bh}},
                     {{p.x, h - bh}, {p.x, h}},
                     {{0, p.y}, {bw, p.y}},
                     {{w - bw, p.y}, {w, p.y}}};
    }
    return r;
}

}  // namespace pelkor
