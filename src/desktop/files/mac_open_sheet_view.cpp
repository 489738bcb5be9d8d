// mac_open_sheet_view.cpp - The open-project sheet: a list of the library's projects to open.
#include "desktop/files/mac_open_sheet_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/store/app_store.h"
#include "desktop/style/principal_title.h"

namespace pelkor {

namespace {

// Each item carries its project's id under this role, and a click is answered by that id, so two
// projects with the same name stay distinct. Qt leaves the roles from UserRole up to the
// application.
constexpr int kIdRole = Qt::UserRole + 1;

QWidget* rowWidget(const MacOpenSheet::Row& row, QWidget* parent) {
    auto* widget = new QWidget(parent);
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(8, 4, 8, 4);
    auto* name = new QLabel(QString::fromStdString(row.name), widget);
    auto* count = new QLabel(QString::fromStdString(row.countText), widget);
    count->setForegroundRole(QPalette::PlaceholderText);  // the secondary style
    line->addWidget(name);
    line->addStretch(1);
    line->addWidget(count);
    if (row.active) {
        auto* mark = new QLabel(QStringLiteral("✓"), widget);
        mark->setObjectName(QStringLiteral("activeMark"));
        line->addWidget(mark);
    }
    return widget;
}

}  // namespace

// The model is the first member and so is made first; the title and the Cancel button read their
// texts from it. Keep the order of the members in the header.
MacOpenSheetView::MacOpenSheetView(AppStore& store, Executor& main,
                                   std::function<void(const std::string&)> open, QWidget* parent)
    : QDialog(parent),
      model_(std::make_unique<MacOpenSheet>(store, main, std::move(open), [this] { accept(); })),
      title_(principalTitleToolbarItem(QString::fromStdString(model_->title()), this)),
      list_(new QListWidget(this)),
      cancel_(new QPushButton(QString::fromStdString(model_->cancelText()), this)) {
    setWindowModality(Qt::WindowModal);
    setMinimumSize(500, 500);
    auto* bar = new QHBoxLayout;
    bar->addWidget(cancel_);
    bar->addWidget(title_, 1);
    // As wide as the Cancel button on the other side, so that the title sits in the middle of the
    // sheet.
    bar->addSpacing(cancel_->sizeHint().width());
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(list_, 1);
    // Cancel goes through the model instead of closing the dialog directly; the model has been
    // given accept() for that.
    connect(cancel_, &QPushButton::clicked, this, [this] { model_->cancel(); });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        model_->choose(item->data(kIdRole).toString().toStdString());
    });
    modelConnection_ = model_->changed().connect([this] { follow(); });
    refill();
}

// Clearing also drops the selection and the old row widgets. `shown_` then records what is on
// screen, and follow() compares against it, so the two must change together.
void MacOpenSheetView::refill() {
    list_->clear();
    for (const MacOpenSheet::Row& row : model_->rows()) {
        auto* item = new QListWidgetItem(list_);
        item->setData(kIdRole, QString::fromStdString(row.id));
        QWidget* widget = rowWidget(row, list_);
        // The item has no text of its own; without this hint the row would not get the height its
        // widget needs.
        item->setSizeHint(widget->sizeHint());
        list_->setItemWidget(item, widget);
    }
    shown_ = model_->rows();
}

void MacOpenSheetView::follow() {
    const std::vector<MacOpenSheet::Row>& rows = model_->rows();
    // The sizes are compared first, so std::equal never reads past the end of `shown_`. With a, b,
    // c shown, renaming b keeps the ids and renews row 1 alone; removing b or swapping two rows
    // leads to a refill.
    const bool sameProjects = rows.size() == shown_.size() &&
                              std::equal(rows.begin(), rows.end(), shown_.begin(),
                                         [](const MacOpenSheet::Row& a,
                                            const MacOpenSheet::Row& b) { return a.id == b.id; });
    if (sameProjects) {
        // Only the rows that differ get new widgets; the items, the selection and the scroll
        // position stay.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i] != shown_[i]) {
                QListWidgetItem* item = list_->item(static_cast<int>(i));
                QWidget* widget = rowWidget(rows[i], list_);
                item->setSizeHint(widget->sizeHint());
                // The list owns the row widgets and deletes the former one when a new one is set.
                list_->setItemWidget(item, widget);
            }
        }
        shown_ = rows;
        return;
    }
    // Projects came, went or moved: the list anew, with the same project selected and the
    // view scrolled as far as before.
    const QListWidgetItem* current = list_->currentItem();
    // The id is copied now because refill() deletes the item `current` points to.
    const QString currentId = current != nullptr ? current->data(kIdRole).toString() : QString();
    const int scrolled = list_->verticalScrollBar()->value();
    refill();
    // With nothing selected before, the loop does not run; if the project is gone, no row matches
    // and none is selected.
    for (int i = 0; i < list_->count() && !currentId.isEmpty(); ++i) {
        if (list_->item(i)->data(kIdRole).toString() == currentId) {
            list_->setCurrentRow(i);
            break;
        }
    }
    // The list lays itself out later by default, and until then the scroll bar has an outdated
    // range that would cut the value short. Scrolling comes last because selecting a row can
    // scroll too; in a shorter list the value stops at the new end.
    list_->doItemsLayout();
    list_->verticalScrollBar()->setValue(scrolled);
}

}  // namespace pelkor
