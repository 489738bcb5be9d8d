// home_controls.cpp - The small controls of the Home tab: colour dots and swatches, category
// chips, quick-action tiles, the bell with its unread dot and the brand logo.
#include "phone/home/home_controls.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

#include "desktop/style/theme_palette.h"
#include "i18n/palette.h"

namespace pelkor {

// Holds the helpers that views use to rebuild their contents, and small buttons and pictures that
// paint themselves. The helpers allow for being called from a click inside the very widgets they
// replace: clearLayout() and syncSurface() hide a widget now and delete it later, and
// scheduleRebuild() puts the work off to the event loop. chipStrip() and scrollingList() install
// an empty layout for the caller to fill. Selection and highlight are fixed at construction, so
// changing them takes a new widget, while the bell's dot can be switched in place.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->widget() != nullptr) {
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
}

// Compares what is wanted with what is open and acts only on a difference, so it can be called
// after every model change. When the user closes the dialog this function does not empty `slot`;
// it stays set until `closed` clears it or the dialog is destroyed.
void syncSurface(QPointer<QDialog>& slot, bool wanted, const std::function<QDialog*()>& make,
                 const std::function<void(QDialog&)>& closed, QObject* guard) {
    if (wanted && !slot) {
        QDialog* dialog = make();
        slot = dialog;
        // With `guard` as the context object, `closed` is not called once the guard has been
        // destroyed.
        QObject::connect(dialog, &QDialog::finished, guard, [dialog, closed] { closed(*dialog); });
        dialog->open();
    } else if (!wanted && slot) {
        QDialog* dialog = slot.data();
        // Emptied first, so that a nested call during the closing already sees the surface as
        // gone.
        slot = nullptr;
        // This close comes from the model, so it must not reach `closed` as if the user had done
        // it.
        QObject::disconnect(dialog, &QDialog::finished, guard, nullptr);
        dialog->hide();
        dialog->deleteLater();
    }
}

// The timer holds `queued` by reference, so the flag must live as long as `owner`, for instance as
// its member. Destroying the owner drops the pending call. `rebuild` is copied and may be a
// temporary.
void scheduleRebuild(bool& queued, QObject* owner, const std::function<void()>& rebuild) {
    if (queued) {
        return;
    }
    queued = true;
    QTimer::singleShot(0, owner, [&queued, rebuild] {
        // If a direct rebuild has cleared the flag in the meantime, the pending one has nothing
        // left to do.
        if (queued) {
            rebuild();
        }
    });
}

QScrollArea* chipStrip(QWidget* chips, int height, int spacing, int sideMargin, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* row = new QHBoxLayout(chips);
    row->setContentsMargins(sideMargin, 0, sideMargin, 0);
    row->setSpacing(spacing);
    // The scroll area takes ownership of `chips` here.
    scroll->setWidget(chips);
    scroll->setFixedHeight(height);
    return scroll;
}

QScrollArea* scrollingList(QWidget* list, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    // The layout installs itself on `list`, which owns it. HistoryView casts list->layout() back
    // to QVBoxLayout, so the type must stay.
    new QVBoxLayout(list);
    return scroll;
}

ColorDot::ColorDot(const QColor& color, int side, QWidget* parent)
    : QWidget(parent), color_(color) {
    setFixedSize(side, side);
}

void ColorDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.drawEllipse(rect());
}

ColorSwatch::ColorSwatch(const QColor& color, bool selected, QWidget* parent)
    : QAbstractButton(parent), color_(color), selected_(selected) {
    setFixedSize(28, 28);
    setCursor(Qt::PointingHandCursor);
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Two points off each side of the 28-point widget leave the 24-point circle.
    const QRectF circle = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.drawEllipse(circle);
    if (selected_) {
        painter.setPen(QPen(palette().color(QPalette::WindowText), 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so moving the path in by 1 keeps the ring
        // inside the circle's edge.
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
}

ChipButton::ChipButton(const QColor& color, const QString& text, bool selected, QWidget* parent)
    : QAbstractButton(parent), color_(color), selected_(selected) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    // Set here rather than while painting, because sizeHint() measures the text with this font and
    // bold text is wider.
    f.setBold(selected);
    setFont(f);
}

QSize ChipButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Margin, dot, gap, text and margin: a text 40 wide gives 78. paintEvent() uses the same
    // numbers, so change them together.
    return {qCeil(12 + 8 + 6 + metrics.horizontalAdvance(text()) + 12),
            qCeil(metrics.height() + 14)};
}

void ChipButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = rect();
    QColor back = selected_ ? color_ : palette().color(QPalette::WindowText);
    back.setAlphaF(selected_ ? 0.18 : 0.1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(back);
    painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a chip 78 wide the dot spans 12 to 20, or 58 to 66 when mirrored.
    const double dotX = rtl ? frame.right() - 12 - 8 : frame.left() + 12;
    painter.setBrush(color_);
    painter.drawEllipse(QRectF(dotX, frame.center().y() - 4, 8, 8));
    painter.setPen(palette().color(QPalette::WindowText));
    // The 26 is margin 12, dot 8 and gap 6, on whichever side the dot is.
    const QRectF textBox = rtl ? frame.adjusted(12, 0, -26, 0) : frame.adjusted(26, 0, -12, 0);
    // The side is already chosen by hand, so AlignAbsolute keeps Qt from mirroring it a second
    // time.
    painter.drawText(textBox,
                     Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                     text());
}

QuickTile::QuickTile(const QIcon& icon, bool highlighted, QWidget* parent)
    : QAbstractButton(parent), highlighted_(highlighted) {
    setIcon(icon);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f = font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 0.85);
    setFont(f);
}

QSize QuickTile::sizeHint() const {
    return {72, qCeil(10 + 32 + 6 + 2 * QFontMetricsF(font()).height() + 10)};
}

void QuickTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = rect();
    const bool dark = isDarkPalette(palette());
    QLinearGradient fill(frame.topLeft(), highlighted_ ? frame.bottomRight() : frame.bottomLeft());
    if (highlighted_) {
        QColor violet = toQColor(Palette::accent2);
        violet.setAlphaF(0.18);
        QColor accent = toQColor(Palette::accent);
        accent.setAlphaF(0.18);
        fill.setColorAt(0, violet);
        fill.setColorAt(1, accent);
    } else {
        const QColor flat = toQColor(Palette::cardFill(dark));
        fill.setColorAt(0, flat);
        fill.setColorAt(1, flat);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, 16, 16);
    const QRectF box(frame.center().x() - 16, frame.top() + 10, 32, 32);
    painter.setBrush(highlighted_ ? QColor(255, 255, 255, 178)
                                  : palette().color(QPalette::AlternateBase));
    painter.drawRoundedRect(box, 10, 10);
    // An inset of 7 leaves the icon an 18-point square inside the 32-point box.
    icon().paint(&painter, box.adjusted(7, 7, -7, -7).toRect());
    // The title wraps to two lines, then shrinks down to 80 % before it is cut.
    QFont f = font();
    // Starts 6 below the icon box and ends 2 above the tile's edge. In a tile 86 high that is 48
    // to 84, enough for two lines of 14.
    QRectF textBox(frame.left() + 4, box.bottom() + 6, frame.width() - 8,
                   frame.bottom() - box.bottom() - 8);
    for (double scale = 1.0; scale >= 0.8; scale -= 0.05) {
        // Scales from the widget's own font each time, so the steps do not multiply. If no size
        // fits, `f` keeps the last one tried.
        f.setPointSizeF(font().pointSizeF() * scale);
        const QRectF needed = QFontMetricsF(f).boundingRect(
            textBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
        // The width counts too, since a single long word cannot wrap and may stick out sideways.
        if (needed.height() <= textBox.height() && needed.width() <= textBox.width()) {
            break;
        }
    }
    painter.setFont(f);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}

BellButton::BellButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
}

void BellButton::setDot(bool dot) {
    dot_ = dot;
    update();
}

void BellButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At the hinted size of 36 this leaves a 20-point square for the bell, with a border that the
    // dot may reach into.
    const QRectF box = QRectF(rect()).adjusted(8, 8, -8, -8);
    QPainterPath bell;
    // The outline climbs from the lower left to the top centre, then comes down with the same
    // fractions mirrored. Change them in pairs to keep the bell symmetrical.
    bell.moveTo(box.left() + box.width() * 0.12, box.top() + box.height() * 0.78);
    bell.cubicTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.6,
                 box.left() + box.width() * 0.16, box.top() + box.height() * 0.08, box.center().x(),
                 box.top() + box.height() * 0.08);
    bell.cubicTo(box.right() - box.width() * 0.16, box.top() + box.height() * 0.08,
                 box.right() - box.width() * 0.24, box.top() + box.height() * 0.6,
                 box.right() - box.width() * 0.12, box.top() + box.height() * 0.78);
    bell.closeSubpath();
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1.8, Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(bell);
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock, so this draws
    // the lower half of the ellipse.
    painter.drawArc(QRectF(box.center().x() - 3, box.top() + box.height() * 0.8, 6, 5), 180 * 16,
                    180 * 16);
    if (dot_) {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The dot's centre lies 2 outside the corner of the box, and the 4 is its radius. At size
        // 36 it spans 26 to 34, or 2 to 10 when mirrored.
        const double x = rtl ? box.left() - 2 - 4 : box.right() + 2 - 4;
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(Palette::danger));
        painter.drawEllipse(QRectF(x, box.top() - 2 - 4, 8, 8));
    }
}

RoundedPicture::RoundedPicture(const QString& path, int side, double radius, QWidget* parent)
    : QWidget(parent), svg_(path), radius_(radius) {
    setFixedSize(side, side);
}

void RoundedPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), radius_, radius_);
    // Must be set before rendering, or the picture would keep its square corners.
    painter.setClipPath(clip);
    svg_.render(&painter, QRectF(rect()));
}

}  // namespace pelkor
