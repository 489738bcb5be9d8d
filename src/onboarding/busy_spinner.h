// busy_spinner.h - The wizard's busy spinner: spokes round a circle, the bright one turning.
// Its timer runs only while it is shown.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace pelkor {

class BusySpinner : public QWidget {
  public:
    BusySpinner(int size, QColor color, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {size_, size_}; }
    bool spinning() const { return ticker_.isActive(); }
    // The brightest spoke now.
    int lead() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    int size_;
    QColor color_;
    QElapsedTimer clock_;
    QTimer ticker_;
};

}  // namespace pelkor
