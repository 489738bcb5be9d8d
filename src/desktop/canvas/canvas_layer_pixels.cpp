// canvas_layer_pixels.cpp - The element picture's pixels and looks.
#include "desktop/canvas/canvas_layer_pixels.h"

#include <cstddef>
#include <cstring>

namespace pelkor {

QImage layerPicture(QSize pixels, double dpr) {
    // Both 32-bit formats here take four bytes a pixel, the size `copyPixels` counts with. The
    // pixels are undefined until something is drawn or copied into them.
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    return image;
}

// Nothing clips the rectangle, so it must lie inside both pictures.
void copyPixels(QImage& to, const QImage& from, const QRect& r) {
    const auto bytes = static_cast<std::size_t>(r.width()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        // Offsets are in bytes: a rectangle starting at x = 10 begins 40 bytes into the row.
        std::memcpy(to.scanLine(y) + static_cast<std::ptrdiff_t>(r.x()) * 4,
                    from.constScanLine(y) + static_cast<std::ptrdiff_t>(r.x()) * 4, bytes);
    }
}

// Geometry is left out: `changedRun` compares the elements themselves beside this.
bool sameLook(const ElementDraw& a, const ElementDraw& b) {
    return a.color == b.color && a.lineWidth == b.lineWidth && a.fill == b.fill &&
           a.antialias == b.antialias && a.photo.has_value() == b.photo.has_value() &&
           (!a.photo || (a.photo->src == b.photo->src && a.photo->viewRect == b.photo->viewRect &&
                         a.photo->rotation == b.photo->rotation &&
                         a.photo->flipH == b.photo->flipH && a.photo->flipV == b.photo->flipV));
}

}  // namespace pelkor
