// bed_sketch.h - Designs drawn onto a picture with the canvas's element paths, for contact sheets.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPen>

#include <memory>
#include <vector>

#include "app/store/project_order.h"
#include "desktop/canvas/element_path_cache.h"
#include "library/bed_flip.h"
#include "model/design/design_element.h"

namespace pelkor::test {

// Draws designs onto a white picture, one to a grid cell, and counts the pixels that come out
// coloured. For each cell drawContactSheet draws the label, then the bed's outline, then the
// design through a BedSketch of its own. It returns the beds' rectangles in label order, so one
// can go to inkedPixels with the same image.
inline constexpr double kSketchBedWidth = 300;

// Elements lie on a 300 × 200 bed with y upward, the picture's y runs downward; cut lines red,
// engraving dark, filled engraving shaded.
class BedSketch {
  public:
    BedSketch(QPainter& painter, QPointF origin, double scale)
        : painter_(painter), origin_(origin), scale_(scale) {}

    void draw(const std::vector<DesignElement>& elements) {
        paths_.beginFrame(nullptr);
        painter_.save();
        // Puts model y = 0 on the bed's bottom edge before the negative scale turns y upward; in
        // the other order the shift itself would be scaled and flipped.
        painter_.translate(origin_.x(), origin_.y() + kTemplateFrameHeight * scale_);
        painter_.scale(scale_, -scale_);
        for (const DesignElement& e : elements) {
            const bool cut = e.mode == "cut";
            const ElementPathCache::Paths& paths = paths_.paths(e, e.fill && !cut);
            if (e.fill && !cut) {
                painter_.fillPath(paths.fill, QColor(120, 120, 120, 110));
            }
            // The pen is scaled with the shapes, so 1 / scale keeps lines one pixel wide: at scale
            // 0.5, 2 units times 0.5.
            painter_.strokePath(paths.stroke,
                                QPen(cut ? QColor(210, 40, 40) : QColor(30, 30, 30), 1.0 / scale_));
        }
        painter_.restore();
        paths_.endFrame();
    }

  private:
    QPainter& painter_;
    QPointF origin_;
    double scale_;
    // Lives as long as the sketch, so a sketch made per design carries no paths over to the next.
    ElementPathCache paths_;
};

// Pixels of the cell that are not the paper's white.
inline int inkedPixels(const QImage& image, QRect cell) {
    int count = 0;
    // QRect's bottom() and right() are the last pixels inside, hence <=. The bed's dashed outline
    // counts as ink too.
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            count += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        }
    }
    return count;
}

inline void drawBed(QPainter& painter, QRectF bed) {
    painter.setPen(QPen(QColor(170, 190, 220), 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bed);
}

// A sheet of labelled beds, `columns` across, each design drawn on its own.
struct ContactSheet {
    QImage image;
    std::vector<QRect> beds;
};

template <class Labels, class Designs>
ContactSheet drawContactSheet(const Labels& labels, const Designs& designOf, int columns,
                              double scale) {
    // Leaves 5 pixels on either side of the bed, 20 above for the label and 6 below.
    const QSize cell(static_cast<int>(kSketchBedWidth * scale) + 10,
                     static_cast<int>(kTemplateFrameHeight * scale) + 26);
    const int count = static_cast<int>(std::size(labels));
    // Rounds up: 7 labels in 3 columns give 9 / 3 = 3 rows. `columns` must be positive.
    const int rows = (count + columns - 1) / columns;
    ContactSheet sheet{QImage(cell.width() * columns, cell.height() * rows, QImage::Format_RGB32),
                       {}};
    // A new QImage's pixels are uninitialised.
    sheet.image.fill(Qt::white);
    QPainter painter(&sheet.image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < count; ++i) {
        const QPoint corner((i % columns) * cell.width() + 5, (i / columns) * cell.height() + 20);
        painter.setPen(Qt::darkBlue);
        painter.setFont(QFont("DejaVu Sans", 9));
        painter.drawText(corner + QPoint(0, -6), QString::fromStdString(std::string(labels[i])));
        const QRect bed(corner, QSize(static_cast<int>(kSketchBedWidth * scale),
                                      static_cast<int>(kTemplateFrameHeight * scale)));
        sheet.beds.push_back(bed);
        drawBed(painter, bed);
        BedSketch(painter, corner, scale).draw(designOf(i));
    }
    painter.end();
    return sheet;
}

}  // namespace pelkor::test
