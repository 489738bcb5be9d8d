// mac_splitter_view.cpp - The thin line the user drags to size a dock.
#include "desktop/dock/mac_splitter_view.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "desktop/style/theme_palette.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

// Turns mouse drags on a thin band into calls on DockSplitter, which does the resizing. A left
// press stores its position in pressAt_, whose presence marks a drag; each move then passes the
// whole travel since the press, not the step since the last move. Release ends the drag, and a
// double click ends it and resets.
MacSplitter::MacSplitter(MacMenu& menu, bool vertical, QWidget* parent)
    : QWidget(parent), splitter_(menu, vertical) {
    if (vertical) {
        setFixedWidth(kBand);
        setCursor(Qt::SizeHorCursor);
    } else {
        setFixedHeight(kBand);
        setCursor(Qt::SizeVerCursor);
    }
    retranslate();
}

void MacSplitter::retranslate() {
    setToolTip(QString::fromStdString(macText("拖动调整面板大小，双击恢复默认",
                                              "Drag to resize the docks, double-click to reset")));
}

bool MacSplitter::event(QEvent* event) {
    // Done before the base class handles the event, since that is what shows the text.
    if (event->type() == QEvent::ToolTip) {
        retranslate();  // in the language of the moment
    }
    return QWidget::event(event);
}

void MacSplitter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor line = toQColor(Palette::inkFaint(isDarkPalette(palette())));
    if (splitter_.vertical()) {
        painter.fillRect(QRect(width() / 2, 0, 1, height()), line);
    } else {
        painter.fillRect(QRect(0, height() / 2, width(), 1), line);
    }
}

void MacSplitter::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Global, because the band itself moves while the dock is resized and local positions
        // would shift with it.
        pressAt_ = event->globalPosition();
        splitter_.setRightToLeft(isRightToLeft());
    }
}

void MacSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (!pressAt_) {
        return;
    }
    const QPointF travel = event->globalPosition() - *pressAt_;
    const double across = splitter_.vertical() ? travel.x() : travel.y();
    // Movement below 1 on both axes is not passed on, so a slightly shaky click does not resize.
    if (std::abs(travel.x()) >= 1 || std::abs(travel.y()) >= 1) {
        splitter_.dragChanged(across);
    }
}

void MacSplitter::mouseReleaseEvent(QMouseEvent*) {
    pressAt_.reset();
    splitter_.dragEnded();
}

void MacSplitter::mouseDoubleClickEvent(QMouseEvent*) {
    // Qt sends another release after the double click, so dragEnded also runs when no drag is on.
    pressAt_.reset();
    splitter_.dragEnded();
    splitter_.reset();
}

}  // namespace pelkor
