// bullet_indent.cpp - Filling a bullet's width with en and hair spaces.
#include "desktop/menus/bullet_indent.h"

#include <QFont>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace pelkor {

namespace {

// Works out, on the first call only, a string of blanks whose advance matches a bullet followed by
// an en space, and hands out that same string from then on.
constexpr QChar kEnSpace(0x2002);
constexpr QChar kHairSpace(0x200A);
constexpr int kFontSize = 13;

QString measureIndent() {
    QFont font;
    font.setPixelSize(kFontSize);
    const QFontMetricsF metrics(font);
    const double target = metrics.horizontalAdvance(QStringLiteral("•") + kEnSpace);
    QString blank(kEnSpace);
    // Whole en spaces go in while they fit. With a target of 11.5 and an en space of 6.5, one fits
    // and the remaining 5 is left to hair spaces.
    while (metrics.horizontalAdvance(blank + kEnSpace) <= target + 0.01) {
        blank += kEnSpace;
    }
    // The floor of 0.1 keeps the division below finite when a font reports no width for the hair
    // space.
    const double hair = std::max(metrics.horizontalAdvance(QString(kHairSpace)), 0.1);
    const long count =
        std::max(0L, std::lround((target - metrics.horizontalAdvance(blank)) / hair));
    return blank + QString(static_cast<qsizetype>(count), kHairSpace);
}

}  // namespace

const QString& bulletIndent() {
    static const QString indent = measureIndent();
    return indent;
}

}  // namespace pelkor
