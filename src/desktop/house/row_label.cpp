// row_label.cpp - The layout of a mark followed by a one-line label, shared by switch and radio.
#include "desktop/house/row_label.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include "desktop/house/house_style.h"

namespace pelkor {

// Measures, places and paints a row made of a fixed-size mark and one line of text. rowSizeHint
// and rowLayout build on the same mark size and spacing, so a caller must pass equal values to
// both for the label to fit. With a mark of 30, a spacing of 7 and a text of 40 the hint is 77
// wide; without text it is 30.
QSize rowSizeHint(const QAbstractButton& button, int markWidth, int markHeight, int spacing) {
    const QFontMetrics metrics(button.font());
    const int textWidth = button.text().isEmpty() ? 0 : metrics.horizontalAdvance(button.text());
    return {markWidth + (textWidth > 0 ? spacing + textWidth : 0),
            std::max(markHeight, metrics.height())};
}

RowLayout rowLayout(const QAbstractButton& button, int markWidth, int markHeight, int spacing) {
    const QRect area = button.rect();
    const QRect mark(0, (area.height() - markHeight) / 2, markWidth, markHeight);
    // A button narrower than the mark and its spacing gets a label of width zero, not a negative
    // one.
    const QRect label(markWidth + spacing, 0, std::max(0, area.width() - markWidth - spacing),
                      area.height());
    const Qt::LayoutDirection direction = button.layoutDirection();
    return {QStyle::visualRect(direction, area, mark), QStyle::visualRect(direction, area, label)};
}

void paintRowLabel(QPainter& painter, const QAbstractButton& button, const QRectF& rect) {
    painter.save();
    painter.setFont(button.font());
    painter.setPen(houseTextColour(button.palette(), button.isEnabled()));
    painter.drawText(rect, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, button.text());
    painter.restore();
}

}  // namespace pelkor
