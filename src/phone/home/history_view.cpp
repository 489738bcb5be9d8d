// history_view.cpp - The ended jobs, newest first: project, outcome and link. Read-only.
#include "phone/home/history_view.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/style/principal_title.h"
#include "desktop/style/ui_text.h"
#include "phone/home/home_controls.h"
#include "phone/model/home/history_rows.h"

namespace pelkor {

namespace {

// Lists the store's ended jobs under a title bar of its own. The constructor builds the bar and
// the scroll area once; rebuild() then sets the texts and refills the list from the store's job
// history. It runs once at the end of construction and again after each store change that touches
// OtherState. Every row is a small widget with three labels, which line() makes with a font scaled
// from the label's default size.
QLabel* line(const std::string& text, double scale, QPalette::ColorRole role, bool bold,
             QWidget* parent) {
    auto* label = new QLabel(qs(text), parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    label->setForegroundRole(role);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

}  // namespace

HistoryView::HistoryView(AppStore& store, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent),
      store_(store),
      title_(principalTitleToolbarItem(QString(), this)),
      cancel_(new QPushButton(this)),
      list_(new QWidget(this)) {
    setObjectName(QStringLiteral("historyView"));
    cancel_->setObjectName(QStringLiteral("historyCancel"));
    // The callback is moved into the button's handler, so the constructor must not use `dismiss`
    // after this. An empty one makes Cancel do nothing.
    connect(cancel_, &QPushButton::clicked, this, [dismiss = std::move(dismiss)] {
        if (dismiss) {
            dismiss();
        }
    });
    auto* bar = new QGridLayout;
    bar->addWidget(cancel_, 0, 0, Qt::AlignLeading);
    bar->addWidget(title_, 0, 1);
    bar->setColumnStretch(1, 1);
    const int side = std::max(96, cancel_->sizeHint().width());
    bar->setColumnMinimumWidth(0, side);
    // Column 2 holds no widget; it mirrors the minimum width of the Cancel column so that the
    // title between them sits in the middle.
    bar->setColumnMinimumWidth(2, side);
    QScrollArea* scroll = scrollingList(list_, this);
    auto* column = new QVBoxLayout(this);
    column->addLayout(bar);
    column->addWidget(scroll, 1);
    storeConnection_ = store.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState)) {
            rebuild();
        }
    });
    // The signal reports only later changes, so the first fill is done here.
    rebuild();
}

int HistoryView::rowCount() const {
    return static_cast<int>(store_.state().jobHistory.size());
}

void HistoryView::rebuild() {
    title_->setTitle(phoneText(store_, "history"));
    cancel_->setText(phoneText(store_, "cancel"));
    // The cast relies on scrollingList() having given list_ a QVBoxLayout, so the constructor must
    // call that before rebuild().
    auto* layout = static_cast<QVBoxLayout*>(list_->layout());
    // Also takes out the stretch from the previous fill, which would otherwise stay above the new
    // rows.
    clearLayout(layout);
    const std::vector<HistoryRow> rows = historyRows(store_.state().jobHistory);
    if (rows.empty()) {
        layout->addWidget(line(macTextFor(store_, "暂无记录", "No history yet").toStdString(), 1,
                               QPalette::PlaceholderText, false, list_),
                          0, Qt::AlignCenter);
    }
    for (const HistoryRow& row : rows) {
        auto* entry = new QWidget(list_);
        entry->setObjectName(QStringLiteral("historyRow"));
        auto* column = new QVBoxLayout(entry);
        column->setSpacing(4);
        column->setContentsMargins(4, 6, 4, 6);
        column->addWidget(line(row.title, 1.1, QPalette::WindowText, true, entry));
        column->addWidget(line(row.outcome, 0.9, QPalette::PlaceholderText, false, entry));
        column->addWidget(line(row.link, 0.8, QPalette::PlaceholderText, false, entry));
        layout->addWidget(entry);
    }
    // Takes the spare height, so a short list stays at the top instead of spreading out.
    layout->addStretch(1);
}

}  // namespace pelkor
