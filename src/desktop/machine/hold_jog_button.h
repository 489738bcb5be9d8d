// hold_jog_button.h - The square arrow button of the jog pad: a tap steps, a hold moves until
// the release.
#pragma once

#include <QAbstractButton>

#include "desktop/model/machine/hold_jog.h"

namespace pelkor {

// Draws the press and forwards it to HoldJog. The widget itself stays enabled so that a release
// still arrives after the button stopped accepting presses; `setAccepting` dims it instead. A
// press the platform ends without a release (focus or window lost, hidden, destroyed) is
// abandoned, which stops a hold.
class HoldJogButton : public QAbstractButton {
  public:
    // (dx, dy): the arrow's direction, dy up; (0, 0) draws a house.
    HoldJogButton(int dx, int dy, Executor& executor, HoldJog::Actions actions,
                  QWidget* parent = nullptr);
    ~HoldJogButton() override;

    void setAccepting(bool accepting);
    const HoldJog& press() const { return hold_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

  private:
    int dx_;
    int dy_;
    HoldJog hold_;
};

// An arrow for (dx, dy) (dy up), a house for (0, 0), in the pen's colour, centred in `box`.
void paintJogGlyph(QPainter& painter, const QRectF& box, int dx, int dy);

}  // namespace pelkor
