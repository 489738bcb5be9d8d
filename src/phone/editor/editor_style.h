// editor_style.h - Small style helpers the editor's widgets share.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace pelkor {

// A colour with an opacity for style sheets: "rgba(r, g, b, a)".
inline QString cssRgba(const QColor& c, double alpha) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(alpha);
}

// The widget's font at `scale` of its size, in `weight`.
inline QFont captionFont(const QWidget* w, double scale, QFont::Weight weight) {
    QFont f = w->font();
    f.setPointSizeF(f.pointSizeF() * scale);
    f.setWeight(weight);
    return f;
}

}  // namespace pelkor
