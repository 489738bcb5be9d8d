// row_label.h - The layout of a mark followed by a one-line label, shared by switch and radio.
#pragma once

#include <QRectF>
#include <QSize>

class QAbstractButton;
class QPainter;

namespace pelkor {

struct RowLayout {
    QRectF mark;
    QRectF label;
};

// The mark at the leading edge, centred vertically, then the label after `spacing` points; both
// mirrored right to left.
RowLayout rowLayout(const QAbstractButton& button, int markWidth, int markHeight, int spacing);
QSize rowSizeHint(const QAbstractButton& button, int markWidth, int markHeight, int spacing);
// The button's text in the family's style and enabled colour.
void paintRowLabel(QPainter& painter, const QAbstractButton& button, const QRectF& rect);

}  // namespace pelkor
