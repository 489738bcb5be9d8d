// create_controls.cpp - The small controls of the Create tab and the case catalogue.
#include "phone/create/create_controls.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include "desktop/bars/styled_icon.h"
#include "desktop/style/theme_palette.h"
#include "i18n/palette.h"
#include "phone/home/home_controls.h"

namespace pelkor {

// Paints and sizes the small widgets that the Create tab is assembled from, and gives helpers for
// tinting symbols, scaling label fonts and refilling the chip row. Chips, card buttons and tile
// panels read the palette again on each paint, so they follow a theme change by repainting. A
// chip's selected flag is fixed at construction: a new selection shows when fillChipRow replaces
// the buttons. ClampedLabel keeps the whole text apart from the shown one and cuts it anew on each
// resize.
void fillChipRow(QWidget* chips, const std::vector<FilterChip>& entries,
                 const std::function<void(const std::string&)>& choose) {
    // The cast is unchecked: `chips` must already own a horizontal box layout.
    auto* row = static_cast<QHBoxLayout*>(chips->layout());
    clearLayout(row);
    for (const FilterChip& chip : entries) {
        auto* button =
            new FilterChipButton(QString::fromStdString(chip.text), chip.selected, chips);
        button->setObjectName(QString::fromStdString("chip:" + chip.id));
        // Both the callback and the id are copied, because `entries` may be gone by the time of a
        // click.
        QObject::connect(button, &QAbstractButton::clicked, chips,
                         [choose, id = chip.id] { choose(id); });
        row->addWidget(button);
    }
    row->addStretch(1);
}

QPixmap tintedSymbol(std::string_view name, int side, const QColor& color, double pixelRatio) {
    QImage image = styledIconImage(name, side, true, false, pixelRatio);
    if (image.isNull()) {
        return {};
    }
    QPainter painter(&image);
    // SourceIn keeps the fill only where the image has coverage, so the symbol's alpha gives the
    // shape and its own colours vanish.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(0, 0, side, side), color);
    painter.end();
    return QPixmap::fromImage(image);
}

// Qt takes a single ampersand as a mnemonic mark and draws a doubled one as one character: "A & B"
// is passed on as "A && B".
QString buttonText(const std::string& text) {
    return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Scales the label's current size, so a second call compounds: 10 pt at 1.5 gives 15, then 22.5.
// The font must be sized in points, since a pixel-sized one reports -1 here.
void setLabelFont(QLabel* label, double scale, QFont::Weight weight) {
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setWeight(weight);
    label->setFont(font);
}

ClampedLabel::ClampedLabel(int lines, QWidget* parent) : QLabel(parent), lines_(lines) {
    setWordWrap(lines > 1);
    // With the width ignored, the text's own length never pushes the layout, and the label cuts
    // itself to the width it is given.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ClampedLabel::setFullText(const QString& text) {
    full_ = text;
    setToolTip(text);
    clamp();
}

QSize ClampedLabel::minimumSizeHint() const {
    return {0, QFontMetrics(font()).lineSpacing()};
}

void ClampedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    clamp();
}

// Breaks the full text into lines itself and joins the ones allowed. With two lines, the first
// copies its own slice and the second takes all the rest, elided to the width.
void ClampedLabel::clamp() {
    // Before the first layout the rectangle can be empty, and the line width must stay positive.
    const int width = std::max(1, contentsRect().width());
    const QFontMetrics metrics(font());
    QTextLayout layout(full_, font());
    layout.beginLayout();
    QString shown;
    for (int i = 0; i < lines_; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        const bool last = i == lines_ - 1;
        if (last) {
            // mid() without a length reaches to the end of the text, so an ellipsis appears just
            // when something is left over.
            shown += metrics.elidedText(full_.mid(line.textStart()), Qt::ElideRight, width);
        } else {
            shown += full_.mid(line.textStart(), line.textLength());
        }
    }
    layout.endLayout();
    // Setting a text can change the layout and bring another resize, which comes back here;
    // skipping an equal text ends that circle.
    if (shown != text()) {
        setText(shown);
    }
}

FilterChipButton::FilterChipButton(const QString& text, bool selected, QWidget* parent)
    : QAbstractButton(parent), selected_(selected) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    // A click leaves the focus where it was: the chip goes in the rebuild it asks for.
    setFocusPolicy(Qt::TabFocus);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    f.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    setFont(f);
}

QSize FilterChipButton::sizeHint() const {
    // Rounded up so that no fraction is cut off: a text 40.2 wide and 15.4 high asks for 65 by 30.
    const QFontMetricsF metrics(font());
    return {qCeil(12 + metrics.horizontalAdvance(text()) + 12), qCeil(metrics.height() + 14)};
}

void FilterChipButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = rect();
    const QColor accent = toQColor(Palette::accent);
    QColor back = selected_ ? accent : palette().color(QPalette::WindowText);
    back.setAlphaF(selected_ ? 0.16 : 0.1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(back);
    painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    painter.setPen(selected_ ? accent : palette().color(QPalette::WindowText));
    painter.drawText(frame, Qt::AlignCenter, text());
}

// The symbol is rendered once at half the side, so a tile of 44 carries one of 22. It is tinted
// from the parameter because symbol_ is initialised before color_.
IconTile::IconTile(std::string_view symbol, const QColor& color, int side, double radius,
                   QWidget* parent)
    : QWidget(parent),
      symbol_(tintedSymbol(symbol, side / 2, color)),
      color_(color),
      radius_(radius) {
    setFixedSize(side, side);
}

void IconTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor back = color_;
    back.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(back);
    painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
    if (!symbol_.isNull()) {
        // The pixmap may hold more pixels than it covers on screen, so centring uses its logical
        // size.
        const QSizeF size = symbol_.deviceIndependentSize();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2),
                           symbol_);
    }
}

CardButton::CardButton(double radius, QWidget* parent) : QAbstractButton(parent), radius_(radius) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

// The content's layout decides the size; the base hint serves only a card without a layout.
QSize CardButton::sizeHint() const {
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

QSize CardButton::minimumSizeHint() const {
    return layout() ? layout()->minimumSize() : QAbstractButton::minimumSizeHint();
}

void CardButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = toQColor(Palette::cardFill(isDarkPalette(palette())));
    if (isDown()) {
        fill = fill.darker(108);
    }
    painter.setPen(QPen(toQColor(Palette::cardOutline(isDarkPalette(palette()))), 1));
    painter.setBrush(fill);
    // Pulled in by half the pen width, so the whole outline falls inside the widget instead of
    // being clipped at its edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
}

GradientCard::GradientCard(QWidget* parent) : QWidget(parent) {}

void GradientCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = rect();
    // The gradient is mirrored in right-to-left layouts, so the accent end stays on the leading
    // side.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QLinearGradient gradient(rtl ? frame.topRight() : frame.topLeft(),
                             rtl ? frame.bottomLeft() : frame.bottomRight());
    gradient.setColorAt(0, toQColor(Palette::accent));
    gradient.setColorAt(1, toQColor(Palette::accent2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(frame, 20, 20);
}

TilePanel::TilePanel(double radius, QWidget* parent) : QWidget(parent), radius_(radius) {}

void TilePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A thin wash of the text colour darkens a light theme and lightens a dark one.
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.06);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

}  // namespace pelkor
