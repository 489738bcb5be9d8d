// lb_slider.h - A house slider over named positions: label, slider and the current name.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QSlider;

namespace pelkor {

// The owner holds the index: a move reports the new index through onIndex. A disabled slider
// reports nothing. `names` must not be empty.
class LBSlider : public QWidget {
  public:
    LBSlider(const QString& label, QStringList names, int labelWidth, QWidget* parent = nullptr);

    int index() const { return index_; }
    void setIndex(int index);
    QString shownName() const;
    QSlider* slider() const { return slider_; }

    std::function<void(int)> onIndex;

  private:
    void refresh();

    QStringList names_;
    int index_ = 0;
    QLabel* label_;
    QSlider* slider_;
    QLabel* name_;
};

}  // namespace pelkor
