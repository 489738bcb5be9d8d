// grid_layer.cpp - Coverage of axis-aligned flat-ended lines, blended into a premultiplied layer.
#include "desktop/canvas/grid_layer.h"

#include <algorithm>
#include <cmath>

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

// A rectangle [x0, x1] × [y0, y1] in device pixels, blended with its fractional edges.
void fillSpan(QImage& image, double x0, double x1, double y0, double y1, const Premultiplied& c) {
    const int px0 = std::max(0, static_cast<int>(std::floor(x0)));
    const int px1 = std::min(image.width(), static_cast<int>(std::ceil(x1)));
    const int py0 = std::max(0, static_cast<int>(std::floor(y0)));
    const int py1 = std::min(image.height(), static_cast<int>(std::ceil(y1)));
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

}  // namespace

const QImage& GridLayer::image(const std::vector<ViewSegment>& lines, const QColor& color,
                               double width, QSizeF size, double pixelRatio) {
    if (lines == lines_ && color == color_ && width == width_ && size == size_ &&
        pixelRatio == pixelRatio_ && !image_.isNull()) {
        return image_;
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
    const Premultiplied c{color.redF() * color.alphaF(), color.greenF() * color.alphaF(),
                          color.blueF() * color.alphaF(), color.alphaF()};
    const double half = width * pixelRatio / 2;
    for (const ViewSegment& s : lines) {
        const double ax = s.a.x * pixelRatio;
        const double ay = s.a.y * pixelRatio;
        const double bx = s.b.x * pixelRatio;
        const double by = s.b.y * pixelRatio;
        if (ax == bx) {
            fillSpan(image_, ax - half, ax + half, std::min(ay, by), std::max(ay, by), c);
        } else if (ay == by) {
            fillSpan(image_, std::min(ax, bx), std::max(ax, bx), ay - half, ay + half, c);
        }
    }
    return image_;
}

}  // namespace pelkor
