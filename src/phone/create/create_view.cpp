// create_view.cpp - The Create tab: the cases card, the blank start card and the template grid
// with its chips, and the case catalogue sheet.
#include "phone/create/create_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "phone/create/cases_catalog_view.h"
#include "phone/create/create_controls.h"
#include "phone/home/home_controls.h"
#include "phone/home/home_pictures.h"

namespace pelkor {

namespace {

// Lays out the Create page once and refills its changing parts from CreateModel. A change in the
// store or the model queues a rebuild, and rebuildNow then sets the texts again and replaces the
// chips and template cards. Clicks go to the model; its change signal comes back here, brings the
// catalogue sheet in line with the model's flag and queues the next rebuild. Since chips and cards
// do not outlive a rebuild, they are looked up by object name instead of being kept in members.
QLabel* whiteLabel(double scale, QFont::Weight weight, double opacity, QWidget* parent) {
    auto* label = new QLabel(parent);
    setLabelFont(label, scale, weight);
    // The style sheet wants alpha from 0 to 255: an opacity of 0.9 becomes 230, and 1 becomes 255.
    label->setStyleSheet(QStringLiteral("color:rgba(255,255,255,%1);background:transparent;")
                             .arg(qRound(opacity * 255)));
    return label;
}

}  // namespace

// The widgets created in the initialiser list have no parent yet. Each gets one where its block is
// built, and from then on Qt's parent tree owns it.
CreateView::CreateView(AppStore& store, std::function<void()> openEditor, QWidget* parent)
    : QWidget(parent),
      store_(store),
      model_(store, std::move(openEditor)),
      title_(new QLabel),
      cases_(new CardButton(16)),
      casesText_(new QLabel),
      startCaption_(nullptr),
      startHeadline_(nullptr),
      blank_(new QPushButton),
      generators_(new QLabel),
      count_(new QLabel),
      chips_(new QWidget),
      grid_(new QWidget) {
    setObjectName(QStringLiteral("createView"));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, which is what the clamped labels in the cards
    // cut their text to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(12);

    title_->setParent(content);
    setLabelFont(title_, 1.6, QFont::Bold);
    column->addWidget(title_);

    // The cases card.
    cases_->setParent(content);
    cases_->setObjectName(QStringLiteral("casesCard"));
    auto* casesRow = new QHBoxLayout(cases_);
    casesRow->setContentsMargins(14, 14, 14, 14);
    casesRow->setSpacing(12);
    casesRow->addWidget(new IconTile("square.grid.2x2", toQColor(Palette::accent), 44, 12, cases_));
    casesText_->setParent(cases_);
    setLabelFont(casesText_, 1.0, QFont::Bold);
    casesRow->addWidget(casesText_, 1);
    auto* chevron = new QLabel(cases_);
    // The arrow points to the trailing side, so it is swapped for right-to-left layouts. Direction
    // and colour are read once, here.
    chevron->setPixmap(
        tintedSymbol(layoutDirection() == Qt::RightToLeft ? "chevron.left" : "chevron.right", 14,
                     palette().color(QPalette::PlaceholderText)));
    casesRow->addWidget(chevron);
    // The click only informs the model; the sheet is handled in the model's change handler below.
    connect(cases_, &QAbstractButton::clicked, this, [this] { model_.openCases(); });
    column->addWidget(cases_);

    // The start card.
    auto* start = new GradientCard(content);
    start->setObjectName(QStringLiteral("startCard"));
    auto* startColumn = new QVBoxLayout(start);
    startColumn->setContentsMargins(16, 16, 16, 16);
    startColumn->setSpacing(8);
    startCaption_ = whiteLabel(0.85, QFont::Bold, 0.9, start);
    startHeadline_ = whiteLabel(1.15, QFont::Bold, 1, start);
    startColumn->addWidget(startCaption_);
    startColumn->addWidget(startHeadline_);
    blank_->setParent(start);
    blank_->setObjectName(QStringLiteral("openBlankEditor"));
    blank_->setCursor(Qt::PointingHandCursor);
    blank_->setStyleSheet(
        QStringLiteral("QPushButton{background:white;color:#7B5CFF;border:none;border-radius:12px;"
                       "padding:8px 14px;font-weight:bold;}"
                       "QPushButton:pressed{background:#ECE8FF;}"));
    connect(blank_, &QPushButton::clicked, this, [this] { model_.createBlankAndOpen(); });
    startColumn->addWidget(blank_, 0, Qt::AlignLeading);
    column->addWidget(start);

    // The templates header, chips and grid.
    auto* header = new QHBoxLayout;
    generators_->setParent(content);
    setLabelFont(generators_, 1.0, QFont::DemiBold);
    header->addWidget(generators_, 1);
    count_->setParent(content);
    count_->setObjectName(QStringLiteral("templateCount"));
    setLabelFont(count_, 0.8, QFont::Normal);
    count_->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(count_);
    column->addLayout(header);

    // This must come before the first rebuildNow, because fillChipRow expects chips_ to have its
    // horizontal layout.
    column->addWidget(chipStrip(chips_, 36, 6, 0, content));

    grid_->setParent(content);
    auto* cells = new QGridLayout(grid_);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(8);
    // Equal stretch gives both columns the same share of the width.
    cells->setColumnStretch(0, 1);
    cells->setColumnStretch(1, 1);
    column->addWidget(grid_);
    column->addStretch(1);

    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState)) {
            scheduleRebuild();
        }
    });
    modelConnection_ = model_.changed().connect([this] {
        // showCases() is the one source for whether the catalogue is up. The sheet's own dismissal
        // is reported back to the model, so that the flag and the screen agree.
        syncSurface(
            casesSheet_, model_.showCases(),
            [this] {
                return makeCasesSheet(
                    store_, [this] { model_.casesOpenEditor(); }, this);
            },
            [this](QDialog&) { model_.casesDismissed(); }, this);
        scheduleRebuild();
    });
    // The first fill runs directly, so the page has its texts and cards before the event loop
    // turns.
    rebuildNow();
}

CreateView::~CreateView() {
    // The connections go first, so nothing that happens during the teardown can call back into
    // this view.
    storeConnection_ = {};
    modelConnection_ = {};
    // The sheet's callbacks use model_. Left to the base class as a child, it would be destroyed
    // only after the members are gone.
    delete casesSheet_.data();
}

FilterChipButton* CreateView::chip(std::string_view category) const {
    return shownChild<FilterChipButton>(chips_, "chip:" + std::string(category));
}

// Reads the grid's layout and not the children of grid_, so a card already taken out of the layout
// but not yet deleted is not listed.
QList<CardButton*> CreateView::templateCards() const {
    QList<CardButton*> shown;
    auto* cells = static_cast<QGridLayout*>(grid_->layout());
    for (int i = 0; i < cells->count(); ++i) {
        if (auto* card = dynamic_cast<CardButton*>(cells->itemAt(i)->widget())) {
            shown << card;
        }
    }
    return shown;
}

CardButton* CreateView::templateCard(std::string_view id) const {
    const QString name = QStringLiteral("template:") + QString::fromUtf8(id.data(), id.size());
    for (CardButton* card : templateCards()) {
        if (card->objectName() == name) {
            return card;
        }
    }
    return nullptr;
}

void CreateView::scheduleRebuild() {
    // The qualification is needed: inside the class, the member of the same name hides the free
    // helper.
    pelkor::scheduleRebuild(rebuildQueued_, this, [this] { rebuildNow(); });
}

void CreateView::rebuildNow() {
    // Cleared before the work, so a change that arrives while rebuilding can queue another round.
    rebuildQueued_ = false;
    title_->setText(qs(model_.text("create")));
    casesText_->setText(qs(model_.text("cases")));
    startCaption_->setText(qs(model_.text("quickAi")));
    startHeadline_->setText(qs(model_.text("aiDescribe")));
    blank_->setText(buttonText(model_.text("openBlankEditor")));
    generators_->setText(qs(model_.text("generators")));
    count_->setText(qs(model_.countText()));

    // A chosen chip changes the model, which only queues a rebuild. Rebuilding at once would
    // replace the very chip whose click is still being handled.
    fillChipRow(chips_, model_.chips(),
                [this](const std::string& id) { model_.setGenCategory(id); });

    auto* cells = static_cast<QGridLayout*>(grid_->layout());
    clearLayout(cells);
    int index = 0;
    for (const TemplateCard& card : model_.cards()) {
        // Cards fill the two columns row by row: indexes 0, 1 and 2 land in cells (0,0), (0,1) and
        // (1,0).
        cells->addWidget(makeCard(card, grid_), index / 2, index % 2);
        ++index;
    }
}

CardButton* CreateView::makeCard(const TemplateCard& card, QWidget* parent) {
    auto* button = new CardButton(16, parent);
    // templateCard searches for this name, so the prefix must be the same in both places.
    button->setObjectName(qs("template:" + card.entry.id));
    button->setMinimumHeight(118);
    // The entry is captured by copy, since the card description it comes from does not outlive the
    // rebuild.
    connect(button, &QAbstractButton::clicked, this,
            [this, entry = card.entry] { model_.openGeneratedProject(entry); });
    auto* column = new QVBoxLayout(button);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    const QString picture = homePicturePath(card.pictureName);
    // A template without a picture starts directly with its icon row; the minimum height keeps
    // such a card from becoming too flat.
    if (!picture.isEmpty()) {
        column->addWidget(new RoundedPicture(picture, 120, 12, button), 0, Qt::AlignHCenter);
    }
    const QColor color = toQColor(card.color);
    auto* row = new QHBoxLayout;
    row->addWidget(new IconTile(card.entry.icon, color, 36, 10, button));
    row->addStretch(1);
    auto* category = new QLabel(qs(card.categoryLabel), button);
    setLabelFont(category, 0.75, QFont::DemiBold);
    category->setStyleSheet(QStringLiteral("color:%1;").arg(color.name()));
    row->addWidget(category);
    column->addLayout(row);

    // One line for the title and two for the description bound the height of a card however long
    // its texts are.
    auto* title = new ClampedLabel(1, button);
    title->setObjectName(QStringLiteral("templateTitle"));
    setLabelFont(title, 1.0, QFont::DemiBold);
    title->setFullText(qs(card.title));
    column->addWidget(title);
    auto* description = new ClampedLabel(2, button);
    setLabelFont(description, 0.8, QFont::Normal);
    description->setForegroundRole(QPalette::PlaceholderText);
    description->setFullText(qs(card.description));
    column->addWidget(description);
    auto* parameters = new QLabel(qs(card.parameters), button);
    setLabelFont(parameters, 0.8, QFont::Normal);
    parameters->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(parameters);
    // When the neighbour in the same row is taller, the spare height collects at the bottom and
    // the content stays at the top.
    column->addStretch(1);
    return button;
}

}  // namespace pelkor
