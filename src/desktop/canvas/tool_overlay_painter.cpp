// tool_overlay_painter.cpp - Paints the editing tools' overlay on the canvas.
#include "desktop/canvas/tool_overlay_painter.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "desktop/canvas/overlay_painter.h"
#include "desktop/model/canvas/canvas_colors.h"
#include "desktop/style/theme_palette.h"
#include "i18n/palette.h"

namespace pelkor {

namespace {

constexpr double kMarker = 7;    // view points
constexpr double kRim = 1;       // stroke width
constexpr int kSpriteSide = 10;  // view points, the marker and its rim with room to spare

// A square picture `viewSide` view points wide at the device's pixel ratio, drawn by `draw` with
// antialiasing about its centre.
template <class Draw>
QPixmap sprite(double viewSide, double ratio, Draw draw) {
    const int side = static_cast<int>(std::ceil(viewSide * ratio));
    QPixmap picture(side, side);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, true);
    draw(p, QPointF(viewSide / 2, viewSide / 2));
    return picture;
}

// The marker drawn once at the device's pixel ratio, centred in its picture.
QPixmap markerSprite(bool round, bool selected, double ratio) {
    return sprite(kSpriteSide, ratio, [&](QPainter& p, QPointF c) {
        QPen rim(toQColor(selected ? CanvasColors::systemRed : Palette::accent), kRim);
        rim.setJoinStyle(Qt::MiterJoin);
        p.setPen(rim);
        p.setBrush(toQColor(selected ? CanvasColors::systemRed : CanvasColors::white(1)));
        const QRectF box(c.x() - kMarker / 2, c.y() - kMarker / 2, kMarker, kMarker);
        if (round) {
            p.drawEllipse(box);
        } else {
            p.drawRect(box);
        }
    });
}

void paintMarkers(QPainter& painter, const std::vector<NodeMarker>& markers) {
    if (markers.empty()) {
        return;
    }
    const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1;
    std::array<std::vector<QPainter::PixmapFragment>, 4> batches;
    const auto kind = [](const NodeMarker& m) { return (m.round ? 1 : 0) + (m.selected ? 2 : 0); };
    const double side = std::ceil(kSpriteSide * ratio);
    for (const NodeMarker& m : markers) {
        batches[static_cast<std::size_t>(kind(m))].push_back(
            QPainter::PixmapFragment::create(QPointF(m.at.x, m.at.y), QRectF(0, 0, side, side)));
    }
    // The plain markers first, the selected ones over them.
    for (std::size_t k = 0; k < batches.size(); ++k) {
        if (batches[k].empty()) {
            continue;
        }
        const QPixmap picture = markerSprite((k & 1) != 0, (k & 2) != 0, ratio);
        painter.drawPixmapFragments(batches[k].data(), static_cast<int>(batches[k].size()),
                                    picture);
    }
}

// Filled circles of one colour and size stamped from one picture: thousands of handle dots cost
// little, and overlapping ones show their union.
void stampCircles(QPainter& painter, const OverlayShape& dots) {
    if (dots.circles.empty()) {
        return;
    }
    const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1;
    const double radius = dots.circles.front().radius;
    const double viewSide = std::ceil(2 * radius + 2);
    const double side = std::ceil(viewSide * ratio);
    const QPixmap dot = sprite(viewSide, ratio, [&](QPainter& p, QPointF c) {
        p.setPen(Qt::NoPen);
        p.setBrush(toQColor(dots.color));
        p.drawEllipse(c, radius, radius);
    });
    std::vector<QPainter::PixmapFragment> stamps;
    stamps.reserve(dots.circles.size());
    for (const OverlayShape::Circle& c : dots.circles) {
        stamps.push_back(QPainter::PixmapFragment::create(QPointF(c.centre.x, c.centre.y),
                                                          QRectF(0, 0, side, side)));
    }
    painter.drawPixmapFragments(stamps.data(), static_cast<int>(stamps.size()), dot);
}

// Long open strokes go in pieces of kPiece points: Qt hands a stroke of more spans than about a
// hundred to its painting threads, whose wake-ups cost more here than the stroke itself.
void paintShapes(QPainter& painter, const OverlayDrawing& drawing) {
    constexpr std::size_t kPiece = 64;
    OverlayDrawing rest;
    for (const OverlayShape& shape : drawing.shapes) {
        const bool plainStroke = !shape.fill && !shape.closed && shape.dash.empty();
        if (!plainStroke) {
            rest.shapes.push_back(shape);
            continue;
        }
        paintOverlay(painter, rest);  // what came before, in order
        rest.shapes.clear();
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(overlayPen(shape));
        painter.setBrush(Qt::NoBrush);
        QPolygonF piece;
        for (const std::vector<Point>& line : shape.lines) {
            for (std::size_t from = 0; from + 1 < line.size(); from += kPiece - 1) {
                const std::size_t to = std::min(line.size(), from + kPiece);
                piece.clear();
                for (std::size_t i = from; i < to; ++i) {
                    piece.append({line[i].x, line[i].y});
                }
                painter.drawPolyline(piece);
            }
        }
        for (const OverlayShape::Circle& c : shape.circles) {
            painter.drawEllipse(QPointF(c.centre.x, c.centre.y), c.radius, c.radius);
        }
        painter.restore();
    }
    paintOverlay(painter, rest);
}

// The node editor's fixed outline and markers as two pictures of the device's pixels, kept while
// the same fixed part is painted on a device of the same size: a frame then draws two pictures
// and the parts at the highlighted nodes. One for the process (painting is main-thread only).
class FixedNodeLayers {
  public:
    // Whether the pictures can stand in for the drawing on this painter; made when missing.
    bool ready(QPainter& painter, const std::shared_ptr<const NodeOverlayFixed>& fixed) {
        const QPaintDevice* device = painter.device();
        if (device == nullptr || !painter.worldTransform().isIdentity()) {
            return false;
        }
        const QSize size(device->width(), device->height());
        const double ratio = device->devicePixelRatioF();
        const QPainter::RenderHints hints = painter.renderHints();
        if (fixed != fixed_ || size != size_ || ratio != ratio_ || hints != hints_) {
            fixed_ = fixed;
            size_ = size;
            ratio_ = ratio;
            hints_ = hints;
            outline_ = layer([&](QPainter& p) {
                OverlayDrawing d;
                d.shapes.push_back(fixed->outline);
                paintShapes(p, d);
            });
            markers_ = layer([&](QPainter& p) {
                p.setRenderHint(QPainter::SmoothPixmapTransform, true);
                paintMarkers(p, fixed->markers);
            });
        }
        return true;
    }
    void drawOutline(QPainter& painter) const { painter.drawImage(QPointF(0, 0), outline_); }
    void drawMarkers(QPainter& painter) const { painter.drawImage(QPointF(0, 0), markers_); }

  private:
    template <class Paint>
    QImage layer(Paint paint) const {
        QImage image(static_cast<int>(std::ceil(size_.width() * ratio_)),
                     static_cast<int>(std::ceil(size_.height() * ratio_)),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio_);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHints(hints_);  // as the frame would draw them
        paint(p);
        return image;
    }

    std::shared_ptr<const NodeOverlayFixed> fixed_;
    QSize size_;
    double ratio_ = 0;
    QPainter::RenderHints hints_;
    QImage outline_;
    QImage markers_;
};

void paintNodeOverlay(QPainter& painter, const NodeOverlay& nodes) {
    static FixedNodeLayers layers;
    const bool cached = nodes.fixed != nullptr && layers.ready(painter, nodes.fixed);
    if (cached) {
        layers.drawOutline(painter);
    } else if (nodes.fixed != nullptr) {
        OverlayDrawing outline;
        outline.shapes.push_back(nodes.fixed->outline);
        paintShapes(painter, outline);
    }
    paintShapes(painter, nodes.live);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    stampCircles(painter, nodes.handleDots);
    painter.restore();
    if (cached) {
        layers.drawMarkers(painter);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!cached && nodes.fixed != nullptr) {
        paintMarkers(painter, nodes.fixed->markers);
    }
    paintMarkers(painter, nodes.markers);
    painter.restore();
}

}  // namespace

void paintToolOverlay(QPainter& painter, const ToolOverlay& overlay) {
    paintShapes(painter, overlay.below);
    paintNodeOverlay(painter, overlay.nodes);
    paintOverlay(painter, overlay.above);
}

}  // namespace pelkor
