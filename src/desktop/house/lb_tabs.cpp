// lb_tabs.cpp - The house tab strip: one drawn tab per page at the leading edge.
#include "desktop/house/lb_tabs.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QStyle>

#include "desktop/bars/styled_icon.h"
#include "desktop/house/house_style.h"

namespace pelkor {

namespace {

// Draws a strip of tab buttons and reports clicks by tab id. A click does not move the highlight:
// it goes to onSelect, and the highlight changes when setSelected is called. The constructor fills
// buttons_ in the order of tabs_ and neither changes afterwards, so one index names the same tab
// in both vectors.
constexpr int kHeight = 34;
constexpr int kPadding = 12;
constexpr int kIconSize = 17;
constexpr int kSpacing = 6;

class TabButton : public QAbstractButton {
  public:
    TabButton(const LBTab& tab, QWidget* parent) : QAbstractButton(parent) {
        setText(tab.title);
        setFont(houseFont(14));
        setCursor(Qt::PointingHandCursor);
        // The program's own symbols first, then the desktop theme's icon of that name.
        if (hasIconSymbol(tab.icon)) {
            // At most one of symbol_ and icon_ is filled, and paintEvent looks at symbol_ first.
            symbol_ = tab.icon;
        } else if (!tab.icon.empty()) {
            // A name the theme lacks gives a null icon; hasIcon is then false and the tab is laid
            // out as text alone.
            icon_ = QIcon::fromTheme(QString::fromStdString(tab.icon));
        }
    }

    void setSelected(bool selected) {
        if (selected_ != selected) {
            selected_ = selected;
            update();
        }
    }

    QSize sizeHint() const override {
        const int textWidth = fontMetrics().horizontalAdvance(text());
        // A title 50 wide takes 2 * 12 + 50 = 74, and an icon adds 17 + 6 for 97 in all.
        // paintEvent uses the same constants, so the two must change together.
        return {2 * kPadding + textWidth + (hasIcon() ? kIconSize + kSpacing : 0), kHeight};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRectF area(rect());
        painter.fillRect(area,
                         selected_ ? systemBackground(palette()) : primaryColour(palette(), 0.06));
        strokeRounded(painter, area, 3, primaryColour(palette(), 0.16));
        // Positions are worked out left to right and mirrored by visualRect at the moment of
        // drawing; mirroring content earlier would break the shift past the icon below.
        QRect content = rect().adjusted(kPadding, 0, -kPadding, 0);
        if (hasIcon()) {
            const QRect iconRect(content.left(), (height() - kIconSize) / 2, kIconSize, kIconSize);
            const QRect placed = QStyle::visualRect(layoutDirection(), rect(), iconRect);
            if (!symbol_.empty()) {
                const bool dark = palette().color(QPalette::Window).lightness() < 128;
                paintStyledIcon(painter, QRectF(placed), symbol_, isEnabled(), dark);
            } else {
                icon_.paint(&painter, placed);
            }
            content.setLeft(content.left() + kIconSize + kSpacing);
        }
        painter.setPen(primaryColour(palette(), 1));
        painter.drawText(QStyle::visualRect(layoutDirection(), rect(), content),
                         Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, text());
    }

  private:
    bool hasIcon() const { return !symbol_.empty() || !icon_.isNull(); }

    bool selected_ = false;
    std::string symbol_;
    QIcon icon_;
};

}  // namespace

LBTabs::LBTabs(std::vector<LBTab> tabs, QWidget* parent) : QWidget(parent), tabs_(std::move(tabs)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const LBTab& tab : tabs_) {
        auto* button = new TabButton(tab, this);
        // The id is copied into the handler, which therefore does not depend on the loop variable.
        connect(button, &QAbstractButton::clicked, this, [this, id = tab.id] {
            if (onSelect) {
                onSelect(id);
            }
        });
        buttons_.push_back(button);
        row->addWidget(button);
    }
    row->addStretch(1);
}

void LBTabs::setSelected(std::string id) {
    selected_ = std::move(id);
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        // The cast holds because the constructor puts nothing but TabButtons into buttons_. An id
        // that matches no tab clears the highlight everywhere.
        static_cast<TabButton*>(buttons_[i])->setSelected(tabs_[i].id == selected_);
    }
}

QAbstractButton* LBTabs::tabButton(const std::string& id) const {
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        if (tabs_[i].id == id) {
            return buttons_[i];
        }
    }
    // An unknown id gives null, so callers must check.
    return nullptr;
}

}  // namespace pelkor
