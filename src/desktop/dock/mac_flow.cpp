// mac_flow.cpp - A layout that sets its widgets left to right at their natural sizes and wraps
// to a new row when the next one would pass the right edge.
#include "desktop/dock/mac_flow.h"

#include <QStyle>
#include <QWidget>
#include <cmath>

#include "desktop/model/dialogs/flow_placement.h"

namespace pelkor {

namespace {

// Wraps items into rows by turning their size hints into plain sizes and leaving the arithmetic to
// flowSizeThatFits and flowPlacement. Qt asks sizeHint and heightForWidth how much room is wanted,
// then calls setGeometry with the real rectangle; all of them start from these sizes and the same
// spacing. An empty item, such as a hidden widget, still gets an entry of 0 by 0, so sizes and
// items share their indices.
std::vector<ViewSize> naturalSizes(const QList<QLayoutItem*>& items) {
    std::vector<ViewSize> sizes;
    sizes.reserve(static_cast<std::size_t>(items.size()));
    for (const QLayoutItem* item : items) {
        const QSize hint = item->isEmpty() ? QSize(0, 0) : item->sizeHint();
        sizes.push_back({static_cast<double>(hint.width()), static_cast<double>(hint.height())});
    }
    return sizes;
}

// Rounds up so that a fraction never costs the content a pixel: 40.2 becomes 41.
int ceilOf(double value) {
    return static_cast<int>(std::ceil(value));
}

}  // namespace

MacFlow::MacFlow(double spacing, QWidget* parent) : QLayout(parent), flowSpacing_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

MacFlow::~MacFlow() {
    // takeAt gives null once the list is empty, which ends the loop. Deleting an item leaves its
    // widget alone; that belongs to its parent widget.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void MacFlow::addItem(QLayoutItem* item) {
    items_.append(item);
}

QLayoutItem* MacFlow::itemAt(int index) const {
    // Qt walks a layout by raising the index until it gets null, so an index past the end must be
    // answered, not asserted.
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* MacFlow::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QSize MacFlow::sizeHint() const {
    const ViewSize fits = flowSizeThatFits(naturalSizes(items_), flowSpacing_, std::nullopt);
    return {ceilOf(fits.width), ceilOf(fits.height)};
}

QSize MacFlow::minimumSize() const {
    // The widest single child, one per row at worst.
    int widest = 0;
    for (const QLayoutItem* item : items_) {
        widest = std::max(widest, item->sizeHint().width());
    }
    // The height depends on the width, so it is left to heightForWidth.
    return {widest, 0};
}

int MacFlow::heightForWidth(int width) const {
    return ceilOf(flowSizeThatFits(naturalSizes(items_), flowSpacing_, width).height);
}

void MacFlow::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const std::vector<ViewSize> sizes = naturalSizes(items_);
    const std::vector<Point> corners = flowPlacement(
        sizes, flowSpacing_,
        Rect{0, 0, static_cast<double>(rect.width()), static_cast<double>(rect.height())});
    const Qt::LayoutDirection direction =
        parentWidget() != nullptr ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        const QRect local(static_cast<int>(std::lround(corners[at].x)),
                          static_cast<int>(std::lround(corners[at].y)),
                          static_cast<int>(std::lround(sizes[at].width)),
                          static_cast<int>(std::lround(sizes[at].height)));
        // Placed from the leading edge: mirrored in a right-to-left window.
        const QRect inRect = local.translated(rect.topLeft());
        // In a right-to-left window with a rectangle 200 wide at x 0, an item 50 wide placed at 10
        // lands at 140.
        items_.at(i)->setGeometry(QStyle::visualRect(direction, rect, inRect));
    }
}

}  // namespace pelkor
