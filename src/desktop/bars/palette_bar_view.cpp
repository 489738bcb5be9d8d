// palette_bar_view.cpp - The row of 32 layer colour chips under the canvas.
#include "desktop/bars/palette_bar_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "desktop/dock/dock_glyphs.h"
#include "desktop/house/house_style.h"
#include "desktop/model/prefs/mac_prefs.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/style/theme_palette.h"

namespace pelkor {

namespace {

// Shows a row of numbered colour chips that share the width equally. The bar creates the chips
// once; refresh() then gives each one its data from the model and enables or disables the whole
// row. Changes of the workspace or the preferences call refresh(), and a click passes the chip's
// index to the model with the workspace.
constexpr int kChipMinHeight = 24;
constexpr double kChipRadius = 2;

}  // namespace

PaletteChipButton::PaletteChipButton(QFont font, QWidget* parent) : QAbstractButton(parent) {
    setFont(std::move(font));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PaletteChipButton::setChip(const PaletteChip& chip) {
    chip_ = chip;
    setToolTip(QString::fromStdString(chip.help));
    setAccessibleName(QString::fromStdString(chip.help));
    update();
}

// Wide enough for two digits in the chip's font. The height is at least 24 and grows with large
// fonts: a text height of 22 gives 26.
QSize PaletteChipButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QStringLiteral("00")) + 6,
            std::max(kChipMinHeight, metrics.height() + 4)};
}

// Lets chips shrink well below their text so that the row does not force a wide window: 32 chips
// need 32 * 8 + 31 * 2 + 12 = 330.
QSize PaletteChipButton::minimumSizeHint() const {
    return {8, sizeHint().height()};
}

void PaletteChipButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    paintLayerChip(painter, box, toQColor(chip_.color), QString::fromStdString(chip_.label),
                   chip_.whiteText ? QColor(Qt::white) : QColor(Qt::black), font(), kChipRadius);
    // Any border other than Picked is drawn in white.
    if (chip_.border != PaletteChip::Border::None) {
        const QColor stroke = chip_.border == PaletteChip::Border::Picked
                                  ? primaryColour(palette(), 1)
                                  : QColor(Qt::white);
        strokeRounded(painter, box, kChipRadius, stroke, 2);
    }
    // Painted last, so the half-clear window colour fades the fill, the label and the border
    // together towards the bar's background.
    if (!isEnabled()) {
        QPainterPath veil;
        veil.addRoundedRect(box, kChipRadius, kChipRadius);
        QColor dim = palette().color(QPalette::Window);
        dim.setAlphaF(0.45f);
        painter.fillPath(veil, dim);
    }
}

// Both references must outlive the bar. The bold font is made first because each chip takes its
// own copy; 13 is scaled and rounded, so 1.25 gives 16.
MacPaletteBar::MacPaletteBar(MacWS& ws, MacPrefs& prefs, double fontScale, QWidget* parent)
    : QWidget(parent), ws_(ws), prefs_(prefs) {
    setObjectName(QStringLiteral("paletteBar"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    QFont font = houseFont(static_cast<int>(std::lround(13 * fontScale)));
    font.setBold(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(2);
    for (std::int64_t n = 0; n < kPaletteChips; ++n) {
        auto* chip = new PaletteChipButton(font, this);
        chip->setObjectName(QStringLiteral("chip%1").arg(n));
        // The index is captured by value and equals the chip's place in chips_, which is also how
        // refresh() assigns the data.
        QObject::connect(chip, &QAbstractButton::clicked, this,
                         [this, n] { paletteChipClicked(ws_, n); });
        row->addWidget(chip, 1);
        chips_.push_back(chip);
    }
    wsConnection_ = ws_.changed().connect([this](WsChange change) {
        if (touches(change, WsChange::Selection | WsChange::Project | WsChange::Layers)) {
            refresh();
        }
    });
    prefsConnection_ = prefs_.changed().connect([this](PrefsChange change) {
        if (touches(change, PrefsChange::Record)) {
            refresh();
        }
    });
    refresh();
}

// Resets the connections while the chips and the widget still exist, since both handlers call
// refresh() on them.
MacPaletteBar::~MacPaletteBar() {
    wsConnection_.reset();
    prefsConnection_.reset();
}

void MacPaletteBar::refresh() {
    const std::vector<PaletteChip> chips = paletteChips(ws_, prefs_.d().paletteLabels);
    for (std::size_t i = 0; i < chips.size() && i < chips_.size(); ++i) {
        chips_[i]->setChip(chips[i]);
    }
    // Disabling the bar disables its child chips too: they ignore clicks and paint their veil.
    setEnabled(paletteEnabled(ws_));
}

}  // namespace pelkor
