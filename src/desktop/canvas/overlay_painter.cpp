// overlay_painter.cpp - Draws the editing tools' overlay steps with QPainter, and the handle
// previews of the screenshots.
#include "desktop/canvas/overlay_painter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "desktop/model/select/selection_frame.h"
#include "desktop/style/theme_palette.h"

namespace pelkor {

namespace {

// Turns overlay drawings, which are lists of shapes with an optional label, into QPainter calls.
// paintOverlay is the shared core: it makes one path per shape, fills it or strokes it with
// overlayPen, and puts the label on top. The two preview functions layer several such drawings
// over a plain background, and what is painted later covers what came before. drawImageGrid stands
// apart and places finished images on a new sheet.
constexpr double kMiterLimit = 10;
constexpr double kLabelMaxWidth = 400;
constexpr double kLabelMaxHeight = 40;
constexpr double kCaptionSize = 13;
constexpr Point kCaptionAt{10, 8};

QPointF qpoint(Point p) {
    return {p.x, p.y};
}

// All lines and circles of a shape share one path, which keeps Qt's default odd-even rule: in a
// filled shape, a circle inside a larger one leaves a hole. Empty lines are skipped because
// front() needs a point.
QPainterPath pathOf(const OverlayShape& shape) {
    QPainterPath path;
    for (const std::vector<Point>& line : shape.lines) {
        if (line.empty()) {
            continue;
        }
        path.moveTo(qpoint(line.front()));
        for (std::size_t i = 1; i < line.size(); ++i) {
            path.lineTo(qpoint(line[i]));
        }
        if (shape.closed) {
            path.closeSubpath();
        }
    }
    for (const OverlayShape::Circle& c : shape.circles) {
        path.addEllipse(qpoint(c.centre), c.radius, c.radius);
    }
    return path;
}

void paintLabel(QPainter& painter, const OverlayLabel& label) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Qt takes whole pixels here, so a size of 11.5 becomes 11.
    font.setPixelSize(static_cast<int>(label.fontSize));
    const QFontMetricsF metrics(font);
    const QString text = QString::fromStdString(label.text);
    const QSizeF size =
        metrics.boundingRect(QRectF(0, 0, kLabelMaxWidth, kLabelMaxHeight), 0, text).size();
    // The padding is the total for both sides, not for each: a text of 60 by 16 with padding 12 by
    // 6 gets a box of 72 by 22, and centring leaves 6 and 3 around it.
    const QRectF box(qpoint(label.origin), size + QSizeF(label.padding.x, label.padding.y));
    QPainterPath round;
    round.addRoundedRect(box, label.radius, label.radius);
    painter.fillPath(round, toQColor(label.background));
    painter.setFont(font);
    painter.setPen(toQColor(label.textColor));
    painter.drawText(box, Qt::AlignCenter, text);
}

}  // namespace

QPen overlayPen(const OverlayShape& shape) {
    QPen pen(toQColor(shape.color));
    pen.setWidthF(shape.width);
    pen.setCapStyle(shape.roundCaps ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(shape.roundJoins ? Qt::RoundJoin : Qt::MiterJoin);
    pen.setMiterLimit(kMiterLimit);
    // A dash of 6 and 4 at width 2 becomes 3 and 2. At width 0 the division has no result, so the
    // line stays solid.
    if (!shape.dash.empty() && shape.width > 0) {
        QList<qreal> pattern;  // Qt counts dashes in line widths
        for (double d : shape.dash) {
            pattern.append(d / shape.width);
        }
        pen.setDashPattern(pattern);
    }
    return pen;
}

void paintOverlay(QPainter& painter, const OverlayDrawing& drawing) {
    // The label changes the painter's font and pen, so the state is saved to let callers paint
    // several drawings in a row.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const OverlayShape& shape : drawing.shapes) {
        const QPainterPath path = pathOf(shape);
        // A filled shape gets no outline; its width, caps, joins and dash are not used.
        if (shape.fill) {
            painter.fillPath(path, toQColor(shape.color));
        } else {
            painter.strokePath(path, overlayPen(shape));
        }
    }
    if (drawing.label) {
        paintLabel(painter, *drawing.label);
    }
    painter.restore();
}

void hintPreviewCard(QPainter& painter, const MacWS& ws, int handle, const QString& caption,
                     double width, double height, double k) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF card(0, 0, width, height);
    painter.fillRect(card, Qt::white);
    // Without a selection the card shows just its caption and border.
    if (const std::optional<XFrame> frame = selectionFrame(ws)) {
        QPolygonF corners;
        for (Point p : frameCornersInView(ws, *frame)) {
            corners << qpoint(p);
        }
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(corners);
        paintOverlay(painter, transformFrameDrawing(ws, false, k));
        paintOverlay(painter, handleHintDrawing(ws, handle, *frame, kPreviewHintTime, k));
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(static_cast<int>(kCaptionSize));
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font);
    // drawText places the baseline at the point, so the ascent is added to make kCaptionAt the top
    // left of the text.
    painter.drawText(QPointF(kCaptionAt.x, kCaptionAt.y + metrics.ascent()), caption);
    QColor border(Qt::gray);
    border.setAlphaF(0.5);
    painter.setPen(QPen(border, 1));
    painter.drawRect(card);
    painter.restore();
}

void handlesPreviewBackground(QPainter& painter, const MacWS& ws, double width, double height,
                              double k) {
    painter.fillRect(QRectF(0, 0, width, height), QColor::fromRgbF(0.97F, 0.97F, 0.97F));
    paintOverlay(painter, previewGridDrawing(ws));
    paintOverlay(painter, transformFrameDrawing(ws, false, k));
}

QImage drawImageGrid(const std::vector<QImage>& images, int columns, double w, double h,
                     double sheetWidth) {
    // Fewer than one column counts as one, which keeps the row division from dividing by zero.
    const int n = std::max(columns, 1);
    const auto count = static_cast<int>(images.size());
    // Rounds up so that a part-filled last row gets its space: 7 images in 3 columns give (7 + 2)
    // / 3 = 3 rows.
    const int rows = (count + n - 1) / n;
    QImage sheet(static_cast<int>(std::ceil(sheetWidth)), static_cast<int>(std::ceil(rows * h)),
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (int i = 0; i < count; ++i) {
        const Rect cell = imageGridCell(i, n, w, h);
        // The image is scaled to fill the rectangle, so one of other proportions is stretched.
        painter.drawImage(QRectF(cell.x, cell.y, cell.width, cell.height),
                          images[static_cast<std::size_t>(i)]);
    }
    return sheet;
}

}  // namespace pelkor
