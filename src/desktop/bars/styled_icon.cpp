// styled_icon.cpp - Recolouring the symbol pictures layer by layer and keeping what was drawn.
#include "desktop/bars/styled_icon.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

#include "desktop/model/bars/icon_style.h"

// Outside any namespace, as Qt's resource initialiser asks.
static void initIconResources() {
    // Qt needs this call when resources sit in a static library, where the linker may otherwise
    // drop their registration.
    Q_INIT_RESOURCE(icons);
}

namespace pelkor {

namespace {

// The two layers of every picture are painted in these placeholder colours.
constexpr char kPrimary[] = "#010101";
// Must differ from the primary placeholder, since render() tells the two layers apart by this text
// alone.
constexpr char kSecondary[] = "#020202";
constexpr qsizetype kMaxCachedImages = 512;

QString pathOf(std::string_view symbol) {
    // The length is passed along because a string_view need not end in a zero byte.
    return QStringLiteral(":/icons/") + QString::fromUtf8(symbol.data(), symbol.size()) +
           QStringLiteral(".svg");
}

const QByteArray* svgOf(std::string_view symbol) {
    // Runs once, on the first request, and so before any picture is opened.
    static const bool initialised = [] {
        initIconResources();
        return true;
    }();
    (void)initialised;
    static QHash<QString, QByteArray> loaded;
    const QString path = pathOf(symbol);
    if (auto it = loaded.constFind(path); it != loaded.constEnd()) {
        // A picture that could not be read is kept as an empty array, so later requests get null
        // without trying the file again.
        return it->isEmpty() ? nullptr : &*it;
    }
    QFile file(path);
    QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // The pointer reaches into the hash, and loading another symbol may move its entries, so
    // callers finish with it before they ask for the next one.
    return loaded.insert(path, bytes)->isEmpty() ? nullptr : &loaded[path];
}

QByteArray hexOf(const Rgba& c) {
    const auto channel = [](double v) {
        // Values outside 0 to 1 are clamped, then rounded to the nearest step: 0.5 gives 127.5 and
        // so 128. The alpha is not part of the text; callers hand it to render() as the opacity.
        return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    return QColor(channel(c.r), channel(c.g), channel(c.b)).name().toLatin1();
}

void render(QPainter& painter, const QByteArray& svg, const QRectF& box, const QByteArray& primary,
            const QByteArray& secondary, double opacity) {
    QByteArray text = svg;
    // The placeholders are swapped as plain text, so a picture has to spell them exactly as the
    // constants do; its other colours stay as drawn.
    text.replace(kPrimary, primary);
    text.replace(kSecondary, secondary);
    QSvgRenderer renderer(text);
    if (!renderer.isValid()) {
        return;
    }
    if (opacity >= 1) {
        renderer.render(&painter, box);
        return;
    }
    // Drawn whole first, so that the layer's own overlaps do not add up their opacity.
    QImage layer(box.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&layerPainter, QRectF(QPointF(0, 0), box.size()));
    }
    painter.save();
    // Multiplied with the opacity already set on the painter: 0.5 there and 0.4 here give 0.2.
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(box.topLeft(), layer);
    painter.restore();
}

// Opaque inks in one pass, which keeps the picture's own stacking; translucent (dimmed) inks
// one layer at a time, each at its opacity.
void paintInks(QPainter& painter, const QByteArray& svg, const QRectF& box, const IconInks& inks) {
    if (inks.primary.a >= 1 && inks.secondary.a >= 1) {
        render(painter, svg, box, hexOf(inks.primary), hexOf(inks.secondary), 1);
        return;
    }
    // The colour "none" leaves a layer unpainted, so each pass draws one layer; the secondary goes
    // first and lies under the primary.
    render(painter, svg, box, "none", hexOf(inks.secondary), inks.secondary.a);
    render(painter, svg, box, hexOf(inks.primary), "none", inks.primary.a);
}

}  // namespace

bool hasIconSymbol(std::string_view symbol) {
    return svgOf(symbol) != nullptr;
}

QImage styledIconImage(std::string_view name, double size, bool enabled, bool dark,
                       double pixelRatio) {
    std::optional<IconStyle> style = paletteStyle(name);
    // A style whose symbol has no picture is dropped altogether: `name` itself is then the symbol,
    // and iconInks() chooses inks without a style.
    if (style && !hasIconSymbol(style->symbol)) {
        style.reset();
    }
    const std::string_view symbol = style ? std::string_view(style->symbol) : name;
    const QByteArray* svg = svgOf(symbol);
    // Rounded up so that the icon is not cut short: size 15 at ratio 1.5 is 22.5, hence 23 pixels.
    // At least one pixel keeps the image valid for a size of zero.
    const int side = std::max(1, static_cast<int>(std::ceil(size * pixelRatio)));
    if (svg == nullptr) {
        return {};
    }
    const IconInks inks = iconInks(style, enabled, dark);
    static QHash<QString, QImage> cache;
    // Holds what the pixels depend on; enabled and dark act through the inks. The ratio is needed
    // beside the side: size 32 at ratio 1 and size 16 at ratio 2 both give 32 pixels, but the
    // images report different ratios.
    const QString key = QStringLiteral("%1/%2/%3%4%5%6%7")
                            .arg(pathOf(symbol))
                            .arg(side)
                            .arg(QString::fromLatin1(hexOf(inks.primary)))
                            .arg(inks.primary.a)
                            .arg(QString::fromLatin1(hexOf(inks.secondary)))
                            .arg(inks.secondary.a)
                            .arg(pixelRatio);
    if (auto it = cache.constFind(key); it != cache.constEnd()) {
        return *it;
    }
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, 0, side, side);
        paintInks(painter, *svg, box, inks);
    }
    // Set after painting, because the box above is in pixels; a ratio set earlier would make the
    // painter scale it.
    image.setDevicePixelRatio(pixelRatio);
    // A full cache is emptied as a whole; icons still in use are drawn again when next asked for.
    if (cache.size() >= kMaxCachedImages) {
        cache.clear();
    }
    cache.insert(key, image);
    return image;
}

void paintStyledIcon(QPainter& painter, const QRectF& box, std::string_view name, bool enabled,
                     bool dark) {
    // The icon is a square of the box's shorter side, centred: in a box 30 by 20 it is 20 wide and
    // starts 5 from the left.
    const double side = std::min(box.width(), box.height());
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QImage image = styledIconImage(name, side, enabled, dark, ratio);
    if (image.isNull()) {
        return;
    }
    painter.drawImage(QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side),
                      image);
}

}  // namespace pelkor

namespace pelkor {

void paintSymbol(QPainter& painter, const QRectF& box, std::string_view symbol,
                 const QColor& color) {
    if (const QByteArray* svg = svgOf(symbol)) {
        // Both placeholders get the same ink, so the two layers merge into one colour. name()
        // leaves out the alpha, which goes in as the opacity.
        const QByteArray ink = color.name().toLatin1();
        render(painter, *svg, box, ink, ink, color.alphaF());
    }
}

}  // namespace pelkor
