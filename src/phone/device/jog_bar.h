// jog_bar.h - A vertical bar over a range, set by dragging along it: track, fill and knob.
#pragma once

#include <QWidget>
#include <functional>

#include "phone/model/device/device_tab.h"

namespace pelkor {

// Shows a value between the range's ends; every press and drag hands the value under the
// pointer to `onValue`, whose owner decides what to keep.
class JogBar : public QWidget {
  public:
    JogBar(JogBarRange range, std::function<void(double)> onValue, QWidget* parent = nullptr);

    void setValue(double value);
    double value() const { return value_; }
    // The knob's centre in the bar's coordinates.
    QPointF knobCentre() const;

    QSize sizeHint() const override { return {56, 160}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void report(double y);

    JogBarRange range_;
    std::function<void(double)> onValue_;
    double value_ = 0;
};

}  // namespace pelkor
