// lb_picker.cpp - A house pop-up menu drawn as a field: it shows the selected title and reports
// ids.
#include "desktop/house/lb_picker.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include "desktop/house/house_style.h"

namespace pelkor {

namespace {
// Draws a field with the selected title and a down arrow, and opens a menu of the items under it
// when clicked. Choosing an entry only calls onPick: selected_ and the shown title stay as they
// are until the owner calls setSelected. The menu is rebuilt for each new item list, while the
// title is looked up at paint time.
constexpr int kHeight = 24;
constexpr int kPadding = 6;
constexpr int kArrow = 7;
}  // namespace

LBPicker::LBPicker(PickerItems items, std::string selected, int width, QWidget* parent)
    : QAbstractButton(parent),
      items_(std::move(items)),
      selected_(std::move(selected)),
      width_(width),
      menu_(new QMenu(this)) {
    setFont(houseFont(13));
    // width_ must be set by now, since sizeHint reads it.
    setFixedSize(sizeHint());
    rebuildMenu();
    // popup returns at once, so the choice arrives later through the action's triggered signal.
    connect(this, &QAbstractButton::clicked, this,
            [this] { menu_->popup(mapToGlobal(QPoint(0, height()))); });
}

void LBPicker::setItems(PickerItems items) {
    // selected_ is kept even when the new list lacks its id.
    items_ = std::move(items);
    rebuildMenu();
    update();
}

void LBPicker::setSelected(std::string selected) {
    selected_ = std::move(selected);
    update();
}

QString LBPicker::shownTitle() const {
    return QString::fromStdString(pickerShownTitle(items_, selected_));
}

QSize LBPicker::sizeHint() const {
    return {width_, kHeight};
}

void LBPicker::rebuildMenu() {
    menu_->clear();
    for (const auto& [id, title] : items_) {
        QAction* action = menu_->addAction(QString::fromStdString(title));
        // The handler keeps its own copy of the id, so it does not depend on items_ staying
        // unchanged.
        connect(action, &QAction::triggered, this, [this, id = id] {
            if (onPick) {
                onPick(id);
            }
        });
    }
}

void LBPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    QPainterPath field;
    // The inset of 0.5 ends the fill on the centre line of the outline drawn over it.
    field.addRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.fillPath(field, systemBackground(palette()));
    strokeRounded(painter, area, 3, houseGrey(0.55));

    const Qt::LayoutDirection direction = layoutDirection();
    // Integer division makes the half arrow 3: at width 100 this is x 87, y 9, 7 wide and 5 high.
    // visualRect then mirrors it to x 6 in a right-to-left layout.
    const QRect arrow(width() - kPadding - kArrow, (height() - kArrow / 2) / 2 - 1, kArrow,
                      kArrow / 2 + 2);
    const QRect shownArrow = QStyle::visualRect(direction, rect(), arrow);
    QPolygonF triangle;
    // QRect's right and bottom are the last pixel inside, so 1 is added to reach the edge: 93
    // becomes 94.
    triangle << QPointF(shownArrow.left(), shownArrow.top())
             << QPointF(shownArrow.right() + 1, shownArrow.top())
             << QPointF(shownArrow.center().x() + 0.5, shownArrow.bottom() + 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::PlaceholderText));
    painter.drawPolygon(triangle);

    // At width 100 the text gets 100 - 12 - 7 - 4 = 77, ending 4 short of the arrow; below 23 it
    // gets 0.
    const QRect text(kPadding, 0, std::max(0, width() - 2 * kPadding - kArrow - 4), height());
    painter.setPen(houseTextColour(palette(), isEnabled()));
    painter.drawText(QStyle::visualRect(direction, rect(), text),
                     Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, shownTitle());
}

}  // namespace pelkor
