// mac_tool_strip_view.cpp - The strip of tool buttons at the side of the canvas.
#include "desktop/bars/mac_tool_strip_view.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/bars/styled_icon.h"
#include "desktop/model/menus/mac_menu.h"
#include "desktop/model/tools/mac_measure.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/model/workspace/workspace_helpers.h"
#include "desktop/style/scroll_hints.h"
#include "desktop/style/theme_palette.h"

namespace pelkor {

// One tool: its icon in the icon box and, when captions are shown, the caption below; tinted
// with the accent while current.
class ToolStripToolButton : public QAbstractButton {
  public:
    // Without a focus policy, clicking a tool leaves the keyboard focus where it was.
    explicit ToolStripToolButton(QWidget* parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::NoFocus);
    }

    // Called by sync() for each button; the button has no tool or size before that. The height is
    // the icon box plus caption plus padding on both sides: a box of 30, a font height of 14 and a
    // padding of 3 give 30 + 16 + 6 = 52, or 36 without captions.
    void setTool(const ToolStripTool& tool, const ToolStripSizes& sizes, bool captions) {
        tool_ = tool;
        sizes_ = sizes;
        captions_ = captions;
        setText(QString::fromStdString(tool.caption));
        setToolTip(QString::fromStdString(tool.caption + "\n" + tool.tip));
        const double captionH = captions ? fontMetrics().height() + 2 : 0;
        setFixedSize(
            static_cast<int>(std::lround(sizes.buttonWidth)),
            static_cast<int>(std::lround(sizes.iconBoxH + captionH + 2 * sizes.verticalPadding)));
        // A change of the current tool may alter neither text nor size, so the repaint is
        // requested explicitly.
        update();
    }
    const ToolStripTool& tool() const { return tool_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = isDarkPalette(palette());
        if (tool_.current) {
            QColor accent = QColor::fromRgbF(0.31f, 0.486f, 1.0f);
            accent.setAlphaF(0.25f);
            QPainterPath round;
            round.addRoundedRect(QRectF(rect()), 6, 6);
            painter.fillPath(round, accent);
        }
        const double top = sizes_.verticalPadding;
        // The box is centred across the button and the icon within the box: for a width of 60, a
        // box of 40 and an icon of 24, the box starts at 10 and the icon at 18.
        const QRectF box((width() - sizes_.iconBoxW) / 2, top, sizes_.iconBoxW, sizes_.iconBoxH);
        const QRectF icon(box.center().x() - sizes_.iconSize / 2,
                          box.center().y() - sizes_.iconSize / 2, sizes_.iconSize, sizes_.iconSize);
        paintStyledIcon(painter, icon, tool_.icon, true, dark);
        if (captions_) {
            QFont font = painter.font();
            const QString caption = text();
            // The gap of 2 matches the 2 that setTool() adds to the caption height; change both
            // together.
            const QRectF line(0, box.bottom() + 2, width(), height() - box.bottom() - 2);
            // One line, shrunk down to 0.6 of its size when it is too long.
            const double width = fontMetrics().horizontalAdvance(caption);
            // A caption 80 wide on a line of 60 is scaled by 0.75; one 200 wide would need 0.3 and
            // is held at 0.6. The local width hides the widget's width() from here on.
            if (width > line.width() && width > 0) {
                font.setPointSizeF(font.pointSizeF() * std::max(0.6, line.width() / width));
                painter.setFont(font);
            }
            painter.setPen(toQColor(Palette::ink(dark)));
            painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop, caption);
        }
    }

  private:
    ToolStripTool tool_;
    ToolStripSizes sizes_;
    bool captions_ = true;
};

// Creates the buttons once, one per tool; later changes only pass through sync(), which gives the
// existing buttons new contents.
MacToolStrip::MacToolStrip(AppStore& store, MacWS& ws, MacMenu& menu, double iconScale,
                           QWidget* parent)
    : QWidget(parent), ws_(ws), menu_(menu), iconScale_(iconScale) {
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget(scroll);
    column_ = new QVBoxLayout(inner);
    column_->setContentsMargins(5, 5, 5, 5);
    // No measure is set yet, hence false; this pass only settles the number of buttons and the id
    // each one activates.
    for (const ToolStripTool& tool : toolStripTools(ws_, false)) {
        auto* button = new ToolStripToolButton(inner);
        column_->addWidget(button, 0, Qt::AlignHCenter);
        buttons_.push_back(button);
        connect(button, &QAbstractButton::clicked, this,
                [this, id = tool.id] { activateDesktopTool(ws_, id); });
    }
    // Takes up the spare height, so the buttons stay packed at the top.
    column_->addStretch(1);
    scroll->setWidget(inner);
    new ScrollHints(*scroll, Qt::Vertical);  // owned by the scroll area
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    setBackgroundRole(QPalette::AlternateBase);
    setAutoFillBackground(true);
    // The viewport and the inner widget cover the strip, so they need the same background role to
    // show one colour.
    scroll->viewport()->setBackgroundRole(QPalette::AlternateBase);
    inner->setBackgroundRole(QPalette::AlternateBase);
    wsConnection_ = ws_.changed().connect([this](WsChange change) {
        if (touches(change, WsChange::Tool | WsChange::Options)) {
            sync();
        }
    });
    menuConnection_ = menu_.changed().connect([this] { sync(); });
    storeConnection_ = store.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState)) {
            sync();
        }
    });
    // Gives the buttons their first tools and sizes; until then button() has no ids to match.
    sync();
}

// Compares with the ids from the last sync() and returns null when none matches.
QAbstractButton* MacToolStrip::button(std::string_view id) const {
    for (ToolStripToolButton* b : buttons_) {
        if (b->tool().id == id) {
            return b;
        }
    }
    return nullptr;
}

void MacToolStrip::toggleLabels() {
    // Does not call sync() itself: the redraw is left to the menu's changed signal.
    menu_.setShowToolLabels(!menu_.showToolLabels());
}

void MacToolStrip::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* labels = menu.addAction(QString::fromStdString(toolLabelsMenuText()));
    labels->setCheckable(true);
    labels->setChecked(menu_.showToolLabels());
    connect(labels, &QAction::triggered, this, [this] { toggleLabels(); });
    // Blocks until the menu closes, so the menu can live on the stack.
    menu.exec(event->globalPos());
}

// Null is allowed and means no measure. The object is not owned and sync() reads it each time, so
// it must stay alive until another one or null is set here.
void MacToolStrip::setMeasure(MacMeasure* measure) {
    measure_ = measure;
    // The old connection goes first, so a replaced measure no longer triggers sync().
    measureConnection_.reset();
    if (measure_ != nullptr) {
        measureConnection_ = measure_->changed().connect([this] { sync(); });
    }
    sync();
}

// Recomputes the sizes and tool states from the workspace, menu and measure, then hands them to
// the buttons.
void MacToolStrip::sync() {
    const bool captions = menu_.showToolLabels();
    sizes_ = toolStripSizes(iconScale_, captions);
    column_->setSpacing(static_cast<int>(sizes_.spacing));
    const std::vector<ToolStripTool> tools =
        toolStripTools(ws_, measure_ != nullptr && measure_->isOpen());
    // Tools and buttons are paired by position, while a click uses the id captured in the
    // constructor, so toolStripTools() must keep its order between calls. The double bound guards
    // against lists of different length.
    for (std::size_t i = 0; i < tools.size() && i < buttons_.size(); ++i) {
        buttons_[i]->setTool(tools[i], sizes_, captions);
    }
    setFixedWidth(static_cast<int>(std::lround(sizes_.width)));
}

}  // namespace pelkor
