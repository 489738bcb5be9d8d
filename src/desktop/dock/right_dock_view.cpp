// right_dock_view.cpp - The right-hand dock of the workspace window: an upper and a lower area,
// each with its title, panel and tab strip, and the line that sizes the lower one.
#include "desktop/dock/right_dock_view.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/bars/styled_icon.h"
#include "desktop/dock/console_panel_view.h"
#include "desktop/dock/cuts_panel_view.h"
#include "desktop/dock/library_panel_view.h"
#include "desktop/dock/mac_splitter_view.h"
#include "desktop/dock/macros_panel_view.h"
#include "desktop/dock/panel_tabs.h"
#include "desktop/dock/sim_panel_view.h"
#include "desktop/dock/var_text_panel_view.h"
#include "desktop/house/house_style.h"
#include "desktop/job/laser_panel_view.h"
#include "desktop/machine/move_panel_view.h"
#include "desktop/model/dock/right_dock.h"
#include "desktop/model/machine/mac_jog.h"
#include "desktop/model/menus/mac_menu.h"
#include "desktop/model/prefs/mac_prefs.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/style/placeholder_view.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

// Stacks an upper and a lower group of title, area and tab strip around a splitter and keeps them
// in step with the workspace, the menu and the store. A tab click is written to the workspace, and
// the dock swaps panels when the workspace reports a panel change. A new language in the store
// renames the tabs and rebuilds both panels. The lower area has a fixed height, worked out again
// when the dock, the menu or the laser content changes, and the upper area takes what is left.
constexpr int kLaserMargin = 8;

// Stands for a panel that a later version of the dock draws.
QWidget* placeholderPanel(const std::string& title, QWidget* parent) {
    auto* view = new PlaceholderView(parent);
    view->setObjectName(QStringLiteral("panelPlaceholder"));
    view->setTexts(qs(title), qs(macWorkspaceText("notAvailable")));
    return view;
}

// The camera tab says for good that this version has no camera.
QWidget* cameraNotice(double fontScale, QWidget* parent) {
    auto* notice = new QWidget(parent);
    notice->setObjectName(QStringLiteral("cameraNotice"));
    auto* column = new QVBoxLayout(notice);
    column->setSpacing(8);
    column->addStretch(1);
    auto* symbol = new QLabel(notice);
    const bool dark = isDarkPalette(notice->palette());
    symbol->setPixmap(QPixmap::fromImage(styledIconImage("wrench.and.screwdriver.fill", 28, false,
                                                         dark, notice->devicePixelRatioF())));
    symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol);
    auto* text = new QLabel(
        qs(macWorkspaceText("camera") + " \u2013 " + macWorkspaceText("notAvailable")), notice);
    text->setFont(houseFont(static_cast<int>(std::lround(14 * fontScale))));
    text->setForegroundRole(QPalette::PlaceholderText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch(1);
    return notice;
}

QWidget* fill(QWidget* area, QWidget* panel) {
    // The unchecked cast relies on bareColumn having given the area its layout, which the
    // constructor does before any panel is shown.
    auto* layout = static_cast<QVBoxLayout*>(area->layout());
    layout->addWidget(panel);
    return panel;
}

QVBoxLayout* bareColumn(QWidget* owner) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

}  // namespace

// Members are initialised in the order of the header, so fontScale_ must stay declared ahead of
// the titles and strips that read it here.
MacRightPanels::MacRightPanels(AppStore& store, MacWS& ws, MacMenu& menu, MacPrefs& prefs,
                               MacJog* jog, MacroRunner* macros, JobPanel* jobPanel,
                               QWidget* parent)
    : QWidget(parent),
      store_(store),
      ws_(ws),
      menu_(menu),
      jog_(jog),
      macros_(macros),
      jobPanel_(jobPanel),
      fontScale_(prefs.fontScale()),
      upperTitle_(new PanelTitle(QString(), fontScale_, this)),
      upperArea_(new QWidget(this)),
      upperTabs_(new MacPanelTabs(
          upperDockTabs(), ws.topTab(), [this](std::string id) { ws_.setTopTab(std::move(id)); },
          fontScale_, this)),
      splitter_(new MacSplitter(menu, false, this)),
      lowerTitle_(new PanelTitle(QString(), fontScale_, this)),
      lowerArea_(new QWidget(this)),
      lowerTabs_(new MacPanelTabs(
          lowerDockTabs(), ws.laserTab(),
          [this](std::string id) { ws_.setLaserTab(std::move(id)); }, fontScale_, this)) {
    setObjectName(QStringLiteral("rightDock"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    upperTabs_->setObjectName(QStringLiteral("upperTabs"));
    lowerTabs_->setObjectName(QStringLiteral("lowerTabs"));
    bareColumn(upperArea_);
    bareColumn(lowerArea_);
    upperArea_->setMinimumHeight(0);
    // With no minimum and an ignored height hint, a tall upper panel cannot push the lower area
    // out of place; the stretch factor below gives this area the remaining height.
    upperArea_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);

    QVBoxLayout* column = bareColumn(this);
    column->addWidget(upperTitle_);
    column->addWidget(upperArea_, 1);
    column->addWidget(upperTabs_);
    column->addWidget(splitter_);
    column->addWidget(lowerTitle_);
    column->addWidget(lowerArea_);
    column->addWidget(lowerTabs_);

    // Noted before the first panels are made, so that only a later change of language counts as
    // one.
    language_ = store_.state().settings.language;
    showPanels();
    // Other state covers more than the language, hence the comparison. The queued call has the
    // dock as its context, so Qt drops it if the dock is destroyed first.
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState) &&
            store_.state().settings.language != language_) {
            // After this notification has reached the workspace, whose texts follow the
            // language from then on.
            QMetaObject::invokeMethod(
                this, [this] { followLanguage(); }, Qt::QueuedConnection);
        }
    });
    wsConnection_ = ws_.changed().connect([this](WsChange change) {
        if (touches(change, WsChange::Panels)) {
            showPanels();
        }
    });
    // The height wanted for the lower area is read from the menu's laserH, so a change there must
    // lead to a new sizing.
    menuConnection_ = menu_.changed().connect([this] { sizeLowerArea(); });
}

MacRightPanels::~MacRightPanels() {
    // The signals are cut first so that none can call into a dock that is being taken apart. The
    // child widgets are destroyed later, by the QWidget base, so the event filter is also removed
    // while this object is still whole.
    storeConnection_.reset();
    wsConnection_.reset();
    menuConnection_.reset();
    if (laserContent_ != nullptr) {
        laserContent_->removeEventFilter(this);
    }
}

// Can be called at any time: showUpper and showLower return early when their panel already stands,
// so a change of one tab leaves the other area's panel and its state alone.
void MacRightPanels::showPanels() {
    upperTabs_->setSelected(ws_.topTab());
    lowerTabs_->setSelected(ws_.laserTab());
    showUpper(upperPanelId(ws_.topTab()));
    showLower(lowerPanelId(ws_.laserTab()));
}

void MacRightPanels::followLanguage() {
    const std::string& language = store_.state().settings.language;
    // Two quick changes can queue two calls; the first adopts the latest language and the second
    // ends here.
    if (language == language_) {
        return;
    }
    language_ = language;
    upperTabs_->setTitles(upperDockTabs());
    lowerTabs_->setTitles(lowerDockTabs());
    // The panels take their texts when they are made: make them again.
    upperId_.clear();
    // With the ids emptied, the early returns in showUpper and showLower no longer match, so both
    // panels are rebuilt although the chosen tabs are the same.
    lowerId_.clear();
    showPanels();
}

void MacRightPanels::showUpper(const std::string& id) {
    if (id == upperId_ && upperPanel_ != nullptr) {
        return;
    }
    upperId_ = id;
    upperTitle_->setTitle(qs(dockTitle(upperDockTabs(), id)));
    // Deleting a widget also takes it out of its layout, so the new panel is added to an empty
    // column. The old panel is gone before the new one is constructed.
    delete upperPanel_;
    upperPanel_ = fill(upperArea_, makeUpperPanel(id));
}

QWidget* MacRightPanels::makeUpperPanel(const std::string& id) {
    if (id == "cuts") {
        return new MacCutsPanel(store_, ws_, fontScale_, upperArea_);
    }
    if (id == "console") {
        return new MacConsolePanel(store_, ws_, fontScale_, upperArea_);
    }
    if (id == "sim") {
        return new MacSimPanel(store_, ws_, fontScale_, upperArea_);
    }
    if (id == "move" && jog_ != nullptr) {
        return new MacMovePanel(store_, ws_, *jog_, fontScale_, upperArea_);
    }
    // The macros panel needs jog_ as well, because it gets its MacMove from there. When a pointer
    // is missing, control falls through to the placeholder at the end, as it does for an unknown
    // id.
    if (id == "macros" && jog_ != nullptr && macros_ != nullptr) {
        return new MacMacrosPanel(store_, jog_->move(), *macros_, fontScale_, upperArea_);
    }
    if (id == "camera") {
        return cameraNotice(fontScale_, upperArea_);
    }
    if (id == "vartext") {
        return new MacVarTextPanel(store_, ws_, fontScale_, upperArea_);
    }
    return placeholderPanel(dockTitle(upperDockTabs(), id), upperArea_);
}

void MacRightPanels::showLower(const std::string& id) {
    if (id == lowerId_ && lowerPanel_ != nullptr) {
        return;
    }
    lowerId_ = id;
    lowerTitle_->setTitle(qs(dockTitle(lowerDockTabs(), id)));
    // The scroll area inside lowerPanel_ owns laserContent_, so the filter and the pointer must be
    // cleared before the delete below; otherwise eventFilter and the destructor would be left with
    // a dangling pointer.
    if (laserContent_ != nullptr) {
        laserContent_->removeEventFilter(this);
        laserContent_ = nullptr;
    }
    delete lowerPanel_;
    // Any id other than the library leads to the laser panel. Showing the library leaves
    // laserContentH_ at its last measured value.
    if (id == "library") {
        lowerPanel_ = fill(lowerArea_, new MacLibraryPanel(ws_, fontScale_, lowerArea_));
    } else {
        // The laser panel with its margin, in a scroll view; its height is measured so that
        // the area can grow to show all of it.
        auto* scroll = new QScrollArea(lowerArea_);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Made without a parent because setWidget below takes ownership of it.
        laserContent_ = new QWidget;
        laserContent_->setObjectName(QStringLiteral("laserContent"));
        auto* margin = new QVBoxLayout(laserContent_);
        // The margins are part of the measured height: a panel that wants 300 gives 300 + 8 + 8 =
        // 316.
        margin->setContentsMargins(kLaserMargin, kLaserMargin, kLaserMargin, kLaserMargin);
        margin->addWidget(
            jobPanel_ != nullptr
                ? static_cast<QWidget*>(
                      new MacLaserPanel2(store_, *jobPanel_, fontScale_, laserContent_))
                : placeholderPanel(dockTitle(lowerDockTabs(), "laser"), laserContent_));
        laserContent_->installEventFilter(this);
        scroll->setWidget(laserContent_);
        lowerPanel_ = fill(lowerArea_, scroll);
        // Measured here directly, since the filter only measures once a layout request arrives.
        laserContentH_ = laserContent_->sizeHint().height();
    }
    sizeLowerArea();
}

bool MacRightPanels::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends a layout request when something inside the content changes its size needs, which is
    // how a growing laser panel enlarges the area. Only a different height leads to a new sizing,
    // and the event is passed on rather than consumed.
    if (watched == laserContent_ && event->type() == QEvent::LayoutRequest) {
        const double measured = laserContent_->sizeHint().height();
        if (measured != laserContentH_) {
            laserContentH_ = measured;
            sizeLowerArea();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MacRightPanels::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    sizeLowerArea();
}

void MacRightPanels::sizeLowerArea() {
    // The titles, strips and splitter as this toolkit draws them (a wrapped strip is taller).
    int chrome = 0;
    for (QWidget* part : std::initializer_list<QWidget*>{upperTitle_, upperTabs_, splitter_,
                                                         lowerTitle_, lowerTabs_}) {
        const int wanted =
            part->hasHeightForWidth() ? part->heightForWidth(width()) : part->sizeHint().height();
        // Taking the larger of the wanted and the current height reserves room for a strip that
        // has wrapped but not yet been resized: one that is 26 high and wants 52 counts as 52. The
        // dock's column has no margins, so its full width is the right one to ask with.
        chrome += std::max(wanted, part->height());
    }
    const double h = lowerAreaHeight(height(), menu_.laserH(), laserContentH_, chrome);
    lowerArea_->setFixedHeight(static_cast<int>(std::lround(h)));
}

}  // namespace pelkor
