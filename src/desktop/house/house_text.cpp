// house_text.cpp - A one-line label of the house controls, coloured by its enabled state.
#include "desktop/house/house_text.h"

#include <QPainter>

#include "desktop/house/house_style.h"

namespace pelkor {

HouseText::HouseText(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setFont(houseFont(13));
    setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
}

void HouseText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(houseTextColour(palette(), isEnabled()));
    painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, text());
}

}  // namespace pelkor
