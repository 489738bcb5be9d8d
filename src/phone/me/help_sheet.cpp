// help_sheet.cpp - The product guide and the privacy notice.
#include "phone/me/help_sheet.h"

#include <QGridLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "desktop/style/principal_title.h"

namespace pelkor {

// Lays out a dialog with a title between two buttons and a read-only text below. Both buttons
// share one handler that dismisses the dialog and then runs the caller's action.
HelpSheet::HelpSheet(const QString& title, const QString& text, const QString& leading,
                     std::function<void()> onLeading, const QString& trailing,
                     std::function<void()> onTrailing, QWidget* parent)
    : QDialog(parent),
      title_(principalTitleToolbarItem(title, this)),
      text_(new QTextBrowser(this)),
      leading_(new QPushButton(leading, this)),
      trailing_(new QPushButton(trailing, this)) {
    setWindowTitle(title);
    auto* bar = new QGridLayout;
    bar->addWidget(leading_, 0, 0, Qt::AlignLeading);
    bar->addWidget(title_, 0, 1);
    bar->addWidget(trailing_, 0, 2, Qt::AlignTrailing);
    bar->setColumnStretch(1, 1);
    // Both outer columns get the wider button's width, which keeps the title centred: with 60 and
    // 110, each is at least 110.
    const int side = std::max(leading_->sizeHint().width(), trailing_->sizeHint().width());
    bar->setColumnMinimumWidth(0, side);
    bar->setColumnMinimumWidth(2, side);
    // Plain text mode shows any markup characters as they are.
    text_->setPlainText(text);
    text_->setFrameShape(QFrame::NoFrame);
    auto* column = new QVBoxLayout(this);
    column->addLayout(bar);
    column->addWidget(text_, 1);
    auto wire = [this](QPushButton* button, std::function<void()> action) {
        connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
            reject();
            // An empty action means the button only closes; calling an empty std::function would
            // throw.
            if (action) {
                action();
            }
        });
    };
    wire(leading_, std::move(onLeading));
    wire(trailing_, std::move(onTrailing));
    resize(420, 560);
}

QString HelpSheet::title() const {
    return title_->title();
}

}  // namespace pelkor
