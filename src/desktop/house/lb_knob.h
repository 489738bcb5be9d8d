// lb_knob.h - The drawn switch of the house controls: a coloured track and a white knob.
#pragma once

#include <QPointF>
#include <QSize>
#include <QWidget>

class QPainter;

namespace pelkor {

inline constexpr QSize kKnobTrackSize{22, 12};

// Draws the track at `topLeft`, the knob at its trailing end when on, leading end when off.
void paintKnob(QPainter& painter, QPointF topLeft, bool on, bool enabled, bool rightToLeft);

class LBKnob : public QWidget {
  public:
    explicit LBKnob(QWidget* parent = nullptr);

    bool isOn() const { return on_; }
    void setOn(bool on);
    QSize sizeHint() const override { return kKnobTrackSize; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool on_ = false;
};

}  // namespace pelkor
