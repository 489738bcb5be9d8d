// panel_tabs.cpp - The dock's title bars and tab strips: one row of tabs in three sizes, or
// wrapped rows when none of them fits.
#include "desktop/dock/panel_tabs.h"

#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

#include "desktop/dock/mac_flow.h"
#include "desktop/house/house_style.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"

namespace pelkor {

namespace {

// Draws the dock's title bars and its tab strips, whose buttons size themselves from their
// measured text. The strip measures the long and short labels of its tabs, has a layout chosen for
// its width, then hands selection, margin and label form to the buttons and lays them out again.
// Resizing, a new selection and new titles all go through arrange, which does nothing when the
// layout stays the same unless arranged_ has been cleared. A click only reports the tab's id; the
// highlight moves when the owner calls setSelected.
constexpr double kTabFontSize = 14;
constexpr double kTabVerticalPadding = 5;
constexpr double kAccentBar = 2;

// Measuring in sizeHint and arrange and drawing in paintEvent share this font, so a label gets the
// width it was measured for. Sizes round to whole numbers: a scale of 1.25 gives 17.5, hence 18.
QFont tabFont(double fontScale, bool selected) {
    return houseFont(static_cast<int>(std::lround(kTabFontSize * fontScale)), selected);
}

}  // namespace

PanelTitle::PanelTitle(const QString& title, double fontScale, QWidget* parent)
    : QWidget(parent), label_(new QLabel(title, this)) {
    QFont bold = houseFont(static_cast<int>(std::lround(14 * fontScale)));
    bold.setBold(true);
    label_->setFont(bold);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(label_);
    row->addStretch(1);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
}

PanelTabButton::PanelTabButton(const DockTab& tab, double fontScale, QWidget* parent)
    : QAbstractButton(parent),
      id_(tab.id),
      title_(qs(tab.title)),
      shortTitle_(qs(tab.shortTitle)),
      fontScale_(fontScale) {
    setText(title_);
    setToolTip(title_);  // the full title, also under a short label
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PanelTabButton::setTitles(const DockTab& tab) {
    title_ = qs(tab.title);
    shortTitle_ = qs(tab.shortTitle);
    setToolTip(title_);
    setText(title_);
}

void PanelTabButton::setLook(bool selected, double margin, bool shortTitle) {
    selected_ = selected;
    margin_ = margin;
    setText(shortTitle ? shortTitle_ : title_);
    // The hint depends on the font, the margin and the label, and the Fixed policy makes the hint
    // the real size, so the parent layout must be told to ask again.
    updateGeometry();
    update();
}

QSize PanelTabButton::sizeHint() const {
    const QFontMetricsF metrics(tabFont(fontScale_, selected_));
    // Rounding up keeps a fraction of a pixel from cutting the label: a text of 40.2 with margins
    // of 10 gives 60.2, hence 61.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 2 * margin_)),
            static_cast<int>(std::ceil(metrics.height() + 2 * kTabVerticalPadding))};
}

void PanelTabButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (selected_) {
        // The background goes first, as it would cover the bar. Other tabs fill nothing and let
        // the strip's own colour show through.
        painter.fillRect(rect(), systemBackground(palette()));
        painter.fillRect(QRectF(0, 0, width(), kAccentBar), toQColor(Palette::accent));
    }
    painter.setFont(tabFont(fontScale_, selected_));
    painter.setPen(primaryColour(palette(), 1));
    painter.drawText(QRectF(rect()).adjusted(margin_, 0, -margin_, 0), Qt::AlignCenter, text());
}

MacPanelTabs::MacPanelTabs(std::vector<DockTab> tabs, std::string selected,
                           std::function<void(std::string)> select, double fontScale,
                           QWidget* parent)
    : QWidget(parent),
      tabs_(std::move(tabs)),
      selected_(std::move(selected)),
      select_(std::move(select)),
      fontScale_(fontScale) {
    for (const DockTab& tab : tabs_) {
        auto* button = new PanelTabButton(tab, fontScale_, this);
        QObject::connect(button, &QAbstractButton::clicked, this, [this, id = tab.id] {
            if (select_) {
                select_(id);
            }
        });
        buttons_.push_back(button);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    arrange(std::max(width(), 1));
}

void MacPanelTabs::setSelected(const std::string& id) {
    if (id == selected_) {
        return;
    }
    selected_ = id;
    // The newly selected tab changes font and look even when the layout stays the same, so the
    // early return in arrange must not apply.
    arranged_ = false;
    arrange(width());
}

void MacPanelTabs::setTitles(std::vector<DockTab> tabs) {
    tabs_ = std::move(tabs);
    // Titles are matched to buttons by position, and the buttons keep their ids, so the new list
    // must have the same tabs in the same order.
    for (std::size_t i = 0; i < tabs_.size() && i < buttons_.size(); ++i) {
        buttons_[i]->setTitles(tabs_[i]);
    }
    arranged_ = false;
    arrange(width());
}

void MacPanelTabs::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(width());
}

void MacPanelTabs::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::AlternateBase));
}

void MacPanelTabs::arrange(int width) {
    // The natural widths of the labels as each row layout would draw them.
    std::vector<double> titles;
    std::vector<double> shorts;
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        const QFontMetricsF metrics(tabFont(fontScale_, tabs_[i].id == selected_));
        titles.push_back(metrics.horizontalAdvance(qs(tabs_[i].title)));
        shorts.push_back(metrics.horizontalAdvance(qs(tabs_[i].shortTitle)));
    }
    const TabStripLayout next = chooseTabStripLayout(titles, shorts, width);
    // A resize that leads to the same layout stops here, without rebuilding anything.
    if (arranged_ && next == shown_) {
        return;
    }
    arranged_ = true;
    shown_ = next;
    double margin = kTabMarginFull;
    if (next == TabStripLayout::Tight || next == TabStripLayout::Short) {
        margin = kTabMarginTight;
    } else if (next == TabStripLayout::Wrapped) {
        margin = kTabMarginWrapped;
    }
    for (PanelTabButton* button : buttons_) {
        button->setLook(button->id() == selected_, margin, next == TabStripLayout::Short);
    }
    // A widget holds one layout at a time, so the old one must go before the next is made. The
    // buttons are children of the strip and survive it.
    delete layout();
    if (next == TabStripLayout::Wrapped) {
        auto* flow = new MacFlow(0, this);
        for (PanelTabButton* button : buttons_) {
            flow->addWidget(button);
        }
        // Wrapped rows may need more height than one row, so the height is not fixed here; the
        // single row below pins it again.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    } else {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (PanelTabButton* button : buttons_) {
            row->addWidget(button);
        }
        row->addStretch(1);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    notePanelTabLayout(tabs_, next);
    updateGeometry();
}

}  // namespace pelkor
