// precision_settings_view.cpp - The engraving precision page.
#include "phone/me/precision_settings_view.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/bars/bar_widgets.h"
#include "desktop/style/card_style.h"
#include "desktop/style/principal_title.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "gcode/emit/precision_live.h"
#include "gcode/emit/precision_settings.h"
#include "model/text/number_text.h"
#include "phone/me/segmented_choice.h"
#include "phone/phone_symbol.h"
#include "phone/phone_widgets.h"

namespace pelkor {

namespace {

// Shows and edits the engraving precision values, with small painted tiles that preview the line
// spacing of three quality levels. Each control writes its value to a PrecisionPage and then calls
// sync, which copies the whole state back into the widgets. Store changes and showing the page
// lead to sync as well, so the display has a single source. The constant tables here are matched
// by index with each other and with the widget arrays.
constexpr std::array<const char*, 3> kTileLevels{"draft", "standard", "fine"};
// This table and the next two share an index: 1 stands for "normal", "curveNormal" and " 0.05 mm".
// Reordering one means reordering all three.
constexpr std::array<const char*, 3> kCurves{"high", "normal", "low"};
constexpr std::array<const char*, 3> kCurveKeys{"curveHigh", "curveNormal", "curveLow"};
constexpr std::array<const char*, 3> kCurveMm{" 0.02 mm", " 0.05 mm", " 0.1 mm"};
// The order must match the values array in sync(), which pairs interval, resolution and time
// factor with these titles.
constexpr std::array<const char*, 3> kStatKeys{"precisionLineInterval", "precisionResolution",
                                               "precisionTimeMult"};

QLabel* header(QWidget* parent) {
    return styledLabel(parent, 1.0, true, QPalette::PlaceholderText);
}

QLabel* note(QWidget* parent) {
    QLabel* l = styledLabel(parent, 0.85, false, QPalette::PlaceholderText);
    l->setWordWrap(true);
    return l;
}

}  // namespace

// The level name is ignored here; the pick callback already carries it.
QualityTile::QualityTile(std::string, double intervalMm, std::function<void()> onPick,
                         QWidget* parent)
    : QWidget(parent), intervalMm_(intervalMm), onPick_(std::move(onPick)) {
    // The sample ends at 35 and the caption starts at 38, which leaves 18 for the caption at this
    // height.
    setMinimumHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Only changes the look and never calls the pick callback, so sync() can use it freely.
void QualityTile::setSelected(bool selected) {
    selected_ = selected;
    update();
}

void QualityTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = toQColor(Palette::accent);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    // The one-unit inset leaves room for the outline, which is drawn centred on this edge.
    const QRectF area(1, 1, width() - 2, 34);
    QPainterPath clip;
    clip.addRoundedRect(area, 6, 6);
    painter.save();
    painter.setClipPath(clip);
    // The interval magnified 24 times, never denser than 1.4 points.
    double step = 24 * intervalMm_;
    double y = step / 2;
    // An interval of 0.1 gives a step of 2.4 and a first line at 1.2. An interval of 0.05 gives
    // 1.2, which is raised to 1.4 with the first line at 0.7. The floor also guarantees that the
    // loop below ends, since a step of 0 would never move y.
    if (step < 1.4) {
        step = 1.4;
        y = 0.7;
    }
    QColor ink = palette().color(QPalette::WindowText);
    ink.setAlphaF(0.8);
    painter.setPen(QPen(ink, std::max(0.45 * step, 0.6)));
    // With a step of 2.4 the lines run from 1.2 to 32.4 in an area 34 high, 14 in all.
    while (area.height() > y) {
        painter.drawLine(QPointF(area.left(), area.top() + y),
                         QPointF(area.right(), area.top() + y));
        y += step;
    }
    // Lifts the clip, which would otherwise cut away the outer half of the outline and the whole
    // caption.
    painter.restore();
    QColor outline = selected_ ? accent : secondary;
    if (!selected_) {
        outline.setAlphaF(0.3);
    }
    painter.setPen(QPen(outline, selected_ ? 2 : 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(clip);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.8);
    painter.setFont(f);
    painter.setPen(selected_ ? accent : secondary);
    painter.drawText(QRectF(0, 38, width(), height() - 38), Qt::AlignCenter,
                     QString::fromStdString(formatFixed(intervalMm_, 2) + " mm"));
}

void QualityTile::mouseReleaseEvent(QMouseEvent*) {
    if (onPick_) {
        onPick_();
    }
}

// Builds the widgets once and leaves nearly all texts and values to the sync() at the end, which
// needs every one of them to exist. The store is kept by reference and must outlive the page.
PrecisionSettingsView::PrecisionSettingsView(AppStore& store, std::function<void()> back,
                                             QWidget* parent)
    : QWidget(parent),
      store_(store),
      page_(std::make_unique<PrecisionPage>(store.keyValueStore(), PrecisionLive::shared())) {
    auto* column = new QVBoxLayout(this);
    back_ = makeBackButton(this);
    connect(back_, &QPushButton::clicked, this, [back = std::move(back)] {
        if (back) {
            back();
        }
    });
    title_ = principalTitleToolbarItem(QString(), this);
    column->addLayout(titleBar(back_, title_, nullptr, 64));

    QScrollArea* scroll = nullptr;
    QWidget* content = nullptr;
    QVBoxLayout* form = scrollPage(scroll, content, this);
    form->setSpacing(8);

    imageHeader_ = header(content);
    form->addWidget(imageHeader_);
    auto* image = new CardStyle(content);
    auto* imageColumn = new QVBoxLayout(image);
    // Copies the choices into strings of its own; sync() walks the same list, so the labels line
    // up with these values.
    std::vector<std::string> levels(precisionQualityChoices().begin(),
                                    precisionQualityChoices().end());
    quality_ = new SegmentedChoice(
        levels,
        [this](const std::string& q) {
            // The value is stored before sync(), so the tiles, figures and slider already follow
            // the new quality.
            page_->setQuality(q);
            sync();
        },
        image);
    imageColumn->addWidget(quality_);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    for (std::size_t i = 0; i < kTileLevels.size(); ++i) {
        const std::string level = kTileLevels[i];
        // The interval is read once, at construction. sync() later changes only which tile is
        // selected.
        tiles_[i] = new QualityTile(
            level, lineIntervalForQuality(store_.keyValueStore(), level),
            [this, level] {
                // A tile takes the same path as the segmented choice, so each of the two controls
                // reflects a pick made in the other.
                page_->setQuality(level);
                sync();
            },
            image);
        tiles->addWidget(tiles_[i], 1);
    }
    imageColumn->addLayout(tiles);
    auto* stats = new QHBoxLayout;
    stats->setSpacing(8);
    QColor fill = toQColor(Palette::accent);
    for (std::size_t i = 0; i < stats_.size(); ++i) {
        auto* cell = new QWidget(image);
        cell->setObjectName(QStringLiteral("statCell"));
        // The selector by object name limits the background to the cell, so the labels inside do
        // not inherit it. An alpha of 26 out of 255 is about a tenth.
        cell->setStyleSheet(QStringLiteral("#statCell { background: rgba(%1,%2,%3,26); "
                                           "border-radius: 8px; }")
                                .arg(fill.red())
                                .arg(fill.green())
                                .arg(fill.blue()));
        auto* c = new QVBoxLayout(cell);
        c->setContentsMargins(4, 8, 4, 8);
        c->setSpacing(2);
        stats_[i] = new QLabel(cell);
        QFont f = stats_[i]->font();
        f.setBold(true);
        stats_[i]->setFont(f);
        stats_[i]->setStyleSheet(QStringLiteral("color: %1;").arg(fill.name()));
        statTitles_[i] = note(cell);
        for (QLabel* l : {stats_[i], statTitles_[i]}) {
            l->setAlignment(Qt::AlignCenter);
            c->addWidget(l);
        }
        stats->addWidget(cell, 1);
    }
    imageColumn->addLayout(stats);
    customLabel_ = new QLabel(image);
    custom_ = new QSlider(Qt::Horizontal, image);
    // The slider holds whole numbers only, so 6 to 30 stands for 0.06 to 0.30 mm, and its handler
    // divides by 100.
    custom_->setRange(6, 30);  // hundredths of a millimetre
    connect(custom_, &QSlider::valueChanged, this, [this](int v) {
        // setValue() in sync() also emits this signal. Without the flag, a refresh would write the
        // rounded slider value back, for instance 0.13 for a stored 0.127, and call sync() from
        // within itself.
        if (!syncing_) {
            page_->setCustom(v / 100.0);
            sync();
        }
    });
    imageColumn->addWidget(customLabel_);
    imageColumn->addWidget(custom_);
    form->addWidget(image);
    imageFootnote_ = note(content);
    form->addWidget(imageFootnote_);

    vectorHeader_ = header(content);
    form->addWidget(vectorHeader_);
    auto* vector = new CardStyle(content);
    auto* vectorRow = new QHBoxLayout(vector);
    curveLabel_ = new QLabel(vector);
    curve_ = new QComboBox(vector);
    for (std::size_t i = 0; i < kCurves.size(); ++i) {
        // The text stays empty until sync(), while the untranslated name goes in as item data, so
        // lookup does not depend on the language.
        curve_->addItem(QString(), QString::fromLatin1(kCurves[i]));
    }
    // activated comes from a user's choice and not from setCurrentIndex(), so this handler needs
    // no syncing_ test.
    connect(curve_, &QComboBox::activated, this, [this](int index) {
        page_->setCurve(kCurves[static_cast<std::size_t>(index)]);
        sync();
    });
    vectorRow->addWidget(curveLabel_, 1);
    vectorRow->addWidget(curve_);
    form->addWidget(vector);

    auto* switches = new CardStyle(content);
    auto* grid = new QGridLayout(switches);
    autoLabel_ = new QLabel(switches);
    auto_ = new LinuxSwitch(1.0, switches);
    auto_->onToggle = [this](bool on) {
        page_->setAutoMaterial(on);
        sync();
    };
    applyAllLabel_ = new QLabel(switches);
    applyAll_ = new LinuxSwitch(1.0, switches);
    applyAll_->onToggle = [this](bool on) {
        page_->setApplyAll(on);
        sync();
    };
    grid->addWidget(autoLabel_, 0, 0);
    grid->addWidget(auto_, 0, 1, Qt::AlignTrailing);
    grid->addWidget(applyAllLabel_, 1, 0);
    grid->addWidget(applyAll_, 1, 1, Qt::AlignTrailing);
    grid->setColumnStretch(0, 1);
    form->addWidget(switches);
    footer_ = note(content);
    form->addWidget(footer_);
    form->addStretch(1);
    column->addWidget(scroll, 1);

    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState)) {
            sync();
        }
    });
    sync();
}

// Disconnects first, so a store change cannot call sync() on widgets that are being destroyed.
PrecisionSettingsView::~PrecisionSettingsView() {
    storeConnection_.reset();
}

// Reads the values again whenever the page is shown, so it does not display what was loaded at an
// earlier time.
void PrecisionSettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    page_->reload();
    sync();
}

// Copies state one way, from page_ to the widgets. The flag must be cleared on every way out: an
// early return would leave the slider ignoring its user.
void PrecisionSettingsView::sync() {
    syncing_ = true;
    const PrecisionPage& page = *page_;
    title_->setTitle(phoneText(store_, "precisionTitle"));
    imageHeader_->setText(phoneText(store_, "precisionImageQuality"));
    std::vector<QString> labels;
    for (std::string_view level : precisionQualityChoices()) {
        labels.push_back(phoneText(store_, precisionQualityLabelKey(level)));
    }
    quality_->setLabels(labels);
    quality_->setValue(page.quality());
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        // If the quality is not one of the three tile levels, no tile is marked.
        tiles_[i]->setSelected(page.quality() == kTileLevels[i]);
    }
    // The figures follow the effective interval, while the slider below shows the custom one.
    const PrecisionStats stats = precisionStats(page.effectiveInterval());
    const std::array<std::string, 3> values{stats.interval, stats.resolution, stats.timeFactor};
    for (std::size_t i = 0; i < stats_.size(); ++i) {
        stats_[i]->setText(qs(values[i]));
        statTitles_[i]->setText(phoneText(store_, kStatKeys[i]));
    }
    customLabel_->setText(phoneText(store_, "precisionCustomInterval") + QStringLiteral(" ") +
                          qs(formatFixed(page.custom(), 2)) + QStringLiteral(" mm"));
    // Rounding matters because 0.29 * 100 comes out slightly below 29, and a plain cast would give
    // 28. Values outside 6 to 30 are held at the slider's limits.
    custom_->setValue(static_cast<int>(std::lround(page.custom() * 100)));
    custom_->setEnabled(page.customEnabled());
    customLabel_->setEnabled(page.customEnabled());
    imageFootnote_->setText(phoneText(store_, "precisionFootnote"));
    vectorHeader_->setText(phoneText(store_, "precisionVector"));
    curveLabel_->setText(phoneText(store_, "precisionCurve"));
    for (std::size_t i = 0; i < kCurves.size(); ++i) {
        curve_->setItemText(static_cast<int>(i),
                            phoneText(store_, kCurveKeys[i]) + QString::fromLatin1(kCurveMm[i]));
    }
    // findData() gives -1 for a name that is not in the list, which leaves the box with no
    // selection.
    curve_->setCurrentIndex(curve_->findData(qs(page.curve())));
    autoLabel_->setText(phoneText(store_, "precisionAutoMaterial"));
    auto_->setOn(page.autoMaterial());
    applyAllLabel_->setText(phoneText(store_, "precisionApplyAll"));
    applyAll_->setOn(page.applyAll());
    QString hint = phoneText(store_, "precisionApplyAllHint");
    // The placeholder is filled after translation, so each language can put the device type where
    // its sentence needs it.
    hint.replace(QStringLiteral("{d}"), qs(page.deviceTypeLabel()));
    footer_->setText(phoneText(store_, "precisionAutoMaterialHint") + QStringLiteral("\n") + hint);
    syncing_ = false;
}

}  // namespace pelkor
