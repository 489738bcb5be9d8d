// lb_group.cpp - A titled house group box: a faint shaded, outlined box around its content.
#include "desktop/house/lb_group.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "desktop/house/house_style.h"

namespace pelkor {

namespace {

// Puts a title label over a box that paints its own fill and outline, and hands the owner the
// box's layout to fill. Both tints are the text colour at low opacity, so they darken a light
// palette and lighten a dark one.
class GroupBox : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), primaryColour(palette(), 0.035));
        strokeRounded(painter, QRectF(rect()), 3, primaryColour(palette(), 0.14));
    }
};

}  // namespace

LBGroup::LBGroup(const QString& title, QWidget* parent)
    : QWidget(parent), title_(new QLabel(this)), box_(new GroupBox(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    title_->setFont(houseFont(13));
    layout->addWidget(title_);
    layout->addWidget(box_);
    // Constructing the layout on box_ makes widgets added to it children of the box.
    content_ = new QVBoxLayout(box_);
    content_->setContentsMargins(10, 10, 10, 10);
    content_->setSpacing(7);
    content_->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    setTitle(title);
}

void LBGroup::setTitle(const QString& title) {
    title_->setText(title);
    // A layout gives a hidden label neither room nor spacing, so the box moves up to the top.
    title_->setVisible(!title.isEmpty());
}

}  // namespace pelkor
