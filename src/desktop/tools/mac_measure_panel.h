// mac_measure_panel.h - The floating Measure card over the workspace window.
#pragma once

#include <QWidget>
#include <array>
#include <optional>

#include "desktop/model/tools/mac_measure.h"
#include "platform/signal.h"

class QLabel;
class QPushButton;

namespace pelkor {

class AppStore;

// Shown while the measure is open, at the top centre of its parent moved by 150 points down and
// by the user's drag offset, which it keeps while hidden. The header (title, red close dot)
// drags the card; the rows grid lists the shape totals beside the picked segment's facts, then
// the unit button and OK.
class MacMeasurePanel : public QWidget {
  public:
    static constexpr int kTopGap = 150;

    // Both outlive the panel.
    MacMeasurePanel(MacMeasure& measure, AppStore& store, QWidget* parent);
    ~MacMeasurePanel() override;

    const MeasureCardDrag& drag() const { return drag_; }
    QWidget* header() const { return header_; }
    QPushButton* closeDot() const { return close_; }
    QPushButton* unitButton() const { return unit_; }
    QPushButton* okButton() const { return ok_; }
    // The value label of shape row i (0..7) or segment row i (0..6).
    QLabel* shapeValue(int i) const { return shapeValues_.at(static_cast<std::size_t>(i)); }
    QLabel* segmentValue(int i) const { return segValues_.at(static_cast<std::size_t>(i)); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void sync();
    void place();

    MacMeasure& measure_;
    MeasureCardDrag drag_;
    std::optional<QPointF> pressAt_;  // global position of the header press
    QWidget* header_ = nullptr;
    QLabel* title_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* unit_ = nullptr;
    QPushButton* ok_ = nullptr;
    std::array<QLabel*, 8> shapeLabels_{};
    std::array<QLabel*, 8> shapeValues_{};
    std::array<QLabel*, 7> segLabels_{};
    std::array<QLabel*, 7> segValues_{};
    Connection measureConnection_;
    Connection storeConnection_;
};

}  // namespace pelkor
