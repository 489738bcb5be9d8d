// painted_area.h - Counts the area a widget paints, for the benchmarks that time a frame.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRect>

namespace pelkor::bench {

// Installed as an event filter on the widget watched.
struct PaintedArea : QObject {
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) {
                area += static_cast<double>(r.width()) * r.height();
            }
        }
        return QObject::eventFilter(watched, event);
    }
    double area = 0;  // square points
};

}  // namespace pelkor::bench
