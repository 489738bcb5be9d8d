// mac_edit_bar.cpp - The property bar: the full row, the compact row with its text popover, or
// the compact row scrolling, whichever fits first.
#include "desktop/bars/mac_edit_bar.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "app/store/app_store.h"
#include "desktop/bars/edit_bar_row.h"
#include "desktop/model/bars/arrange_controls.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/workspace/mac_ws.h"

namespace pelkor {

namespace {

// What showEvent() stores in arrangeActionCount() while a bar that is not a probe is visible;
// hideEvent() puts 0 back.
constexpr int kArrangeActions = 5;

}  // namespace

// Builds three rows over one shared model and text: full, compact, and a second compact one inside
// the scroll area. The three signals connected here lead to refresh(), which updates every row,
// shown or not, and then lets chooseLayout() pick one by width.
MacEditBar::MacEditBar(MacEditBarParts parts, bool probe, QWidget* parent)
    : QWidget(parent),
      parts_(parts),
      probe_(probe),
      model_(parts.ws, parts.store.executor()),
      text_(parts.ws, parts.menu) {
    setObjectName(QStringLiteral("propertyBar"));
    setAutoFillBackground(false);
    const EditBarParts rowParts{parts_.store, model_, text_, parts_.arrange, parts_.jog};
    rows_[0] = new EditBarRow(rowParts, true, this);
    rows_[1] = new EditBarRow(rowParts, false, this);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    // Created without a parent because setWidget() takes ownership of it.
    rows_[2] = new EditBarRow(rowParts, false);
    scroll_->setWidget(rows_[2]);
    // The row keeps its own width, so it can be wider than the viewport and scroll; its size must
    // then be set with adjustSize(), here and in refresh().
    scroll_->setWidgetResizable(false);
    rows_[2]->adjustSize();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is that of the tallest row, so switching layouts does not make the bar jump.
    setFixedHeight(sizeHint().height());

    // Not for the pointer's moves: the bar shows none of that.
    constexpr WsChange shown = WsChange::Tool | WsChange::Selection | WsChange::TextTool |
                               WsChange::TextEdit | WsChange::Options | WsChange::Project;
    wsConnection_ = parts_.ws.changed().connect([this](WsChange change) {
        if (touches(change, shown)) {
            refresh();
        }
    });
    storeConnection_ = parts_.store.changed().connect([this](StoreChange change) {
        // It shows whether a machine is connected, which a status report does not change.
        if (touches(change, StoreChange::OtherState | StoreChange::Projects)) {
            refresh();
        }
    });
    arrangeConnection_ = parts_.arrange.changed().connect([this] { refresh(); });
    chooseLayout();
}

MacEditBar::~MacEditBar() {
    // Disconnected first, so that no change signal reaches refresh() while members and rows are
    // being destroyed.
    wsConnection_.reset();
    storeConnection_.reset();
    arrangeConnection_.reset();
}

QSize MacEditBar::sizeHint() const {
    int height = 0;
    for (const EditBarRow* r : rows_) {
        height = std::max(height, r->sizeHint().height());
    }
    return {rows_[0]->sizeHint().width(), height};
}

QSize MacEditBar::minimumSizeHint() const {
    // A minimum width of 0 lets the window become narrower than the compact row, which is when the
    // scrolling layout is used.
    return {0, sizeHint().height()};
}

void MacEditBar::refresh() {
    for (EditBarRow* r : rows_) {
        r->refresh();
    }
    rows_[2]->adjustSize();
    // The texts and so the widths follow the language.
    chooseLayout();
}

// Picks the first row whose size hint fits, equality included. With hints of 1200 and 700, a width
// of 1200 gives layout 0, 1199 gives 1 and 699 gives 2.
void MacEditBar::chooseLayout() {
    const int available = width();
    int chosen = 2;
    if (rows_[0]->sizeHint().width() <= available) {
        chosen = 0;
    } else if (rows_[1]->sizeHint().width() <= available) {
        chosen = 1;
    }
    const QRect area(0, 0, available, height());
    rows_[0]->setVisible(chosen == 0);
    rows_[1]->setVisible(chosen == 1);
    scroll_->setVisible(chosen == 2);
    if (chosen == 2) {
        scroll_->setGeometry(area);
        // Runs again on each resize and refresh while the inline preview is on, so the panel is
        // scrolled back into view each time.
        if (parts_.arrange.previewInline()) {
            // The options were asked for: bring them into the part of the row that shows.
            scroll_->ensureWidgetVisible(rows_[2]->inlineArrangePanel(), 0, 0);
        }
    } else {
        rows_[static_cast<std::size_t>(chosen)]->setGeometry(area);
    }
    shown_ = chosen;
    recordShownLayout(probe_, chosen);
    // In layout 2 this is the compact row's full width, which is larger than the available one.
    const double content = rows_[static_cast<std::size_t>(chosen)]->sizeHint().width();
    recordBarWidth(probe_, chosen == 0, content, available);
}

void MacEditBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    chooseLayout();
}

void MacEditBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A probe leaves the count alone, since it would otherwise overwrite what the window's bar has
    // stored.
    if (!probe_) {
        arrangeActionCount() = kArrangeActions;
    }
    chooseLayout();
}

void MacEditBar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!probe_) {
        arrangeActionCount() = 0;
    }
}

void MacEditBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window).darker(104));
}

}  // namespace pelkor
