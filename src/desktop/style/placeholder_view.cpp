// placeholder_view.cpp - Stands where a screen that is not built yet will be, and says so.
#include "desktop/style/placeholder_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "desktop/style/card_style.h"

namespace pelkor {

PlaceholderView::PlaceholderView(QWidget* parent)
    : QWidget(parent),
      card_(new CardStyle(this)),
      title_(new QLabel(card_)),
      body_(new QLabel(card_)),
      actions_(new QVBoxLayout) {
    QFont titleFont = title_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    title_->setWordWrap(true);
    body_->setWordWrap(true);
    body_->setTextFormat(Qt::PlainText);
    title_->setTextFormat(Qt::PlainText);

    auto* inCard = new QVBoxLayout(card_);
    inCard->setContentsMargins(0, 0, 0, 0);
    inCard->setSpacing(10);
    inCard->addWidget(title_);
    inCard->addWidget(body_);
    inCard->addLayout(actions_);
    // Without an alignment the layouts ask the card its height for the width it gets, so that
    // wrapped text is never cut.
    card_->setMaximumWidth(560);
    card_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(card_, 100);
    row->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(2);
    alignTexts();
}

void PlaceholderView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        alignTexts();
    }
}

// The texts start on the side the layout starts on, also when a text's own script runs the
// other way (the program's Latin name in an Arabic window).
void PlaceholderView::alignTexts() {
    const Qt::Alignment start =
        (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    title_->setAlignment(start | Qt::AlignVCenter);
    body_->setAlignment(start | Qt::AlignVCenter);
}

void PlaceholderView::setTexts(const QString& title, const QString& body) {
    title_->setText(title);
    body_->setText(body);
}

QString PlaceholderView::title() const {
    return title_->text();
}

QString PlaceholderView::body() const {
    return body_->text();
}

}  // namespace pelkor
