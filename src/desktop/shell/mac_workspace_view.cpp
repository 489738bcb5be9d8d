// mac_workspace_view.cpp - The desktop main window's workspace: bars, tool strip, canvas, dock.
#include "desktop/shell/mac_workspace_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/bars/mac_edit_bar.h"
#include "desktop/bars/mac_tool_strip_view.h"
#include "desktop/bars/mac_toolbar_view.h"
#include "desktop/bars/node_bar_view.h"
#include "desktop/bars/palette_bar_view.h"
#include "desktop/bars/status_bar_view.h"
#include "desktop/canvas/mac_canvas_view.h"
#include "desktop/canvas/mac_handle_hint.h"
#include "desktop/dock/mac_splitter_view.h"
#include "desktop/dock/right_dock_view.h"
#include "desktop/menus/mac_tip_view.h"
#include "desktop/model/bars/mac_tool_strip.h"
#include "desktop/model/bars/mac_toolbar.h"
#include "desktop/model/canvas/canvas_photos.h"
#include "desktop/model/canvas/canvas_scene.h"
#include "desktop/model/canvas/mac_image_cache.h"
#include "desktop/model/menus/escape_key.h"
#include "desktop/model/menus/mac_menu.h"
#include "desktop/model/nodes/node_bar.h"
#include "desktop/model/prefs/mac_prefs.h"
#include "desktop/model/prefs/project_switch_watch.h"
#include "desktop/model/select/tool_overlay.h"
#include "desktop/model/shell/mac_oob_toast.h"
#include "desktop/model/tools/mac_measure.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shell/mac_oob_toast_view.h"
#include "desktop/shell/workspace_presenter.h"
#include "desktop/tools/mac_measure_panel.h"
#include "desktop/tools/mac_tools_host.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

QFrame* divider(QWidget* parent, bool vertical) {
    auto* line = new QFrame(parent);
    line->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// Holds the place of a bar or panel that a later part of the program draws.
QLabel* placeholder(QWidget* parent, const char* name) {
    auto* label = new QLabel(QString::fromStdString(macWorkspaceText("notAvailable")), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setBackgroundRole(QPalette::AlternateBase);
    // Without this a child widget leaves its background role unpainted.
    label->setAutoFillBackground(true);
    label->setMargin(6);
    return label;
}

// Hover cards for the toolbar's buttons (below them), the tool strip's and the node bar's
// (beside them).
void attachTips(MacTip& tip, const MacToolbarView& toolbar, const MacToolStrip& strip,
                const MacNodeBar* nodeBar, QWidget* owner) {
    // Made anew for each column with that column as its owner, since the buttons it is attached to
    // are replaced by every build().
    auto* hover = new MacTipHover(tip, owner);
    for (ToolbarButton* b : toolbar.findChildren<ToolbarButton*>()) {
        hover->attach(
            b, [b] { return b->item().title; }, b->item().tipId, false);
    }
    for (const ToolStripEntry& e : toolStripEntries()) {
        // The id is copied so that the text function keeps its own string after the loop. An entry
        // for which the strip has no button is passed over.
        const std::string id = e.id;
        if (QAbstractButton* b = strip.button(id)) {
            hover->attach(
                b, [id] { return macWorkspaceText(id); }, "t." + id, true);
        }
    }
    if (nodeBar == nullptr) {
        return;
    }
    for (const NodeBarItem& item : nodeBarItems()) {
        if (QAbstractButton* b = nodeBar->button(item.id)) {
            hover->attachCard(
                b,
                [id = item.id] {
                    // Looks the item up by its id whenever the card's text is asked for, so the
                    // text is what nodeBarItems() gives then, not what it gave when attached. An
                    // id no longer listed gives an empty card.
                    for (const NodeBarItem& now : nodeBarItems()) {
                        if (now.id == id) {
                            return MacTipHover::CardText{now.title, now.detail, now.key};
                        }
                    }
                    return MacTipHover::CardText{};
                },
                true);
        }
    }
}

}  // namespace

// The models are made before build(), which draws from them. The parts are passed by value, but
// their reference members still name the shared objects, so the addresses taken here do not point
// into the argument.
MacWorkspaceView::MacWorkspaceView(AppStore& store, WorkspaceParts parts,
                                   std::function<void()> appeared, QWidget* parent)
    : QWidget(parent),
      store_(store),
      parts_(parts),
      appeared_(std::move(appeared)),
      photos_(
          std::make_unique<CanvasPhotos>(store.executor(), store.importsFolder().parent_path())),
      previews_(std::make_unique<MacImageCache>(store.executor())),
      toolbarModel_(std::make_unique<MacToolbar>(parts.ws, &parts.file, parts.systemClipboard)),
      switchWatch_(std::make_unique<ProjectSwitchWatch>(store, parts.ws, parts.prefs)),
      escape_(std::make_unique<EscapeKey>(parts.ws, &parts.menu, &parts.jog, parts.macros,
                                          parts.tools)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A child of this widget and not of the column, so a rebuild leaves it alone. It is made
    // before build(), which raises it above the new column.
    if (parts_.measure != nullptr) {
        measurePanel_ =
            new MacMeasurePanel(*parts_.measure, store_, this);  // for the window's life
    }
    // The presenter is still null during this first build, which is why build() checks it before
    // placing the cover.
    build();
    presenter_ =
        new WorkspacePresenter(store_, parts_.ws, parts_.prefs, parts_.dialogs, parts_.file, *this);
    if (parts_.tools != nullptr) {
        toolsHost_ = new MacToolsHost(store_, parts_.ws, *parts_.tools, parts_.prefs.fontScale(),
                                      parts_.dialogs, *this);
    }
    // A rebuild gives the new canvas its look anyway, so the cheaper look update is needed only
    // when the scales did not change.
    prefsConnection_ = parts_.prefs.changed().connect([this](PrefsChange change) {
        if (touches(change, PrefsChange::UiRev)) {
            build();  // new icon and font scales reach every view this way
        } else if (touches(change, PrefsChange::Record) && canvas_ != nullptr) {
            canvas_->setLook(canvasLookOf(parts_.prefs));
        }
    });
    // The one Escape of the window: two shortcuts on one key would both stay silent.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { escape_->press(); });
    // The menu model holds the dock's visibility and width, the workspace model the current tool.
    // Either can change the work row without a rebuild.
    menuConnection_ = parts_.menu.changed().connect([this] { layoutWorkRow(); });
    wsConnection_ = parts_.ws.changed().connect([this](WsChange change) {
        if (touches(change, WsChange::Tool | WsChange::Options)) {
            layoutWorkRow();
        }
    });
}

// The order matters. The connections go first, so that no signal reaches a half-removed window.
// The column must be deleted by hand: QWidget deletes its children only after this class's members
// are gone, and the canvas still uses photos_ and previews_.
MacWorkspaceView::~MacWorkspaceView() {
    toolsConnection_.reset();
    measureConnection_.reset();
    wsConnection_.reset();
    menuConnection_.reset();
    prefsConnection_.reset();
    delete toolsHost_;
    delete presenter_;
    previewConnection_.reset();
    delete content_;  // before the photos and the toolbar model it draws from
}

// Builds a whole new column beside the old one and swaps them at the end. The view pointers and
// canvas connections are turned to the new views before the old ones are deleted, so none is left
// on a dead widget. Whatever must survive a rebuild has to live outside the column.
void MacWorkspaceView::build() {
    MacWS& ws = parts_.ws;
    const double iconScale = parts_.prefs.iconScale();
    auto* next = new QWidget(this);
    auto* column = new QVBoxLayout(next);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    toolbar_ = new MacToolbarView(store_, ws, *toolbarModel_, iconScale, next);
    column->addWidget(toolbar_);
    column->addWidget(divider(next, false));
    editBar_ = new MacEditBar({store_, ws, parts_.arrange, parts_.menu, &parts_.jog}, false, next);
    column->addWidget(editBar_);
    column->addWidget(divider(next, false));

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    strip_ = new MacToolStrip(store_, ws, parts_.menu, iconScale, next);
    row->addWidget(strip_);
    row->addWidget(divider(next, true));
    MacNodeBar* nodeBar = nullptr;
    if (parts_.tools != nullptr) {
        nodeBar = new MacNodeBar(store_, ws, *parts_.tools, iconScale, next);
        nodeBar_ = nodeBar;
    } else {
        // nodeBar_ is a plain QWidget, so layoutWorkRow() shows and hides the placeholder just
        // like the real bar. The local nodeBar stays null, and attachTips() then skips the node
        // bar's cards.
        nodeBar_ = placeholder(next, "nodeBar");
    }
    if (parts_.tip != nullptr) {
        attachTips(*parts_.tip, *toolbar_, *strip_, nodeBar, next);
    }
    row->addWidget(nodeBar_);
    nodeDivider_ = divider(next, true);
    row->addWidget(nodeDivider_);
    canvas_ = new MacCanvas(store_, ws, *photos_, next);
    // The new canvas starts without its input; input_ carries it over from the last
    // setCanvasInput().
    canvas_->setInput(input_);
    canvas_->setLook(canvasLookOf(parts_.prefs));
    canvas_->setMinimumSize(200, 200);
    showTransformFrame(*canvas_, ws, store_.executor());
    if (MacTools* tools = parts_.tools) {
        // ws is itself a reference, so the capture refers to the shared MacWS and stays valid
        // after build() returns.
        canvas_->hooks().toolOverlay = [&ws, tools] { return toolOverlayDrawing(ws, *tools); };
        toolsConnection_ =
            tools->changed().connect([canvas = canvas_] { canvas->scheduleRefresh(); });
    }
    if (MacMeasure* measure = parts_.measure) {
        strip_->setMeasure(measure);
        canvas_->hooks().measureOverlay = [measure] { return measure->overlay(); };
        measureConnection_ =
            measure->changed().connect([canvas = canvas_] { canvas->scheduleRefresh(); });
    }
    canvas_->hooks().adjustedPhoto = [previews = previews_.get()](const DesignElement& e) {
        return previews->adjustedPreview(e, kCanvasPreviewLimit);
    };
    // A preview that becomes ready later has to be drawn then, so the canvas redraws its elements
    // on this signal.
    previewConnection_ =
        previews_->ready().connect([canvas = canvas_] { canvas->redrawElements(); });
    row->addWidget(canvas_, 1);
    // The old toast view goes with the old canvas, so the pointer is cleared in case no toast is
    // shared now. A notice standing during a rebuild appears in the new view at once, without a
    // second fade.
    toastView_ = nullptr;
    if (MacOOBToast* toast = MacOOBToast::shared()) {
        toastView_ = new MacOOBToastView(*toast, canvas_);
        toastView_->setFontScale(parts_.prefs.fontScale());
    }
    dockDivider_ = divider(next, true);
    row->addWidget(dockDivider_);
    splitter_ = new MacSplitter(parts_.menu, true, next);
    row->addWidget(splitter_);
    dock_ = new MacRightPanels(store_, ws, parts_.menu, parts_.prefs, &parts_.jog, parts_.macros,
                               parts_.jobPanel, next);
    row->addWidget(dock_);
    column->addLayout(row, 1);

    column->addWidget(divider(next, false));
    column->addWidget(new MacPaletteBar(ws, parts_.prefs, parts_.prefs.fontScale(), next));
    column->addWidget(divider(next, false));
    column->addWidget(new MacStatusBar(store_, ws, parts_.prefs.fontScale(), next));

    if (content_ != nullptr) {
        // replaceWidget() keeps the column's place in the layout and hands back the old layout
        // item. The old column itself is deleted separately, with its canvas, toast view and bars.
        delete layout()->replaceWidget(content_, next);  // the old item is ours to free
        delete content_;
    } else {
        layout()->addWidget(next);
    }
    content_ = next;
    // The new column was created after the panel and would lie over it.
    if (measurePanel_ != nullptr) {
        measurePanel_->raise();
    }
    layoutWorkRow();
    if (presenter_ != nullptr) {
        presenter_->placeCover();
    }
}

// Reads everything afresh from the models, so it can run after any change, but only once build()
// has made the views. The plain divider stands in for the splitter while the dock is hidden, so
// the canvas keeps an edge on that side.
void MacWorkspaceView::layoutWorkRow() {
    const bool nodes = parts_.ws.tool() == "nodes";
    nodeBar_->setVisible(nodes);
    nodeDivider_->setVisible(nodes);
    const bool right = parts_.menu.showRight();
    splitter_->setVisible(right);
    dock_->setVisible(right);
    dockDivider_->setVisible(!right);
    // Rounds to the nearest whole width: 279.6 becomes 280, where a plain cast would give 279.
    dock_->setFixedWidth(static_cast<int>(std::lround(parts_.menu.panelW())));
}

// The pointer is kept for later rebuilds and is not owned here, so the input must outlive its use
// or be replaced with null first.
void MacWorkspaceView::setCanvasInput(CanvasInput* input) {
    input_ = input;
    canvas_->setInput(input);
}

void MacWorkspaceView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    MacWS& ws = parts_.ws;
    // This runs at every show, so the store is set only if it differs. It comes before
    // ensureProject(), and the callback runs last, when both are done.
    if (ws.store() != &store_) {
        ws.setStore(&store_);  // also the store's framing shift
    }
    ws.ensureProject();
    if (appeared_) {
        appeared_();
    }
}

void MacWorkspaceView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The cover is placed again for the new size, as build() does after a swap.
    presenter_->placeCover();
}

}  // namespace pelkor
