// grid_layer.cpp - Coverage of axis-aligned flat-ended lines, blended into a premultiplied layer.
#include "desktop/canvas/grid_layer.h"

#include "desktop/canvas/pixel_shift.h"

#include <QRect>
#include <algorithm>
#include <cmath>
#include <optional>

namespace pelkor {

namespace {

// How much of the pixel span [p, p + 1] lies in [lo, hi].
double overlap(int p, double lo, double hi) {
    return std::max(0.0, std::min(hi, p + 1.0) - std::max(lo, static_cast<double>(p)));
}

struct Premultiplied {
    double r, g, b, a;
};

// Blends the colour at `coverage` over one premultiplied ARGB32 pixel.
void blend(QRgb& pixel, const Premultiplied& c, double coverage) {
    const double a = c.a * coverage;
    const double keep = 1 - a;
    const auto mix = [&](int channel, double value) {
        return static_cast<int>(std::lround(value * coverage * 255 + channel * keep));
    };
    pixel = qRgba(mix(qRed(pixel), c.r), mix(qGreen(pixel), c.g), mix(qBlue(pixel), c.b),
                  static_cast<int>(std::lround(a * 255 + qAlpha(pixel) * keep)));
}

// A rectangle [x0, x1] × [y0, y1] in device pixels, blended with its fractional edges, inside
// `within`.
void fillSpan(QImage& image, double x0, double x1, double y0, double y1, const Premultiplied& c,
              const QRect& within) {
    const int px0 = std::max(within.left(), static_cast<int>(std::floor(x0)));
    const int px1 = std::min(within.right() + 1, static_cast<int>(std::ceil(x1)));
    const int py0 = std::max(within.top(), static_cast<int>(std::floor(y0)));
    const int py1 = std::min(within.bottom() + 1, static_cast<int>(std::ceil(y1)));
    for (int y = py0; y < py1; ++y) {
        const double cy = overlap(y, y0, y1);
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = px0; x < px1; ++x) {
            const double coverage = cy * overlap(x, x0, x1);
            if (coverage > 0) {
                blend(row[x], c, coverage);
            }
        }
    }
}

// The lines in device pixels, blended into the part `within` of the picture (cleared before).
void rasterise(QImage& image, const std::vector<ViewSegment>& lines, const QColor& color,
               double width, double pixelRatio, const QRect& within) {
    const Premultiplied c{color.redF() * color.alphaF(), color.greenF() * color.alphaF(),
                          color.blueF() * color.alphaF(), color.alphaF()};
    const double half = width * pixelRatio / 2;
    for (const ViewSegment& s : lines) {
        const double ax = s.a.x * pixelRatio;
        const double ay = s.a.y * pixelRatio;
        const double bx = s.b.x * pixelRatio;
        const double by = s.b.y * pixelRatio;
        if (ax == bx) {
            fillSpan(image, ax - half, ax + half, std::min(ay, by), std::max(ay, by), c, within);
        } else if (ay == by) {
            fillSpan(image, std::min(ax, bx), std::max(ax, bx), ay - half, ay + half, c, within);
        }
    }
}

// Positions closer than this (in device pixels) are the same: a pan adds the shift to each
// line's ends with rounding far below what a blend level resolves.
constexpr double kSamePosition = 1e-6;

// The shift by whole device pixels that takes every line of `from` to the same line of `to`.
std::optional<QPoint> wholeShift(const std::vector<ViewSegment>& from,
                                 const std::vector<ViewSegment>& to, double pixelRatio) {
    if (from.empty() || from.size() != to.size()) {
        return std::nullopt;
    }
    const double dx = (to.front().a.x - from.front().a.x) * pixelRatio;
    const double dy = (to.front().a.y - from.front().a.y) * pixelRatio;
    const double x = std::round(dx);
    const double y = std::round(dy);
    if (std::abs(dx - x) > kSamePosition || std::abs(dy - y) > kSamePosition) {
        return std::nullopt;
    }
    const auto same = [&](double was, double is, double by) {
        return std::abs(was * pixelRatio + by - is * pixelRatio) <= kSamePosition;
    };
    for (std::size_t i = 0; i < from.size(); ++i) {
        const ViewSegment& f = from[i];
        const ViewSegment& t = to[i];
        if (!same(f.a.x, t.a.x, x) || !same(f.b.x, t.b.x, x) || !same(f.a.y, t.a.y, y) ||
            !same(f.b.y, t.b.y, y)) {
            return std::nullopt;
        }
    }
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

}  // namespace

const QImage& GridLayer::image(const std::vector<ViewSegment>& lines, const QColor& color,
                               double width, QSizeF size, double pixelRatio) {
    const bool sameLook = color == color_ && width == width_ && size == size_ &&
                          pixelRatio == pixelRatio_ && !image_.isNull();
    if (sameLook && lines == lines_) {
        return image_;
    }
    // A pan by whole device pixels moves the picture and draws only the strip it uncovers.
    if (sameLook) {
        if (const std::optional<QPoint> shift = wholeShift(lines_, lines, pixelRatio);
            shift && std::abs(shift->x()) < image_.width() &&
            std::abs(shift->y()) < image_.height()) {
            lines_ = lines;
            ++shifts_;
            const auto [columns, rows] = shiftPixels(image_, *shift);
            for (const QRect& strip : {columns, rows}) {
                if (!strip.isEmpty()) {
                    rasterise(image_, lines, color, width, pixelRatio, strip);
                }
            }
            return image_;
        }
    }
    lines_ = lines;
    color_ = color;
    width_ = width;
    size_ = size;
    pixelRatio_ = pixelRatio;
    ++rasterisations_;
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(size.width() * pixelRatio))),
                       std::max(1, static_cast<int>(std::ceil(size.height() * pixelRatio))));
    image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(pixelRatio);
    image_.fill(Qt::transparent);
    rasterise(image_, lines, color, width, pixelRatio, image_.rect());
    return image_;
}

}  // namespace pelkor
