// label_ink.h - Where a drawn button's label lies, for tests of its placement.
#pragma once

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace pelkor::test {

// The first and last picture columns holding a button's label (icon and title): pixels far from
// the button's face, looked for inside its border.
inline std::pair<int, int> labelColumns(const QImage& picture) {
    const QColor face = picture.pixelColor(picture.width() / 2, 3);
    int first = picture.width();
    int last = -1;
    for (int y = 4; y < picture.height() - 4; ++y) {
        for (int x = 2; x < picture.width() - 2; ++x) {
            const QColor c = picture.pixelColor(x, y);
            const int distance = std::abs(c.red() - face.red()) +
                                 std::abs(c.green() - face.green()) +
                                 std::abs(c.blue() - face.blue());
            if (distance > 80) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

}  // namespace pelkor::test
