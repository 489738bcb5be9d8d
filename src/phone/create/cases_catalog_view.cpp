// cases_catalog_view.cpp - The process-case catalogue: its bar, chips and case cards, and the
// detail sheet with the two apply actions.
#include "phone/create/cases_catalog_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/style/principal_title.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "phone/create/create_controls.h"
#include "phone/home/home_controls.h"
#include "phone/home/home_pictures.h"
#include "phone/home/home_sheets_view.h"

namespace pelkor {

namespace {

// The colour comes from a palette role instead of a fixed value, so the text follows the palette
// in force.
QLabel* secondaryLabel(const QString& text, double scale, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    setLabelFont(label, scale, QFont::Normal);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The case's picture, or the swatch square with the grid symbol when none ships.
QWidget* casePicture(const CaseCard& card, QWidget* parent) {
    const QString path = homePicturePath(card.pictureName);
    if (!path.isEmpty()) {
        return new RoundedPicture(path, 52, 10, parent);
    }
    return new IconTile("square.grid.2x2", toQColor(card.swatch), 44, 10, parent);
}

// One parameter tile: its label over its value.
QWidget* paramTile(const LabelledValue& tile, QWidget* parent) {
    auto* panel = new TilePanel(10, parent);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(2);
    column->addWidget(secondaryLabel(qs(tile.label), 0.8, panel));
    auto* value = new QLabel(qs(tile.value), panel);
    value->setObjectName(QStringLiteral("tileValue"));
    setLabelFont(value, 0.9, QFont::DemiBold);
    column->addWidget(value);
    // Expanding sideways lets the tiles of one card fill its width together.
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return panel;
}

}  // namespace

// Builds the fixed frame once: bar, subtitle, chip strip and scrolling list. The texts, chips and
// cards come from rebuildNow(), called at the end here and queued again after store and model
// changes.
CasesCatalogView::CasesCatalogView(AppStore& store, std::function<void()> dismiss,
                                   std::function<void()> openEditor, QWidget* parent)
    : QWidget(parent),
      store_(store),
      model_(store, std::move(openEditor)),
      close_(new QPushButton(this)),
      subtitle_(new QLabel(this)),
      chips_(new QWidget(this)),
      list_(new QWidget(this)) {
    setObjectName(QStringLiteral("casesCatalog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);

    auto* bar = new QGridLayout;
    bar->setContentsMargins(12, 0, 12, 0);
    close_->setObjectName(QStringLiteral("closeCases"));
    // An empty `dismiss` is allowed; the close button then does nothing.
    connect(close_, &QPushButton::clicked, this, [dismiss = std::move(dismiss)] {
        if (dismiss) {
            dismiss();
        }
    });
    bar->addWidget(close_, 0, 0, Qt::AlignLeading);
    title_ = principalTitleToolbarItem(QString(), this);
    bar->addWidget(title_, 0, 1);
    bar->setColumnStretch(1, 1);
    // Column 2 stays empty but has the same minimum width as the close button's column, so the
    // title sits in the middle of the bar as long as the button needs no more than 96.
    bar->setColumnMinimumWidth(0, 96);
    bar->setColumnMinimumWidth(2, 96);
    column->addLayout(bar);

    subtitle_->setContentsMargins(16, 0, 16, 0);
    subtitle_->setForegroundRole(QPalette::PlaceholderText);
    subtitle_->setWordWrap(true);
    setLabelFont(subtitle_, 0.9, QFont::Normal);
    column->addWidget(subtitle_);

    column->addWidget(chipStrip(chips_, 40, 6, 16, this));

    QScrollArea* scroll = scrollingList(list_, this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listScroll_ = scroll;
    // These lines need the layout that scrollingList() leaves on list_, so they must follow that
    // call. rebuildNow() later casts the same layout to QVBoxLayout.
    list_->layout()->setContentsMargins(16, 0, 16, 16);
    list_->layout()->setSpacing(10);
    column->addWidget(scroll, 1);

    // Store changes that do not touch OtherState are ignored, which spares rebuilding the cards
    // for them.
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState)) {
            scheduleRebuild();
        }
    });
    // The model's detail decides whether the sheet is up: makeDetail() builds it when a case is
    // open, and a sheet closed by the user reports back through closeDetail(), so the two stay in
    // step.
    modelConnection_ = model_.changed().connect([this] {
        syncSurface(
            detail_, model_.detail().has_value(), [this] { return makeDetail(); },
            [this](QDialog&) { model_.closeDetail(); }, this);
        // The detail connection's handler holds raw pointers into the sheet, so it is dropped once
        // the sheet is gone.
        if (!detail_) {
            detailConnection_ = {};
        }
        scheduleRebuild();
    });
    // The first fill runs at once, so the page has its content before it is shown.
    rebuildNow();
}

// Signals are cut first so that none reaches a view being torn down. The sheet is deleted here,
// while model_ still exists; left to the QWidget base, child widgets are deleted only after the
// members are gone. Deleting a null detail_ does nothing.
CasesCatalogView::~CasesCatalogView() {
    storeConnection_ = {};
    modelConnection_ = {};
    detailConnection_ = {};
    delete detail_.data();
}

FilterChipButton* CasesCatalogView::chip(std::string_view category) const {
    return shownChild<FilterChipButton>(chips_, "chip:" + std::string(category));
}

// The name looked up must match the object name that makeCard() sets, "case:" followed by the
// item's id.
CardButton* CasesCatalogView::caseCard(std::string_view caseId) const {
    return shownChild<CardButton>(list_, "case:" + std::string(caseId));
}

// The rebuild is queued because a click on a chip or card can lead here through the model, and
// replacing the clicked widget while its signal is still running would be unsafe. The `pelkor::`
// is needed: the plain name would find this member instead of the free function.
void CasesCatalogView::scheduleRebuild() {
    pelkor::scheduleRebuild(rebuildQueued_, this, [this] { rebuildNow(); });
}

void CasesCatalogView::rebuildNow() {
    // Cleared before the work starts, so a change raised during the rebuild can queue another one.
    rebuildQueued_ = false;
    // Texts are fetched again on each rebuild, not just at construction, so they follow the
    // store's current wording.
    close_->setText(buttonText(model_.text("close")));
    title_->setTitle(qs(model_.text("cases")));
    subtitle_->setText(qs(model_.text("casesSubtitle")));

    fillChipRow(chips_, model_.chips(), [this](const std::string& id) { model_.setCategory(id); });

    // The cast is unchecked and relies on scrollingList() having installed a QVBoxLayout.
    auto* cards = static_cast<QVBoxLayout*>(list_->layout());
    clearLayout(cards);
    for (const CaseCard& card : model_.cards()) {
        cards->addWidget(makeCard(card, list_));
    }
    // The stretch takes the spare height, so a short list stays at the top instead of spreading
    // its cards apart.
    cards->addStretch(1);
    // Another chip starts its list at the top.
    if (shownCategory_ != model_.category()) {
        // Remembering the category drawn last means that a rebuild for another reason, such as
        // opening a case, leaves the scroll bar alone.
        shownCategory_ = model_.category();
        listScroll_->verticalScrollBar()->setValue(0);
    }
}

CardButton* CasesCatalogView::makeCard(const CaseCard& card, QWidget* parent) {
    auto* button = new CardButton(14, parent);
    button->setObjectName(qs("case:" + card.item.id));
    // The handler keeps its own copy of the item, since `card` refers to an element of a list that
    // need not outlive the rebuild, while the click comes later.
    connect(button, &QAbstractButton::clicked, this,
            [this, item = card.item] { model_.openDetail(item); });
    auto* column = new QVBoxLayout(button);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->addWidget(casePicture(card, button), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new ClampedLabel(1, button);
    setLabelFont(title, 1.0, QFont::Bold);
    title->setFullText(qs(card.title));
    titles->addWidget(title);
    titles->addWidget(secondaryLabel(qs(card.material), 0.9, button));
    // The titles take all spare width, which pushes the mode badge to the trailing edge.
    header->addLayout(titles, 1);
    auto* badge = new QLabel(qs(card.mode), button);
    badge->setObjectName(QStringLiteral("modeBadge"));
    QFont badgeFont = badge->font();
    badgeFont.setPointSizeF(badgeFont.pointSizeF() * 0.75);
    badgeFont.setBold(true);
    badge->setFont(badgeFont);
    // The background is the text's own blue, #4F7CFF being 79,124,255, at alpha 31 of 255, about
    // 12 percent.
    badge->setStyleSheet(
        QStringLiteral("QLabel{color:#4F7CFF;background:rgba(79,124,255,31);"
                       "border-radius:8px;padding:4px 8px;}"));
    header->addWidget(badge, 0, Qt::AlignTop);
    column->addLayout(header);

    auto* description = new ClampedLabel(2, button);
    description->setForegroundRole(QPalette::PlaceholderText);
    setLabelFont(description, 0.9, QFont::Normal);
    description->setFullText(qs(card.description));
    column->addWidget(description);

    auto* tiles = new QHBoxLayout;
    for (const LabelledValue& tile : card.tiles) {
        // Equal stretch factors divide the row evenly among the tiles, however many the case has.
        tiles->addWidget(paramTile(tile, button), 1);
    }
    column->addLayout(tiles);
    return button;
}

// Reads the case the model has open, so it is meant to run only while model_.detail() holds a
// value. Title, description and note are read once; the parameter rows are filled again on store
// changes.
QDialog* CasesCatalogView::makeDetail() {
    auto* sheet = new HomeSheet(this, qs(model_.detailTitle()));
    sheet->setObjectName(QStringLiteral("caseDetail"));
    sheet->setLeftButton(buttonText(model_.text("close")));
    // The button just rejects the dialog; the model hears of it through the close handler given to
    // syncSurface() in the constructor.
    connect(sheet->leftButton(), &QPushButton::clicked, sheet, &QDialog::reject);

    auto* description = new QLabel(qs(model_.detailDescription()), sheet);
    description->setWordWrap(true);
    sheet->body()->addWidget(description);

    auto* rowsCard = new QWidget(sheet);
    auto* rows = new QGridLayout(rowsCard);
    rows->setContentsMargins(0, 8, 0, 8);
    rows->setVerticalSpacing(10);
    const auto fillRows = [this, rows, rowsCard] {
        // takeAt() hands over the layout item without deleting anything, so the label and its item
        // are both deleted here. Otherwise old labels would stay visible on rowsCard under the new
        // ones. It returns null on an empty grid, which ends the loop.
        while (QLayoutItem* item = rows->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        int r = 0;
        for (const LabelledValue& row : model_.detailRows()) {
            rows->addWidget(new QLabel(qs(row.label), rowsCard), r, 0);
            auto* value = new QLabel(qs(row.value), rowsCard);
            // Numbering starts at 0 on each fill, so the first value is "detailValue0" again after
            // a refresh.
            value->setObjectName(QStringLiteral("detailValue%1").arg(r));
            value->setForegroundRole(QPalette::PlaceholderText);
            rows->addWidget(value, r, 1, Qt::AlignTrailing);
            ++r;
        }
    };
    fillRows();
    sheet->body()->addWidget(rowsCard);
    // A unit change while the sheet is up shows the speed in the new unit.
    detailConnection_ = store_.changed().connect([fillRows](StoreChange change) {
        // This handler owns a copy of `fillRows`, whose pointers to the grid and its card are
        // valid only as long as the sheet, so the connection must not outlive it.
        if (touches(change, StoreChange::OtherState)) {
            fillRows();
        }
    });

    if (const std::optional<std::string> note = model_.detailNote()) {
        auto* noteLabel = secondaryLabel(qs(*note), 1.0, sheet);
        noteLabel->setObjectName(QStringLiteral("caseNote"));
        noteLabel->setWordWrap(true);
        sheet->body()->addWidget(noteLabel);
    }
    auto* applyOpen = new QPushButton(buttonText(model_.text("caseApplyOpen")), sheet);
    applyOpen->setObjectName(QStringLiteral("caseApplyOpen"));
    QFont strong = applyOpen->font();
    strong.setWeight(QFont::DemiBold);
    applyOpen->setFont(strong);
    // As the default button, it is the one that Enter presses in the dialog.
    applyOpen->setDefault(true);
    // Neither apply button closes the sheet itself; that is left to the model's detail state and
    // its change signal.
    connect(applyOpen, &QPushButton::clicked, this, [this] { model_.applyAndOpen(); });
    auto* applyParams = new QPushButton(buttonText(model_.text("caseApplyParams")), sheet);
    applyParams->setObjectName(QStringLiteral("caseApplyParams"));
    connect(applyParams, &QPushButton::clicked, this, [this] { model_.applyParamsOnly(); });
    sheet->body()->addWidget(applyOpen);
    sheet->body()->addWidget(applyParams);
    sheet->body()->addStretch(1);
    sheet->resize(400, 520);
    return sheet;
}

// Wraps the catalogue in a dialog and returns it without showing it; the caller does that.
// `parent` owns the dialog, and being window-modal it blocks just the windows above it, not the
// whole application.
QDialog* makeCasesSheet(AppStore& store, std::function<void()> openEditor, QWidget* parent) {
    auto* sheet = new QDialog(parent);
    sheet->setObjectName(QStringLiteral("casesSheet"));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(phoneText(store, "cases"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    // The dismiss handler may hold the raw `sheet` pointer because the catalogue is a child of the
    // sheet and is destroyed with it.
    column->addWidget(new CasesCatalogView(
        store, [sheet] { sheet->reject(); }, std::move(openEditor), sheet));
    sheet->resize(440, 640);
    return sheet;
}

}  // namespace pelkor
