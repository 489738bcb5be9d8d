// node_bar_view.cpp - The node bar: a 40 pt column of the ten node commands beside the canvas
// while the node tool is on, and the glyphs drawn for them.
#include "desktop/bars/node_bar_view.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/bars/styled_icon.h"
#include "desktop/model/nodes/node_bar.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/style/theme_palette.h"
#include "i18n/palette.h"

namespace pelkor {

namespace {

// Shows a fixed-width column of node command buttons and draws their glyphs as vector strokes. The
// bar makes one button per model item; a click runs the command by its id against the tools.
// Signals from the tools, the workspace and the store lead back to sync(), which asks the model
// for texts, enabled state and active mode, and the buttons paint from that. Sizes are fixed apart
// from the select arrow, which follows the icon scale.
constexpr int kBarWidth = 40;
constexpr int kCell = 30;
constexpr double kIcon = 24;
constexpr double kSelectGlyph = 22;  // the arrow symbol's box at icon scale 1
constexpr int kGripHeight = 8;
constexpr double kDisabledOpacity = 0.3;

// These accents are the same in light and dark themes; the other strokes take the ink passed in.
const QColor kMarkRed = QColor::fromRgbF(0.92f, 0.1f, 0.1f);
const QColor kPlusGreen = QColor::fromRgbF(0.1f, 0.72f, 0.15f);
const QColor kHandleCyan = QColor::fromRgbF(0.05f, 0.75f, 0.9f);

QPen roundPen(const QColor& color, double width) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Leaves the painter with no pen and no brush. Clearing the brush keeps later rectangles and paths
// hollow, but a caller must set a pen again before it strokes anything more.
void dot(QPainter& p, QPointF at, double r, const QColor& fill) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(at, r, r);
    p.setBrush(Qt::NoBrush);
}

}  // namespace

// Works in unit coordinates: at() maps 0 to 1 across the centred square, with y growing downwards,
// and pen widths are fractions of its side s. In a 24 unit frame, at(0.5, 0.2) lies 12 right of
// and 4.8 below the corner, and the bold pen is 1.92 wide. The painter's state is saved and
// restored around the drawing, so the caller's pen, brush and transform survive.
void paintNodeIcon(QPainter& painter, const QRectF& frame, const std::string& id,
                   const QColor& ink) {
    const double s = std::min(frame.width(), frame.height());
    const QPointF o(frame.center().x() - s / 2, frame.center().y() - s / 2);
    const auto at = [&](double x, double y) { return o + QPointF(x * s, y * s); };
    QColor grey = ink;
    grey.setAlphaF(0.55f);
    const QPen bold = roundPen(ink, 0.08 * s);
    const QPen thin = roundPen(grey, 0.06 * s);
    const QPen mark = roundPen(kMarkRed, 0.09 * s);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // An arch shared by the break and smooth glyphs. Its top is at the middle, where y is (0.8 + 3
    // * 0.2 + 3 * 0.2 + 0.8) / 8 = 0.35.
    QPainterPath curve;
    curve.moveTo(at(0.1, 0.8));
    curve.cubicTo(at(0.25, 0.2), at(0.75, 0.2), at(0.9, 0.8));
    if (id == "insert" || id == "delete") {
        painter.setPen(bold);
        painter.drawLine(at(0.1, 0.7), at(0.9, 0.7));
        // The hollow square spans 0.58 to 0.82 in y, so its centre sits on the line at 0.7.
        painter.drawRect(QRectF(at(0.38, 0.58), QSizeF(0.24 * s, 0.24 * s)));
        // Both ids share the horizontal bar; insert adds the upright that turns the minus into a
        // plus.
        painter.setPen(roundPen(id == "insert" ? kPlusGreen : kMarkRed, 0.1 * s));
        painter.drawLine(at(0.3, 0.25), at(0.7, 0.25));
        if (id == "insert") {
            painter.drawLine(at(0.5, 0.05), at(0.5, 0.45));
        }
    } else if (id == "break") {
        painter.setPen(bold);
        painter.drawPath(curve);
        painter.setPen(mark);
        painter.drawLine(at(0.38, 0.2), at(0.62, 0.44));
        painter.drawLine(at(0.62, 0.2), at(0.38, 0.44));
    } else if (id == "smooth") {
        painter.setPen(bold);
        painter.drawPath(curve);
        painter.setPen(thin);
        // The handle line at 0.36 all but touches the top of the arch at 0.35, so it reads as a
        // tangent. The dots come last to cover the line's ends and middle.
        painter.drawLine(at(0.15, 0.36), at(0.85, 0.36));
        dot(painter, at(0.5, 0.36), 0.08 * s, ink);
        dot(painter, at(0.15, 0.36), 0.07 * s, kHandleCyan);
        dot(painter, at(0.85, 0.36), 0.07 * s, kHandleCyan);
    } else if (id == "corner") {
        QPainterPath sharp;
        sharp.moveTo(at(0.1, 0.85));
        sharp.quadTo(at(0.3, 0.3), at(0.5, 0.2));
        sharp.lineTo(at(0.9, 0.85));
        painter.setPen(bold);
        painter.drawPath(sharp);
        dot(painter, at(0.5, 0.2), 0.1 * s, kMarkRed);
    } else if (id == "join") {
        // Two mirrored arcs stop short of each other, at 0.38 and 0.62, and small arrows above
        // them point into the gap.
        painter.setPen(bold);
        QPainterPath left;
        left.moveTo(at(0.05, 0.8));
        left.quadTo(at(0.15, 0.4), at(0.38, 0.45));
        QPainterPath right;
        right.moveTo(at(0.95, 0.8));
        right.quadTo(at(0.85, 0.4), at(0.62, 0.45));
        painter.drawPath(left);
        painter.drawPath(right);
        painter.setPen(thin);
        painter.drawLine(at(0.3, 0.2), at(0.45, 0.2));
        painter.drawLine(at(0.45, 0.2), at(0.39, 0.13));
        painter.drawLine(at(0.7, 0.2), at(0.55, 0.2));
        painter.drawLine(at(0.55, 0.2), at(0.61, 0.13));
        dot(painter, at(0.38, 0.45), 0.08 * s, kMarkRed);
        dot(painter, at(0.62, 0.45), 0.08 * s, kMarkRed);
    } else if (id == "curve" || id == "line") {
        QPainterPath bent;
        bent.moveTo(at(0.15, 0.85));
        bent.cubicTo(at(0.15, 0.3), at(0.5, 0.15), at(0.85, 0.15));
        const bool toCurve = id == "curve";
        painter.setPen(toCurve ? thin : bold);
        painter.drawPath(bent);
        painter.setPen(toCurve ? bold : thin);
        painter.drawLine(at(0.15, 0.85), at(0.85, 0.15));
        dot(painter, at(0.15, 0.85), 0.07 * s, ink);
    } else if (id == "align") {
        painter.setPen(thin);
        // Moves the origin to the centre so that the thin square turns about its own middle. The
        // rotation and the shift are then undone in reverse order, because the upright square is
        // placed with at(), which expects the caller's coordinates.
        painter.translate(frame.center());
        painter.rotate(-12);
        painter.drawRect(QRectF(-0.3 * s, -0.3 * s, 0.6 * s, 0.6 * s));
        painter.rotate(12);
        painter.translate(-frame.center());
        painter.setPen(roundPen(ink, 0.1 * s));
        painter.drawRect(QRectF(at(0.22, 0.22), QSizeF(0.56 * s, 0.56 * s)));
    }
    painter.restore();
}

// One command: its glyph in a 30 pt cell, tinted with the accent while its mode is on, faded
// while disabled.
class NodeBarButton : public QAbstractButton {
  public:
    // The object name is built from id_, since the id parameter has already been moved from.
    NodeBarButton(std::string id, double iconScale, QWidget* parent)
        : QAbstractButton(parent), id_(std::move(id)), iconScale_(iconScale) {
        setObjectName(QString::fromStdString("node." + id_));
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(kCell, kCell);
    }

    const std::string& id() const { return id_; }
    void setActive(bool active) {
        if (active != active_) {
            active_ = active;
            update();
        }
    }
    bool active() const { return active_; }

  protected:
    // The tint is painted before the opacity is lowered, so a disabled button whose mode is on
    // fades its glyph but not its tint. The opacity multiplies with the glyph's own alpha: the
    // grey strokes at 0.55 end up at about 0.165.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (active_) {
            QColor accent = toQColor(Palette::accent);
            accent.setAlphaF(0.25f);
            QPainterPath round;
            round.addRoundedRect(QRectF(rect()), 6, 6);
            painter.fillPath(round, accent);
        }
        painter.setOpacity(isEnabled() ? 1.0 : kDisabledOpacity);
        const QColor ink = toQColor(Palette::ink(isDarkPalette(palette())));
        const QPointF centre = QRectF(rect()).center();
        // This id has no branch in paintNodeIcon(), which would draw nothing for it. The symbol
        // grows with the icon scale but is held to the cell: at 1.5 it would be 33 and is cut to
        // 30.
        if (id_ == "select") {
            const double side = std::min(kSelectGlyph * iconScale_, double{kCell});
            paintSymbol(painter, QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side),
                        "cursorarrow", ink);
        } else {
            paintNodeIcon(painter,
                          QRectF(centre.x() - kIcon / 2, centre.y() - kIcon / 2, kIcon, kIcon), id_,
                          ink);
        }
    }

  private:
    std::string id_;
    double iconScale_;
    bool active_ = false;
};

// Keeps a reference to the tools, which must outlive the bar. The set of buttons and the id each
// one runs are settled here; sync() only refreshes their state.
MacNodeBar::MacNodeBar(AppStore& store, MacWS& ws, MacTools& tools, double iconScale,
                       QWidget* parent)
    : QWidget(parent), tools_(tools), iconScale_(iconScale) {
    setObjectName(QStringLiteral("nodeBar"));
    setFixedWidth(kBarWidth);
    setBackgroundRole(QPalette::AlternateBase);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 2, 4, 0);
    column->setSpacing(3);
    // Reserves the strip at the top where paintEvent() draws the grip dots.
    column->addSpacing(kGripHeight);
    for (const NodeBarItem& item : nodeBarItems()) {
        auto* button = new NodeBarButton(item.id, iconScale_, this);
        column->addWidget(button, 0, Qt::AlignHCenter);
        buttons_.push_back(button);
        // Hides an open tip as soon as the mouse goes down, before the click runs the command.
        connect(button, &QAbstractButton::pressed, this, [] { QToolTip::hideText(); });
        // Copies the id into the handler, because item does not outlive the loop.
        connect(button, &QAbstractButton::clicked, this,
                [this, id = item.id] { runNodeCommand(id, tools_); });
    }
    column->addStretch(1);
    toolsConnection_ = tools_.changed().connect([this] { sync(); });
    wsConnection_ = ws.changed().connect([this](WsChange) { sync(); });
    storeConnection_ = store.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState)) {
            sync();
        }
    });
    // The buttons start with only an id, so this first pass gives them their tips, names and
    // states.
    sync();
}

// Returns null when no button has the id.
QAbstractButton* MacNodeBar::button(const std::string& id) const {
    for (NodeBarButton* b : buttons_) {
        if (b->id() == id) {
            return b;
        }
    }
    return nullptr;
}

// Matches items to buttons by position. Each button runs the id it was built with but gets its
// state from the item at its index, so nodeBarItems() must keep a stable order.
void MacNodeBar::sync() {
    const std::vector<NodeBarItem> items = nodeBarItems();
    for (std::size_t i = 0; i < items.size() && i < buttons_.size(); ++i) {
        const NodeBarItem& item = items[i];
        NodeBarButton* b = buttons_[i];
        // The key is added in brackets only when there is one, so a title "T" with key "K" gives
        // "T  (K)" above the detail line.
        const std::string letter = item.key.empty() ? "" : "  (" + item.key + ")";
        b->setToolTip(QString::fromStdString(item.title + letter + "\n" + item.detail));
        b->setAccessibleName(QString::fromStdString(item.title));
        b->setEnabled(nodeCommandEnabled(item.id, tools_));
        b->setActive(nodeModeActive(item.id, tools_));
        b->update();
    }
}

// Draws six grip dots centred across the bar. The row is 6 * 1.6 + 5 * 2 = 19.6 wide, so in a
// width of 40 it starts at x = 10.2. The 2 in y repeats the layout's top margin and must change
// with it; the dots then sit at 2 + (8 - 1.6) / 2 = 5.2.
void MacNodeBar::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor grey = toQColor(Palette::ink(isDarkPalette(palette())));
    grey.setAlphaF(0.5f);
    constexpr double kDot = 1.6;
    constexpr double kGap = 2;
    constexpr int kDots = 6;
    const double rowWidth = kDots * kDot + (kDots - 1) * kGap;
    double x = (width() - rowWidth) / 2;
    const double y = 2 + (kGripHeight - kDot) / 2;
    for (int i = 0; i < kDots; ++i, x += kDot + kGap) {
        painter.fillRect(QRectF(x, y, kDot, kDot), grey);
    }
}

}  // namespace pelkor
