// mac_flow.h - A layout that sets its widgets left to right at their natural sizes and wraps
// to a new row when the next one would pass the right edge.
#pragma once

#include <QLayout>
#include <QList>

namespace pelkor {

// The same spacing between neighbours and between rows. Rows run from the leading edge, so
// right to left in a right-to-left window.
class MacFlow : public QLayout {
  public:
    explicit MacFlow(double spacing, QWidget* parent = nullptr);
    ~MacFlow() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override;

  private:
    double flowSpacing_;
    QList<QLayoutItem*> items_;
};

}  // namespace pelkor
