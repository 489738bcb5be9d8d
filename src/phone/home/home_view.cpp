// home_view.cpp - The Home tab: the top block (greeting, banner, device card, quick actions,
// project header, category chips), the projects as a list or a grid with the archive, and the
// sheets, importer and delete confirmation that hang on it.
#include "phone/home/home_view.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <string_view>
#include <unordered_map>

#include "app/import/import_blob.h"
#include "app/store/app_store.h"
#include "desktop/bars/drawn_icons.h"
#include "desktop/bars/styled_icon.h"
#include "desktop/files/file_dialogs.h"
#include "desktop/style/card_style.h"
#include "desktop/style/message_box_title.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "i18n/palette.h"
#include "phone/create/cases_catalog_view.h"
#include "phone/home/banner_view.h"
#include "phone/home/device_card_view.h"
#include "phone/home/home_controls.h"
#include "phone/home/home_pictures.h"
#include "phone/home/home_sheets_view.h"
#include "phone/home/project_tile.h"

namespace pelkor {

namespace {

enum class Glyph { Plus, List, Grid, Import };

// The few symbols the icon set lacks, drawn in `color`.
QIcon glyphIcon(Glyph glyph, const QColor& color) {
    // The pixmap has 40 device pixels per side at a ratio of 2, so the coordinates below run from
    // 0 to 20 with the centre at 10. The plus, for example, runs from 3 to 17 on both axes.
    QPixmap pixmap(40, 40);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (glyph) {
        case Glyph::Plus:
            painter.drawLine(QPointF(10, 3), QPointF(10, 17));
            painter.drawLine(QPointF(3, 10), QPointF(17, 10));
            break;
        // With the round pen cap a single point is drawn as a dot, which makes the bullet at x = 3
        // in front of each line from 7 to 17.
        case Glyph::List:
            for (double y : {5.0, 10.0, 15.0}) {
                painter.drawPoint(QPointF(3, y));
                painter.drawLine(QPointF(7, y), QPointF(17, y));
            }
            break;
        // The squares span 3 to 9 and 11 to 17 before the pen's outline is added, so the four lie
        // evenly around the centre.
        case Glyph::Grid:
            painter.setBrush(color);
            for (double x : {3.0, 11.0}) {
                for (double y : {3.0, 11.0}) {
                    painter.drawRoundedRect(QRectF(x, y, 6, 6), 1.5, 1.5);
                }
            }
            break;
        case Glyph::Import:
            paintImportIcon(painter, QRectF(0, 0, 20, 20), color, false);
            break;
    }
    return QIcon(pixmap);
}

QIcon symbolIcon(std::string_view name, const QWidget& on) {
    return QIcon(
        QPixmap::fromImage(styledIconImage(name, 18, true, isDarkPalette(on.palette()), 2)));
}

}  // namespace

// Builds the page as one scrolling column: the top block, then projects_, then a stretch that
// keeps both at the top. Clicks go to the model; the model and the store report changes, and these
// lead back to syncSheets() and the rebuild functions.
HomeView::HomeView(AppStore& store, HomeActions actions, QWidget* parent)
    : QWidget(parent),
      store_(store),
      model_(std::make_unique<HomeModel>(store, std::move(actions))),
      scroll_(new QScrollArea(this)) {
    setObjectName(QStringLiteral("homeView"));
    auto* content = new QWidget(scroll_);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);
    buildTopBlock(column);
    // makeGroupBoxes() and placeEmptyState() cast this widget's layout to QVBoxLayout, so it must
    // be given one before the first rebuild.
    projects_ = new QWidget(content);
    new QVBoxLayout(projects_);
    projects_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(projects_);
    column->addStretch(1);
    scroll_->setWidget(content);
    // The content is fitted to the width of the viewport, so the page scrolls up and down and
    // needs no horizontal bar.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll_);

    // A change can touch both sets. State and job changes refresh the device card at once, while
    // changes to projects and other state go through the queued rebuild.
    storeConnection_ = store.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::State | StoreChange::Job)) {
            card_->refresh();
        }
        if (touches(change, StoreChange::OtherState | StoreChange::Projects)) {
            scheduleRebuild();
        }
    });
    // Dialogs are brought in line with the model immediately; just the redrawing of the page is
    // put off.
    modelConnection_ = model_->changed().connect([this] {
        syncSheets();
        scheduleRebuild();
    });
    // The first fill runs directly, so the page has its texts, chips and projects as soon as it is
    // constructed.
    rebuildNow();
}

// The subscriptions go first, so that no change reported while the dialogs are being deleted calls
// back into a view that is being taken down.
HomeView::~HomeView() {
    storeConnection_ = {};
    modelConnection_ = {};
    // The dialogs hold references to the model. As children they would be deleted by the QWidget
    // destructor, which runs after model_ is gone, so they are deleted here while it still exists.
    // An empty slot gives null, and deleting null does nothing.
    for (QPointer<QDialog>* slot :
         {&create_, &edit_, &categories_, &move_, &messages_, &cases_, &confirm_, &importer_}) {
        delete slot->data();
    }
}

// Creates the widgets of the top block once. Most of their texts, and the icons of the layout
// switch, are left empty here and set by retranslate().
void HomeView::buildTopBlock(QVBoxLayout* column) {
    QWidget* content = column->parentWidget();
    // Header: logo, greeting, bell.
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* logo = new RoundedPicture(homePicturePath("BrandLogo"), 40, 9, content);
    logo->setAccessibleName(QStringLiteral("PELKOR Studio"));
    header->addWidget(logo);
    greeting_ = new QLabel(content);
    greeting_->setObjectName(QStringLiteral("greeting"));
    QFont title = greeting_->font();
    // The greeting scales with the user's font; a base of 10 points gives 15.
    title.setPointSizeF(title.pointSizeF() * 1.5);
    title.setBold(true);
    greeting_->setFont(title);
    header->addWidget(greeting_, 1);
    header->addSpacing(8);
    bell_ = new BellButton(content);
    bell_->setObjectName(QStringLiteral("bell"));
    connect(bell_, &QAbstractButton::clicked, this, [this] { model_->openMessages(); });
    header->addWidget(bell_);
    column->addLayout(header);

    banner_ =
        new BannerView(store_.executor(),
                       {homePicturePath("HomeBanner"), homePicturePath("HomeBanner2")}, content);
    column->addWidget(banner_);
    card_ = new DeviceCardView(*model_, content);
    column->addWidget(card_);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    const QColor accent = toQColor(Palette::accent);
    // `icons`, `actions`, tiles_ and the keys in retranslate() are matched by index: create,
    // templates, import, camera. A change of order has to be made in each of them.
    const std::array<QIcon, 4> icons = {
        symbolIcon("wand.and.stars", *this), symbolIcon("square.grid.3x3.fill", *this),
        glyphIcon(Glyph::Import, accent), symbolIcon("camera.fill", *this)};
    const std::array<std::function<void()>, 4> actions = {
        [this] { model_->tapCreateTab(); }, [this] { model_->tapTemplates(); },
        [this] { model_->tapImport(); }, [this] { model_->tapCamera(); }};
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        tiles_[i] = new QuickTile(icons[i], i == 0, content);
        tiles_[i]->setObjectName(QStringLiteral("quickTile%1").arg(i));
        connect(tiles_[i], &QAbstractButton::clicked, this, actions[i]);
        tiles->addWidget(tiles_[i]);
    }
    column->addLayout(tiles);

    auto* recent = new QHBoxLayout;
    recentTitle_ = new QLabel(content);
    QFont strong = recentTitle_->font();
    strong.setBold(true);
    recentTitle_->setFont(strong);
    recent->addWidget(recentTitle_, 1);
    newProject_ = new QPushButton(glyphIcon(Glyph::Plus, accent), QString(), content);
    newProject_->setObjectName(QStringLiteral("newProject"));
    newProject_->setFlat(true);
    newProject_->setFixedSize(36, 36);
    connect(newProject_, &QPushButton::clicked, this, [this] { model_->tapNewProject(); });
    recent->addWidget(newProject_);
    auto* viewSwitch = new QFrame(content);
    viewSwitch->setObjectName(QStringLiteral("viewSwitch"));
    // The selector names the frame, so the background and rounding do not spread to the buttons
    // and the divider inside it.
    viewSwitch->setStyleSheet(
        QStringLiteral("#viewSwitch{background:palette(alternate-base);border-radius:10px;}"));
    auto* switchRow = new QHBoxLayout(viewSwitch);
    switchRow->setContentsMargins(0, 0, 0, 0);
    switchRow->setSpacing(0);
    listButton_ = new QPushButton(viewSwitch);
    listButton_->setObjectName(QStringLiteral("listButton"));
    gridButton_ = new QPushButton(viewSwitch);
    gridButton_->setObjectName(QStringLiteral("gridButton"));
    // No icon is set yet, because its colour depends on which layout is chosen.
    for (QPushButton* button : {listButton_, gridButton_}) {
        button->setFlat(true);
        button->setFixedSize(36, 36);
    }
    // The click changes the model's layout and nothing in the view; the icons and the project
    // boxes follow when the model reports the change.
    connect(listButton_, &QPushButton::clicked, this, [this] { model_->setLayout("list"); });
    connect(gridButton_, &QPushButton::clicked, this, [this] { model_->setLayout("grid"); });
    auto* divider = new QFrame(viewSwitch);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(18);
    switchRow->addWidget(listButton_);
    switchRow->addWidget(divider);
    switchRow->addWidget(gridButton_);
    recent->addWidget(viewSwitch);
    column->addLayout(recent);

    chips_ = new QWidget(content);
    chips_->setObjectName(QStringLiteral("chips"));
    // rebuildChips() expects chips_ to have a QHBoxLayout, which this call has to provide.
    column->addWidget(chipStrip(chips_, 40, 8, 0, content));
}

// The namespace is spelled out because this method hides the free function of the same name. The
// flag is handed over with the callback, and rebuildNow() resets it.
void HomeView::scheduleRebuild() {
    pelkor::scheduleRebuild(rebuildQueued_, this, [this] { rebuildNow(); });
}

// The flag is cleared before the work starts, so a change that is reported during the rebuild can
// queue another one.
void HomeView::rebuildNow() {
    rebuildQueued_ = false;
    retranslate();
    rebuildChips();
    rebuildProjects();
}

// Sets the texts again on each rebuild, together with what depends on the model's state: the
// bell's dot, the switch icons and the device card. The widgets themselves stay.
void HomeView::retranslate() {
    greeting_->setText(qs(model_->greeting()));
    bell_->setDot(model_->unreadDot());
    bell_->setAccessibleName(qs(model_->text("messages")));
    // Same order as the icons and actions in buildTopBlock().
    const char* tileKeys[] = {"quickAi", "quickTemplates", "quickImport", "quickCamera"};
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        tiles_[i]->setText(qs(model_->text(tileKeys[i])));
    }
    recentTitle_->setText(qs(model_->text("recentProjects")));
    newProject_->setAccessibleName(qs(model_->text("projCreate")));
    newProject_->setToolTip(newProject_->accessibleName());
    const bool grid = model_->isGrid();
    const QColor accent = toQColor(Palette::accent);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    // The colour is painted into the pixmap, so the icons are drawn anew: in grid mode the grid
    // icon gets the accent and the list icon the muted colour, and in list mode the other way
    // round.
    listButton_->setIcon(glyphIcon(Glyph::List, grid ? secondary : accent));
    gridButton_->setIcon(glyphIcon(Glyph::Grid, grid ? accent : secondary));
    listButton_->setToolTip(qs(model_->text("viewList")));
    gridButton_->setToolTip(qs(model_->text("viewThumbnails")));
    listButton_->setAccessibleName(listButton_->toolTip());
    gridButton_->setAccessibleName(gridButton_->toolTip());
    card_->refresh();
}

// Throws the chips away and makes them again, including the button and the stretch at the end,
// which clearLayout() removes with the rest.
void HomeView::rebuildChips() {
    auto* row = static_cast<QHBoxLayout*>(chips_->layout());
    clearLayout(row);
    for (const CategoryChip& chip : model_->chips()) {
        // A chip that brings no colour of its own is shown in the accent colour.
        const QColor color =
            chip.color.empty() ? toQColor(Palette::accent) : toQColor(colorFromHex(chip.color));
        auto* button = new ChipButton(color, qs(chip.text), chip.selected, chips_);
        button->setObjectName(qs("chip:" + chip.id));
        // The id is copied into the slot because the loop's chip does not live until the click.
        connect(button, &QAbstractButton::clicked, this,
                [this, id = chip.id] { model_->selectCategory(id); });
        row->addWidget(button);
    }
    auto* manage =
        new QPushButton(symbolIcon("folder", *this), qs(model_->text("catManage")), chips_);
    manage->setObjectName(QStringLiteral("manageChips"));
    connect(manage, &QPushButton::clicked, this, [this] { model_->openCategories(); });
    row->addWidget(manage);
    row->addStretch(1);
}

// Gives both project groups a new container of the wanted kind, a two-column grid or a list. The
// tiles are children of the old container and go with it, so placeGroup() has to run afterwards to
// fill the new ones.
void HomeView::makeGroupBoxes(bool grid) {
    auto* column = static_cast<QVBoxLayout*>(projects_->layout());
    // The toggle is made once and survives later switches between list and grid. It marks the
    // border between the active and the archived projects.
    if (archiveToggle_ == nullptr) {
        archiveToggle_ = new QPushButton(projects_);
        archiveToggle_->setObjectName(QStringLiteral("archiveToggle"));
        archiveToggle_->setFlat(true);
        archiveToggle_->setStyleSheet(QStringLiteral("text-align:left;font-weight:600;"));
        connect(archiveToggle_, &QPushButton::clicked, this, [this] { model_->toggleArchived(); });
        column->addWidget(archiveToggle_);
    }
    for (TileGroup* group : {&active_, &archived_}) {
        auto* box = new QWidget(projects_);
        if (grid) {
            auto* cells = new QGridLayout(box);
            cells->setContentsMargins(0, 0, 0, 0);
            cells->setSpacing(10);
            cells->setColumnStretch(0, 1);
            cells->setColumnStretch(1, 1);
        } else {
            auto* rows = new QVBoxLayout(box);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(column->spacing());
        }
        if (group->box != nullptr) {
            // replaceWidget() returns the old layout item to the caller and does not delete the
            // old widget, so both are deleted here. The new box takes over the same position.
            delete column->replaceWidget(group->box, box);
            delete group->box;
        } else {
            // On the first run the column holds just the toggle. The active box goes in at index
            // 0, in front of it, and the archived box at the end, which gives active, toggle,
            // archived.
            column->insertWidget(
                group == &active_ ? column->indexOf(archiveToggle_) : column->count(), box);
        }
        group->box = box;
        group->tiles.clear();
    }
    // placeGroup() reads this value when it creates tiles, and rebuildProjects() compares it with
    // the model to see whether the boxes still fit.
    groupsAreGrids_ = grid;
}

// An existing card is dropped on each call, even if a new one follows, so its texts and icons are
// fresh after every rebuild.
void HomeView::placeEmptyState(bool shown) {
    if (emptyState_) {
        // deleteLater() takes effect in a later turn of the event loop; hiding the card makes it
        // give up its place in the column right away.
        emptyState_->hide();
        emptyState_->deleteLater();
    }
    if (!shown) {
        return;
    }
    auto* empty = new CardStyle(projects_);
    empty->setObjectName(QStringLiteral("emptyState"));
    auto* inner = new QVBoxLayout(empty);
    inner->setSpacing(10);
    auto* folder = new QLabel(empty);
    folder->setPixmap(symbolIcon("folder", *this).pixmap(28, 28));
    inner->addWidget(folder, 0, Qt::AlignHCenter);
    auto* title = new QLabel(qs(model_->text("noProjects")), empty);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    inner->addWidget(title, 0, Qt::AlignHCenter);
    auto* hint = new QLabel(qs(model_->text("noProjectsHint")), empty);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    hint->setForegroundRole(QPalette::PlaceholderText);
    inner->addWidget(hint);
    // White, to match the button's fixed white text on blue, whatever the theme is.
    auto* create = new QPushButton(glyphIcon(Glyph::Plus, Qt::white),
                                   qs(model_->text("createProject")), empty);
    create->setObjectName(QStringLiteral("emptyCreate"));
    create->setStyleSheet(
        QStringLiteral("QPushButton{background:#4F7CFF;color:white;border:none;border-radius:8px;"
                       "padding:8px;font-weight:600;}"));
    connect(create, &QPushButton::clicked, this, [this] { model_->tapNewProject(); });
    inner->addWidget(create);
    auto* import = new QPushButton(glyphIcon(Glyph::Import, toQColor(Palette::accent)),
                                   qs(model_->text("quickImport")), empty);
    import->setObjectName(QStringLiteral("emptyImport"));
    connect(import, &QPushButton::clicked, this, [this] { model_->tapImport(); });
    inner->addWidget(import);
    // Index 0 puts the card above the active box and the archive toggle.
    static_cast<QVBoxLayout*>(projects_->layout())->insertWidget(0, empty);
    emptyState_ = empty;
}

// Matches the group's present tiles to the new project list by id. Known projects keep their tile,
// new ones get one, and tiles whose project is no longer listed are removed.
void HomeView::placeGroup(TileGroup& group, const ProjectList& projects,
                          const std::vector<ProjectCategory>& ordered, bool archived) {
    // The keys point into the ids held by the tiles' own projects and are valid only while those
    // projects are.
    std::unordered_map<std::string_view, ProjectTile*> kept;
    for (const QPointer<ProjectTile>& tile : group.tiles) {
        if (tile) {
            kept.emplace(tile->project().id, tile.data());
        }
    }
    std::vector<QPointer<ProjectTile>> tiles;
    tiles.reserve(projects.size());
    for (const SharedProject& project : projects) {
        const QString subtitle = qs(model_->subtitle(*project, ordered));
        ProjectTile* tile = nullptr;
        if (auto found = kept.find(project->id); found != kept.end()) {
            tile = found->second;
            // Taken out before refresh() hands the tile a new project, as the key refers to the
            // old one. What remains in the map after the loop is what has to go.
            kept.erase(found);
            tile->refresh(project, subtitle);
        } else {
            tile =
                new ProjectTile(*model_, project, subtitle, *groupsAreGrids_, archived, group.box);
            tile->setMenuRequest([this](const Project& p, const QPoint& at) { showMenu(p, at); });
        }
        tiles.emplace_back(tile);
    }
    // These projects were deleted, filtered out or moved to the other group, or the archive was
    // folded. The tiles are hidden at once because their deletion waits for the event loop.
    for (const auto& [id, gone] : kept) {
        gone->hide();
        gone->deleteLater();
    }
    // The layout is touched only if the tiles or their order changed. When a project was merely
    // edited, the tiles stay where they are.
    if (tiles != group.tiles) {
        QLayout* layout = group.box->layout();
        // takeAt() passes the layout item to the caller. Deleting the item does not delete the
        // tile, which stays a child of the box and is added again below.
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item;
        }
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            if (auto* cells = qobject_cast<QGridLayout*>(layout)) {
                // Two cells to a row: tile 3 goes to row 1, column 1, and tile 4 to row 2, column
                // 0.
                cells->addWidget(tiles[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
            } else {
                layout->addWidget(tiles[i]);
            }
        }
    }
    group.tiles = std::move(tiles);
    // An empty group is hidden so that it takes no space in the column, and a newly made box with
    // tiles is shown by the same call.
    group.box->setVisible(!projects.empty());
}

// Rows and cards are updated in place, so what the user holds (a revealed swipe button, a press
// under way, the focus) stays across the changes of other projects.
void HomeView::rebuildProjects() {
    const std::vector<ProjectCategory> ordered = model_->orderedCategories();
    const ProjectList active = model_->activeProjects();
    const ProjectList archived = model_->archivedProjects();
    // groupsAreGrids_ has no value before the first run, which makes it unequal to both true and
    // false, so the boxes are made then and afterwards on a change of layout.
    if (groupsAreGrids_ != model_->isGrid()) {
        makeGroupBoxes(model_->isGrid());
    }
    // Archived projects do not count here: the card appears when no active one is listed, even if
    // the archive has some. This must follow makeGroupBoxes(), which places the first boxes.
    placeEmptyState(active.empty());
    placeGroup(active_, active, ordered, false);
    archiveToggle_->setVisible(!archived.empty());
    archiveToggle_->setText(qs(model_->archivedHeader(archived.size())) + QStringLiteral("  ") +
                            (model_->showArchived() ? QStringLiteral("▴") : QStringLiteral("▾")));
    // A folded archive is passed as an empty list, so placeGroup() removes its tiles and hides the
    // box, while the toggle above still shows the real count.
    placeGroup(archived_, model_->showArchived() ? archived : ProjectList{}, ordered, true);
}

// Finds tiles that exist at present, so a project in the folded archive gives null, just like an
// unknown id.
ProjectTile* HomeView::tileOf(const std::string& projectId) const {
    for (const TileGroup* group : {&active_, &archived_}) {
        for (const QPointer<ProjectTile>& tile : group->tiles) {
            if (tile && tile->project().id == projectId) {
                return tile;
            }
        }
    }
    return nullptr;
}

void HomeView::showMenu(const Project& project, const QPoint& at) {
    // At most one project menu exists at a time. With no earlier menu this deletes null, which
    // does nothing.
    delete menu_.data();
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("projectMenu"));
    for (const HomeMenuEntry& entry : model_->menu(project)) {
        // The icon is looked up in the platform's icon theme and stays empty if the theme has no
        // such name; the entry then shows its label alone.
        QAction* action =
            menu_->addAction(QIcon::fromTheme(QString::fromLatin1(
                                 entry.symbol.data(), static_cast<qsizetype>(entry.symbol.size()))),
                             qs(entry.label));
        action->setObjectName(QString::number(static_cast<int>(entry.action)));
        // The project is copied into the slot because popup() returns before the user chooses, and
        // the caller's reference may be gone by then.
        connect(action, &QAction::triggered, this,
                [this, project, what = entry.action] { model_->choose(project, what); });
        // The separator is inserted before the entry, which sets it apart from the ones above.
        if (entry.destructive) {
            menu_->insertSeparator(action);
        }
    }
    menu_->popup(at);
}

// Returns the first open sheet in this fixed order. The delete confirmation and the file importer
// are not among them and have their own accessors.
QDialog* HomeView::sheet() const {
    for (const QPointer<QDialog>& slot : {create_, edit_, categories_, move_, messages_, cases_}) {
        if (slot) {
            return slot.data();
        }
    }
    return nullptr;
}

QMessageBox* HomeView::deleteConfirmation() const {
    return qobject_cast<QMessageBox*>(confirm_.data());
}

QFileDialog* HomeView::importer() const {
    return qobject_cast<QFileDialog*>(importer_.data());
}

// Ties each dialog slot to one condition of the model: the flag says whether the dialog should be
// there, the next function builds it, and the last one tells the model how it ended. It runs on
// each change of the model.
void HomeView::syncSheets() {
    HomeModel& m = *model_;
    syncSurface(
        create_, m.showCreate(), [&] { return new ProjectSheetDialog(m, true, this); },
        [&m](QDialog&) { m.createDismissed(); }, this);
    // The same class as the create sheet, but shown while the model has a project under edit,
    // which the dialog reads for its fields.
    syncSurface(
        edit_, m.editing().has_value(), [&] { return new ProjectSheetDialog(m, false, this); },
        [&m](QDialog&) { m.editDismissed(); }, this);
    syncSurface(
        categories_, m.showCategories(), [&] { return new CategoryManagerDialog(m, this); },
        [&m](QDialog&) { m.categoriesDismissed(); }, this);
    syncSurface(
        move_, m.moving().has_value(), [&] { return new MoveSheetDialog(m, this); },
        [&m](QDialog&) { m.moveDismissed(); }, this);
    syncSurface(
        messages_, m.showMessages(), [&] { return new MessagesDialog(store_, this); },
        [&m](QDialog&) { m.messagesDismissed(); }, this);
    syncSurface(
        cases_, m.showCases(),
        [&] {
            return makeCasesSheet(
                store_, [&m] { m.casesOpenEditor(); }, this);
        },
        [&m](QDialog&) { m.casesDismissed(); }, this);
    // The message can read pendingDelete() without a check because the dialog is wanted only while
    // that value is set.
    syncSurface(
        confirm_, m.pendingDelete().has_value(),
        [&] {
            auto* box = new QMessageBox(QMessageBox::Warning, qs(m.text("deleteProjectTitle")),
                                        qs(projectDeleteMessage(*m.pendingDelete(), m.lookup())),
                                        QMessageBox::NoButton, this);
            box->setObjectName(QStringLiteral("deleteConfirmation"));
            box->setWindowModality(Qt::WindowModal);
            // The role matters beyond the look: the dismissal handler recognises a confirmed
            // delete by it.
            box->addButton(qs(m.text("delete")), QMessageBox::DestructiveRole)
                ->setObjectName(QStringLiteral("confirmDelete"));
            box->addButton(qs(m.text("cancel")), QMessageBox::RejectRole)
                ->setObjectName(QStringLiteral("cancelDelete"));
            keepTitleWhole(*box);
            return box;
        },
        [&m](QDialog& dialog) {
            // The cast holds because this slot is filled with nothing but the QMessageBox built
            // above. clickedButton() is null if the box ended without a button, and that counts as
            // cancelled, as does the reject button.
            auto& box = static_cast<QMessageBox&>(dialog);
            const bool confirmed =
                box.clickedButton() != nullptr &&
                box.buttonRole(box.clickedButton()) == QMessageBox::DestructiveRole;
            confirmed ? m.deleteConfirmed() : m.deleteCancelled();
        },
        this);
    syncSurface(
        importer_, m.showImporter(),
        [&] {
            QFileDialog* dialog = newFileDialog(this);
            dialog->setObjectName(QStringLiteral("homeImporter"));
            dialog->setFileMode(QFileDialog::ExistingFile);
            QStringList filters;
            for (const std::string& filter : importerNameFilters()) {
                filters << qs(filter);
            }
            dialog->setNameFilters(filters);
            dialog->setWindowModality(Qt::WindowModal);
            return dialog;
        },
        [&m](QDialog& dialog) {
            auto& files = static_cast<QFileDialog&>(dialog);
            const QStringList chosen = files.selectedFiles();
            // The result is checked as well as the list, because a cancelled file dialog can still
            // name a selected file. The early return makes sure the model hears either
            // importerClosed() or importChosen(), not both.
            if (files.result() != QDialog::Accepted || chosen.isEmpty()) {
                m.importerClosed();
                return;
            }
            // The dialog is in ExistingFile mode, so the first entry is the whole choice.
            m.importChosen(std::filesystem::path(chosen.front().toStdString()));
        },
        this);
}

}  // namespace pelkor
