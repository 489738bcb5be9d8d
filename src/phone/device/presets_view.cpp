// presets_view.cpp - The material preset picker.
#include "phone/device/presets_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/style/principal_title.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "phone/device/sheet_title_bar.h"
#include "platform/checked_cast.h"

namespace pelkor {

namespace {

// A slider in whole steps of `slider.step`.
QSlider* stepSlider(const PresetSlider& slider, QWidget* parent) {
    // QSlider positions are whole numbers, so the range is counted in steps instead of units: with
    // a step of 5, limits of 5 and 100 become positions 1 to 20.
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(clampedRound<int>(slider.min / slider.step),
                clampedRound<int>(slider.max / slider.step));
    // Qt's default page step is 10 positions; with 1, a click in the groove or Page Up moves by a
    // single step, as the arrow keys do.
    s->setPageStep(1);
    return s;
}

// The way back from a position to a value: position 9 at a step of 5 reads as 45.
double sliderValue(const QSlider* s, const PresetSlider& slider) {
    return s->value() * slider.step;
}

// Goes to the nearest step: 47 at a step of 5 is 9.4, so the slider stands at 9 and would read
// back as 45. QSlider itself keeps the result within its range.
void setSliderValue(QSlider* s, const PresetSlider& slider, std::int64_t value) {
    s->setValue(clampedRound<int>(static_cast<double>(value) / slider.step));
}

// The check mark of the active row: a filled accent circle with a white tick.
QIcon checkIcon() {
    // Drawn larger than the 20 by 20 shown in a row, so the mark is scaled down and not up. The
    // circle stays one pixel inside the edge to leave room for its smoothed rim.
    QPixmap pixmap(36, 36);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(Palette::accent));
    painter.drawEllipse(QRectF(1, 1, 34, 34));
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(10, 18.5), QPointF(15.5, 24), QPointF(26, 12.5)}));
    // Painting has to be finished before the icon takes the pixmap.
    painter.end();
    return QIcon(pixmap);
}

// The size is a factor of the label's own font, so the rows keep their proportions when the
// application font changes. The colour is a palette role and not a fixed colour, so it follows the
// palette.
QLabel* rowText(const std::string& text, double scale, bool bold, QPalette::ColorRole role,
                QWidget* parent) {
    auto* l = new QLabel(qs(text), parent);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * scale);
    f.setBold(bold);
    l->setFont(f);
    l->setForegroundRole(role);
    return l;
}

// Name, summary and note on the left, the check mark of the active preset on the right.
QWidget* presetRow(const MaterialPreset& preset, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 6, 8, 6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(rowText(preset.name, 1.05, true, QPalette::WindowText, row));
    texts->addWidget(rowText(presetSummary(preset), 0.9, false, QPalette::PlaceholderText, row));
    texts->addWidget(rowText(preset.note, 0.8, false, QPalette::PlaceholderText, row));
    line->addLayout(texts);
    // Takes up the spare width and so pushes the check mark to the trailing edge.
    line->addStretch(1);
    auto* check = new QLabel(row);
    // sync() finds the mark again by this name, so the two must stay the same. Each row gets a
    // mark; sync() decides which are visible.
    check->setObjectName(QStringLiteral("presetCheck"));
    check->setPixmap(checkIcon().pixmap(20, 20));
    line->addWidget(check);
    return row;
}

// Comes without text, which sync() fills in.
QLabel* sectionHeader(QWidget* parent) {
    auto* l = new QLabel(parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setForegroundRole(QPalette::PlaceholderText);
    return l;
}

}  // namespace

PresetsView::PresetsView(AppStore& store, std::function<void()> close, QWidget* parent)
    : QWidget(parent), store_(store), close_(std::move(close)) {
    // The order matters: syncSliders() writes to the sliders and labels that build() makes, and
    // shows the numbers that load() takes from the store.
    build();
    picker_.load(store_.state());
    syncSliders();
    // Calls sync() and not syncSliders(): a change elsewhere renews the texts and check marks but
    // leaves the sliders and the picker's numbers where the user has put them.
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState)) {
            sync();
        }
    });
    sync();
}

PresetsView::~PresetsView() {
    // Cut off while the child widgets still exist, because sync() writes to them.
    storeConnection_.reset();
}

// Makes the widgets and their handlers but sets no visible text apart from the preset rows; sync()
// does the rest, so it must run before the sheet is shown.
void PresetsView::build() {
    auto* column = new QVBoxLayout(this);
    const SheetTitleBar bar = sheetTitleBar(this, QStringLiteral("presets"));
    cancel_ = bar.cancel;
    title_ = bar.title;
    connect(cancel_, &QPushButton::clicked, this, [this] { close_(); });
    column->addLayout(bar.layout);

    materialHeader_ = sectionHeader(this);
    column->addWidget(materialHeader_);
    list_ = new QListWidget(this);
    list_->setLayoutDirection(layoutDirection());
    // The active preset is shown by its check mark, which follows the store; a list selection
    // beside it could disagree. Clicks still arrive through itemClicked.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    for (const MaterialPreset& preset : materialPresets()) {
        auto* item = new QListWidgetItem(list_);
        // The id ties the row to its preset: both the click handler and sync() look the preset up
        // by it.
        item->setData(Qt::UserRole, qs(preset.id));
        QWidget* row = presetRow(preset, list_);
        // An item does not take its height from the widget placed on it, so without this hint the
        // rows would be cut to the height of an empty item.
        item->setSizeHint(row->sizeHint());
        list_->setItemWidget(item, row);
    }
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const std::string id = item->data(Qt::UserRole).toString().toStdString();
        // The function holds id by reference, so it must run before this handler returns.
        // syncSliders() follows because the sliders and labels have to show what the picker holds
        // after the pick.
        store_.edit([this, &id](AppState& state) { picker_.select(state, materialPresetFor(id)); });
        store_.persist(false);
        syncSliders();
    });
    column->addWidget(list_, 1);

    customHeader_ = sectionHeader(this);
    column->addWidget(customHeader_);
    // Fills in the two members passed by reference. The range is set before the signal is
    // connected, so the handler, which reads all three sliders, does not run while later ones are
    // still missing.
    auto slider = [this, column](QLabel*& text, QSlider*& s, const PresetSlider& range) {
        text = new QLabel(this);
        s = stepSlider(range, this);
        column->addWidget(text);
        column->addWidget(s);
        connect(s, &QSlider::valueChanged, this, [this] {
            // Positions set by syncSliders() must not be read back: moving the power slider first
            // would put the old speed and passes positions over the picker's new numbers.
            if (syncing_) {
                return;
            }
            picker_.setPower(sliderValue(power_, kPowerSlider));
            picker_.setSpeed(sliderValue(speed_, kSpeedSlider));
            picker_.setPasses(sliderValue(passes_, kPassesSlider));
            sync();
        });
    };
    slider(powerLabel_, power_, kPowerSlider);
    slider(speedLabel_, speed_, kSpeedSlider);
    slider(passesLabel_, passes_, kPassesSlider);
    apply_ = new QPushButton(this);
    apply_->setObjectName(QStringLiteral("presetsApply"));
    apply_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; "
                                         "padding: 4px 16px; border-radius: 6px; }")
                              .arg(toQColor(Palette::accent).name()));
    connect(apply_, &QPushButton::clicked, this, [this] {
        // Closing comes last, after the numbers have gone from the picker to the store and have
        // been persisted. Until this point slider moves change only the picker, which is why
        // Cancel has nothing to undo.
        store_.edit([this](AppState& state) { picker_.apply(state); });
        store_.persist(false);
        close_();
    });
    column->addWidget(apply_, 0, Qt::AlignLeading);
}

// Moves the sliders to the picker's numbers with their handler muted by syncing_. The muted
// handler skips its own sync(), so one call at the end brings the labels up to date.
void PresetsView::syncSliders() {
    syncing_ = true;
    setSliderValue(power_, kPowerSlider, picker_.power());
    setSliderValue(speed_, kSpeedSlider, picker_.speed());
    setSliderValue(passes_, kPassesSlider, picker_.passes());
    syncing_ = false;
    sync();
}

// Renews texts and check marks and never moves a slider, so the slider handler can call it without
// setting itself off again.
void PresetsView::sync() {
    const AppState& state = store_.state();
    title_->setTitle(phoneText(store_, "presets"));
    cancel_->setText(phoneText(store_, "cancel"));
    materialHeader_->setText(phoneText(store_, "material"));
    customHeader_->setText(phoneText(store_, "custom"));
    apply_->setText(phoneText(store_, "apply"));
    // The labels show the picker's numbers and not the slider positions, which may be rounded to a
    // step.
    powerLabel_->setText(qs(powerLabel(state, picker_.power())));
    speedLabel_->setText(qs(speedLabel(state, picker_.speed())));
    passesLabel_->setText(qs(passesLabel(state, picker_.passes())));
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* item = list_->item(i);
        const MaterialPreset& preset =
            materialPresetFor(item->data(Qt::UserRole).toString().toStdString());
        // Compared with the store and not with the picker, so dragging a slider does not move the
        // check mark before Apply.
        const bool checked = presetChecked(state, preset);
        item->setData(Qt::AccessibleDescriptionRole, checked);
        if (auto* mark =
                list_->itemWidget(item)->findChild<QLabel*>(QStringLiteral("presetCheck"))) {
            // Kept in the layout while hidden, so that the rows do not shift.
            QSizePolicy policy = mark->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            mark->setSizePolicy(policy);
            mark->setVisible(checked);
        }
    }
}

}  // namespace pelkor
