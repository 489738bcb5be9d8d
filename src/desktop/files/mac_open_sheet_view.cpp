// mac_open_sheet_view.cpp - The open-project sheet: a list of the library's projects to open.
#include "desktop/files/mac_open_sheet_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/style/principal_title.h"

namespace pelkor {

namespace {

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

MacOpenSheetView::MacOpenSheetView(AppStore& store, Executor& main,
                                   std::function<void(const std::string&)> open, QWidget* parent)
    : QDialog(parent),
      store_(store),
      model_(std::make_unique<MacOpenSheet>(store, main, std::move(open), [this] { accept(); })),
      title_(principalTitleToolbarItem(QString::fromStdString(model_->title()), this)),
      list_(new QListWidget(this)),
      cancel_(new QPushButton(QString::fromStdString(model_->cancelText()), this)) {
    setWindowModality(Qt::WindowModal);
    setMinimumSize(500, 500);
    auto* bar = new QHBoxLayout;
    bar->addWidget(cancel_);
    bar->addWidget(title_, 1);
    bar->addSpacing(cancel_->sizeHint().width());
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(list_, 1);
    connect(cancel_, &QPushButton::clicked, this, [this] { model_->cancel(); });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        model_->choose(item->data(kIdRole).toString().toStdString());
    });
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::Projects | StoreChange::State)) {
            refill();
        }
    });
    refill();
}

void MacOpenSheetView::refill() {
    list_->clear();
    for (const MacOpenSheet::Row& row : model_->rows()) {
        auto* item = new QListWidgetItem(list_);
        item->setData(kIdRole, QString::fromStdString(row.id));
        QWidget* widget = rowWidget(row, list_);
        item->setSizeHint(widget->sizeHint());
        list_->setItemWidget(item, widget);
    }
}

}  // namespace pelkor
