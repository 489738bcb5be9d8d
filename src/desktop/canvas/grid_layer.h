// grid_layer.h - The canvas grid rasterised once per view into a transparent layer.
#pragma once

#include <QColor>
#include <QImage>
#include <vector>

#include "desktop/model/canvas/canvas_view_map.h"

namespace pelkor {

// Qt strokes a hundred long translucent hairlines as hundreds of thousands of one-pixel spans,
// which costs tens of milliseconds a frame; the grid's lines are all horizontal or vertical, so
// their coverage is worked out here directly, and the layer is kept until the lines, colour or
// size change; a pan by whole device pixels moves it and draws only the strip it uncovers.
class GridLayer {
  public:
    // The layer of `lines` (view points, each horizontal or vertical; others are left out),
    // `width` points wide with flat ends, for a canvas of `size` points at `pixelRatio`.
    const QImage& image(const std::vector<ViewSegment>& lines, const QColor& color, double width,
                        QSizeF size, double pixelRatio);

    // Whole layers drawn, and layers moved by a pan with only the uncovered strip drawn.
    std::size_t rasterisations() const { return rasterisations_; }
    std::size_t shifts() const { return shifts_; }

  private:
    std::vector<ViewSegment> lines_;
    QColor color_;
    double width_ = 0;
    QSizeF size_;
    double pixelRatio_ = 0;
    QImage image_;
    std::size_t rasterisations_ = 0;
    std::size_t shifts_ = 0;
};

}  // namespace pelkor
