// message_box_paths.cpp - Message boxes as wide as the paths they show on lines of their own.
#include "desktop/style/message_box_paths.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>
#include <algorithm>

namespace pelkor {

namespace {

// The mark leftToRight() opens a path with.
constexpr QChar kLeftToRightIsolate(0x2066);
// What the box keeps beside its text on the screen: its icon, margins and frame.
constexpr int kBesideText = 160;

// The widest line of `text` that is a path of its own; 0 when it has none.
int widestPathLine(const QString& text, const QFontMetrics& metrics) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(kLeftToRightIsolate)) {
            widest = std::max(widest, metrics.horizontalAdvance(line));
        }
    }
    return widest;
}

}  // namespace

void keepPathsWhole(QMessageBox& box) {
    const int screenWidth = box.screen() != nullptr ? box.screen()->availableGeometry().width() : 0;
    for (QLabel* label : box.findChildren<QLabel*>()) {
        const QFontMetrics metrics(label->font());
        const int widest = widestPathLine(label->text(), metrics);
        if (widest == 0) {
            continue;
        }
        // A character's room more, as a wrapped line may not end flush with the label.
        int width = widest + metrics.averageCharWidth();
        if (screenWidth > kBesideText) {
            width = std::min(width, screenWidth - kBesideText);
        }
        label->setMinimumWidth(width);
    }
}

}  // namespace pelkor
