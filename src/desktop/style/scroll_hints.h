// scroll_hints.h - Chevrons at the ends of a scroll area whose scroll bars are hidden, showing
// that there is more to see in that direction.
#pragma once

#include <QObject>
#include <QWidget>

class QAbstractScrollArea;
class QScrollBar;

namespace pelkor {

// One chevron over an end of the area, on a fade of the area's background; a click scrolls a
// page toward it.
class ScrollHint : public QWidget {
  public:
    ScrollHint(QScrollBar& bar, Qt::Orientation orientation, bool atStart, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QScrollBar& bar_;
    Qt::Orientation orientation_;
    bool atStart_;
};

// Keeps the two hints of `area` placed and shown only while content lies beyond that end.
class ScrollHints : public QObject {
  public:
    ScrollHints(QAbstractScrollArea& area, Qt::Orientation orientation);

    QWidget* before() const { return before_; }
    QWidget* after() const { return after_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void sync();

    QAbstractScrollArea& area_;
    QScrollBar& bar_;
    Qt::Orientation orientation_;
    ScrollHint* before_;
    ScrollHint* after_;
};

}  // namespace pelkor
