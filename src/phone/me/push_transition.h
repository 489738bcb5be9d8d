// push_transition.h - A navigation push or pop, shown as pictures of the two screens sliding
// over the area that holds them; it removes itself when the slide ends.
#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include "desktop/model/shell/motion.h"

namespace pelkor {

class PushTransition : public QWidget {
  public:
    enum class Way { Push, Pop };

    // Covers `area` (a child of `parent`) with `under`, the screen that stays, and `over`, the
    // screen pushed on or popped off.
    PushTransition(QWidget* parent, const QRect& area, QPixmap under, QPixmap over, Way way);

    bool sliding() const { return ticker_.isActive(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Millis now() const { return Millis(clock_.elapsed()); }
    void tick();

    QPixmap under_;
    QPixmap over_;
    Slide shown_;
    QElapsedTimer clock_;
    QTimer ticker_;
};

}  // namespace pelkor
