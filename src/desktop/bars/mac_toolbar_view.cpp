// mac_toolbar_view.cpp - The row of toolbar buttons across the top of the workspace window.
#include "desktop/bars/mac_toolbar_view.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>

#include "app/store/app_store.h"
#include "desktop/bars/drawn_icons.h"
#include "desktop/bars/styled_icon.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/style/scroll_hints.h"
#include "desktop/style/theme_palette.h"

namespace pelkor {

namespace {

// Builds a horizontally scrolling row of square icon buttons from a model's item list and keeps
// them in step with it. The constructor makes one button per item and wires each click to the
// model's press(). Clipboard, workspace and store signals lead to sync(), which fetches the items
// again and hands them out by position. The buttons hold a copy of their item and paint from it,
// so setItem() is the one way their look changes. Sizes here are at scale 1.
constexpr double kButtonSide = 51;
constexpr double kIconSide = 28.5;

// The margins leave 3 units on either side of the line, in addition to the row's own spacing.
QFrame* verticalSeparator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(38);
    line->setContentsMargins(3, 0, 3, 0);
    return line;
}

}  // namespace

// The square is rounded to whole pixels: a scale of 1.25 gives 63.75, so 64. Without focus, a
// click on the button leaves the keyboard where it was.
ToolbarButton::ToolbarButton(double iconScale, QWidget* parent)
    : QAbstractButton(parent), scale_(iconScale) {
    setFocusPolicy(Qt::NoFocus);
    const int side = static_cast<int>(std::lround(kButtonSide * scale_));
    setFixedSize(side, side);
}

// Compares only what shows: icon, title, tip id and enabled state. The item is stored even when
// these match, because a click passes item() to the model and must carry the latest one. A new
// visible field has to join the comparison, or its changes will not repaint.
void ToolbarButton::setItem(const ToolbarItem& item) {
    const bool same = item.icon == item_.icon && item.title == item_.title &&
                      item.tipId == item_.tipId && item.enabled == item_.enabled;
    item_ = item;
    if (same) {
        return;  // the new action only: nothing drawn changes
    }
    setToolTip(QString::fromStdString(item.title));
    setAccessibleName(QString::fromStdString(item.title));
    update();
}

QSize ToolbarButton::sizeHint() const {
    const int side = static_cast<int>(std::lround(kButtonSide * scale_));
    return {side, side};
}

// Centres the icon's box in the button; at scale 1 that leaves (51 - 28.5) / 2 = 11.25 on each
// side. Three icon ids have their own painters and a fixed colour, replaced by the faint ink when
// disabled; other ids go to the styled icon painter, which is told the enabled state and the
// theme.
void ToolbarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = isDarkPalette(palette());
    const double side = kIconSide * scale_;
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    const QColor dim = toQColor(Palette::inkFaint(dark));
    if (item_.icon == "pk.floppy") {
        const double a = side * 0.95;
        const QRectF square(box.center().x() - a / 2, box.center().y() - a / 2, a, a);
        paintFloppyIcon(painter, square,
                        item_.enabled ? QColor::fromRgbF(0.16f, 0.47f, 0.86f) : dim);
    } else if (item_.icon == "pk.import") {
        paintImportIcon(painter, box, item_.enabled ? QColor::fromRgbF(0.18f, 0.62f, 0.29f) : dim,
                        false);
    } else if (item_.icon == "pk.alignboth") {
        paintAlignBothIcon(painter, box,
                           item_.enabled ? QColor::fromRgbF(0.16f, 0.47f, 0.86f) : dim);
    } else {
        paintStyledIcon(painter, box, item_.icon, item_.enabled, dark);
    }
}

// Keeps a reference to the model, which must outlive the view. The number of buttons and the
// places of the separators are settled here; later updates change only what the existing buttons
// show.
MacToolbarView::MacToolbarView(AppStore& store, MacWS& ws, const MacToolbar& model,
                               double iconScale, QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the row fill the viewport when there is room, so the stretch at its end keeps the
    // buttons to the left.
    scroll->setWidgetResizable(true);
    auto* row = new QWidget(scroll);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(1);
    for (const ToolbarItem& item : model_.items()) {
        auto* button = new ToolbarButton(iconScale, row);
        button->setItem(item);
        // Reads the button's item at the time of the click, not the one it was built with, so an
        // item replaced by sync() is the one pressed.
        connect(button, &QAbstractButton::clicked, this,
                [this, button] { model_.press(button->item()); });
        rowLayout->addWidget(button);
        buttons_.push_back(button);
        if (item.groupEnd) {
            rowLayout->addWidget(verticalSeparator(row));
        }
    }
    rowLayout->addStretch(1);
    scroll->setWidget(row);
    new ScrollHints(*scroll, Qt::Horizontal);  // owned by the scroll area
    const int side = static_cast<int>(std::lround(kButtonSide * iconScale));
    // One button high; with the layout's margins of 3 above and below, the view needs 57 at scale
    // 1.
    scroll->setFixedHeight(side);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 3, 8, 3);
    layout->addWidget(scroll);
    setBackgroundRole(QPalette::AlternateBase);
    setAutoFillBackground(true);
    // Shapes copied in another window enable Paste.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { sync(); });
    // What the buttons' rules read: the selection, the history, the clipboard, the project.
    wsConnection_ = ws.changed().connect([this](WsChange change) {
        if (touches(change, WsChange::Selection | WsChange::History | WsChange::Clipboard |
                                WsChange::Project)) {
            sync();
        }
    });
    storeConnection_ = store.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState | StoreChange::Projects)) {
            sync();
        }
    });
}

// Returns the first match in row order, or null. An empty icon matches on the tip id alone; pass
// the icon to tell apart buttons that share a tip.
ToolbarButton* MacToolbarView::button(std::string_view tipId, std::string_view icon) const {
    for (ToolbarButton* b : buttons_) {
        if (b->item().tipId == tipId && (icon.empty() || b->item().icon == icon)) {
            return b;
        }
    }
    return nullptr;
}

// Pairs items and buttons by index, so the model must keep its order. If the counts differ, the
// surplus on either side is left alone.
void MacToolbarView::sync() {
    const std::vector<ToolbarItem> items = model_.items();
    for (std::size_t i = 0; i < items.size() && i < buttons_.size(); ++i) {
        buttons_[i]->setItem(items[i]);
    }
}

}  // namespace pelkor
