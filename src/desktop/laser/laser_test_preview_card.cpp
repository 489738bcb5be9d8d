// laser_test_preview_card.cpp - The preview card of a generated test pattern.
#include "desktop/laser/laser_test_preview_card.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "desktop/house/house_style.h"
#include "desktop/model/laser/laser_test_preview.h"
#include "desktop/style/ui_text.h"

namespace pelkor {

namespace {

// Paints a test design as a small picture on a rounded card. setDesign() stores the design and
// asks for a repaint. paintEvent() has the preview model turn its elements and layers into placed
// items for the current widget size, then draws them in the order given.
constexpr int kCardHeight = 190;
constexpr double kCornerRadius = 6;

}  // namespace

LaserTestPreviewCard::LaserTestPreviewCard(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kCardHeight);
    setMinimumWidth(200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LaserTestPreviewCard::setDesign(LaserToolsGen::TestDesign design) {
    // The card keeps its own copy, so painting does not depend on the sheet. update() only
    // schedules the paint, so several quick edits may end in one repaint.
    design_ = std::move(design);
    update();
}

void LaserTestPreviewCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen one unit wide is centred on its path, so the half-unit inset keeps the border inside
    // the widget. A width of 300 gives edges at 0.5 and 299.5.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(card, kCornerRadius, kCornerRadius);
    painter.fillPath(outline, systemBackground(palette()));
    QColor border = palette().color(QPalette::PlaceholderText);
    border.setAlphaF(0.3f);
    painter.setPen(QPen(border, 1));
    painter.drawPath(outline);

    const QColor secondary = palette().color(QPalette::PlaceholderText);
    // The items are worked out on each paint from the current width and height, so a resize needs
    // no handling of its own.
    for (const LaserPreviewItem& item :
         laserTestPreview(design_.elements, design_.layers, width(), height())) {
        const QRectF r(item.rect.x, item.rect.y, item.rect.width, item.rect.height);
        switch (item.kind) {
            case LaserPreviewItem::Kind::Text: {
                QFont font = painter.font();
                // QFont accepts only pixel sizes above zero, so a size of 0.4, which rounds to 0,
                // is drawn at 1.
                font.setPixelSize(std::max(1, static_cast<int>(std::lround(item.fontSize))));
                painter.setFont(font);
                // Set for each text, because an outline item drawn earlier leaves its own pen on
                // the painter.
                painter.setPen(secondary);
                const QFontMetricsF metrics(font);
                // Centres the text vertically, since drawText() takes a baseline. With a centre of
                // 50, ascent 12 and descent 4 the baseline is 54, so the text spans 42 to 58.
                const double baseline = r.center().y() + (metrics.ascent() - metrics.descent()) / 2;
                painter.drawText(QPointF(r.left(), baseline), qs(item.text));
                break;
            }
            case LaserPreviewItem::Kind::Fill:
                painter.fillRect(r, primaryColour(palette(), item.opacity));
                break;
            case LaserPreviewItem::Kind::Outline:
                painter.setPen(QPen(primaryColour(palette(), item.opacity), 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
                break;
        }
    }
}

}  // namespace pelkor
