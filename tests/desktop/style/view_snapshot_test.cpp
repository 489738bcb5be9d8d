// view_snapshot_test.cpp - Pictures of views laid over a background colour.
#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

#include "desktop/style/view_snapshot.h"
#include "desktop/ui_fixture.h"

namespace pelkor {
namespace {

// Paints its left half red and leaves the rest to what lies under it.
class HalfPainted final : public QWidget {
  public:
    HalfPainted() {
        setAttribute(Qt::WA_TranslucentBackground);
        resize(100, 40);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width() / 2, height()), Qt::red);
    }
};

TEST(ViewSnapshot, TheViewOverTheBackgroundColour) {
    test::qtApp();
    HalfPainted view;
    const QColor background(10, 200, 30);
    const QImage image = viewSnapshot(view, background, 2);
    EXPECT_EQ(image.size(), QSize(200, 80));
    EXPECT_EQ(image.pixelColor(20, 40), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(180, 40), background) << "what the view leaves shows the colour";

    QWidget blank;
    blank.setAttribute(Qt::WA_TranslucentBackground);
    blank.resize(30, 30);
    const QImage empty = viewSnapshot(blank, background, 1);
    EXPECT_EQ(empty.pixelColor(15, 15), background);
}

}  // namespace
}  // namespace pelkor
