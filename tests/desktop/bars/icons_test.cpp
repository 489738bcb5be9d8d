// icons_test.cpp - The symbol set in its style colours, dimmed and plain, the three drawn icons,
// and a sheet of every icon in light and dark for people to look at.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/bars/drawn_icons.h"
#include "desktop/bars/styled_icon.h"
#include "desktop/menus/bullet_indent.h"
#include "desktop/model/bars/icon_style.h"
#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"

namespace pelkor {
namespace {

// The symbols the toolbar and the tool strip ask for.
const std::vector<std::string> kAskedFor = {
    "doc",
    "folder",
    "arrow.uturn.backward",
    "arrow.uturn.forward",
    "scissors",
    "doc.on.doc",
    "doc.on.clipboard",
    "trash",
    "hand.raised",
    "plus.magnifyingglass",
    "arrow.up.left.and.down.right.magnifyingglass",
    "minus.magnifyingglass",
    "rectangle.dashed",
    "eye",
    "camera",
    "gearshape",
    "wrench.and.screwdriver",
    "square.on.square.dashed",
    "square.dashed",
    "link",
    "plus.circle",
    "minus.circle",
    "circle.lefthalf.filled",
    "align.horizontal.left",
    "align.horizontal.center",
    "align.horizontal.right",
    "align.vertical.top",
    "align.vertical.center",
    "align.vertical.bottom",
    "arrow.left.and.right.righttriangle.left.righttriangle.right",
    "arrow.up.and.down.righttriangle.up.righttriangle.down",
    "distribute.horizontal.center",
    "distribute.vertical.center",
    "rotate.right",
    "cursorarrow",
    "point.topleft.down.to.point.bottomright.curvepath",
    "pencil.tip",
    "line.diagonal",
    "rectangle",
    "hexagon",
    "circle",
    "textformat",
    "ruler",
    "square.on.square.squareshape.controlhandles",
    "square.grid.3x3",
    "circle.hexagongrid",
    "wand.and.stars",
    "slider.horizontal.3",
    "textformat.123",
    "eraser",
    "checkmark",
    "lock.fill",
    "lock.open.fill"};

// Icons and font metrics need Qt's application object, so the constructor asks for it before any
// test body runs.
class IconsTest : public ::testing::Test {
  protected:
    IconsTest() { test::qtApp(); }
};

// How many pixels are mostly of the colour (ignoring faint edge pixels).
int pixelsNear(const QImage& image, const Rgba& c) {
    // The wanted colour has channels from 0 to 1, the pixel from 0 to 255. A channel of 0.5
    // becomes 127.5 and accepts 116 to 139. The alpha test is needed because pixelColor undoes
    // premultiplication, so a faint edge pixel could otherwise match the colour too.
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (p.alpha() > 230 && std::abs(p.red() - c.r * 255) < 12 &&
                std::abs(p.green() - c.g * 255) < 12 && std::abs(p.blue() - c.b * 255) < 12) {
                ++n;
            }
        }
    }
    return n;
}

TEST_F(IconsTest, EveryAskedForSymbolHasAStyledPicture) {
    for (const std::string& name : kAskedFor) {
        SCOPED_TRACE(name);
        // A styled name may draw a symbol with a different name; a name without a style is looked
        // up as it stands.
        const std::optional<IconStyle> style = paletteStyle(name);
        EXPECT_TRUE(hasIconSymbol(style ? style->symbol : name));
        EXPECT_FALSE(styledIconImage(name, 28.5, true, false).isNull());
    }
    int count = 0;
    // The iterator advances after the body, so each entry under the resource folder is counted
    // once.
    for (QDirIterator it(":/icons"); it.hasNext(); it.next()) {
        ++count;
    }
    EXPECT_GE(count, 55);
}

// The trash icon has two layers in different reds, and both must be found in the picture. The
// thresholds are low because only solid pixels count.
TEST_F(IconsTest, StyledDimmedAndPlainColours) {
    const QImage trash = styledIconImage("trash", 48, true, false);
    EXPECT_GT(pixelsNear(trash, IconPalette::red), 30);
    EXPECT_GT(pixelsNear(trash, IconPalette::lightRed), 30);

    // The third argument switches the style colours off, and the strong red must vanish
    // altogether.
    const QImage dimmed = styledIconImage("trash", 48, false, false);
    EXPECT_EQ(pixelsNear(dimmed, IconPalette::red), 0);
    // The strongest pixel bounds the whole picture: above 40 shows that something was drawn, and
    // the upper limit shows that it stayed faint. Both layers together give 0.28 + 0.168 * 0.72,
    // about 0.40 or 102 of 255, and 105 leaves a little for rounding.
    int maxAlpha = 0;
    for (int y = 0; y < dimmed.height(); ++y) {
        for (int x = 0; x < dimmed.width(); ++x) {
            maxAlpha = std::max(maxAlpha, dimmed.pixelColor(x, y).alpha());
        }
    }
    EXPECT_GT(maxAlpha, 40);
    // The faint ink's 0.28 over the second layer's 60 % of it: at most 0.4.
    EXPECT_LE(maxAlpha, 105);

    // "star" has no style: plain ink, white-ish in dark.
    const QImage star = styledIconImage("star", 48, true, true);
    EXPECT_GT(pixelsNear(star, Palette::ink(true)), 20);
    // An unknown name gives a null image, which is how a caller can tell.
    EXPECT_TRUE(styledIconImage("no.such.symbol", 48, true, false).isNull());
}

TEST_F(IconsTest, DrawnIconsFillTheCentredSquare) {
    // The square takes the shorter side, 20, and is centred along the longer one: (40 - 20) / 2 =
    // 10.
    EXPECT_EQ(drawnIconSquare(QRectF(0, 0, 40, 20)), QRectF(10, 0, 20, 20));
    // The width is a share of the side with a lower limit: 20 * 0.075 = 1.5 stands, while 10 *
    // 0.075 = 0.75 is raised to 1.2.
    EXPECT_DOUBLE_EQ(drawnIconLineWidth(20, 0.075, 1.2), 1.5);
    EXPECT_DOUBLE_EQ(drawnIconLineWidth(10, 0.075, 1.2), 1.2);

    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    // Starting from full transparency means that any pixel with alpha was painted by the icon.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintImportIcon(painter, QRectF(0, 0, 40, 20), Qt::black, false);
    painter.end();
    int inside = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            if (image.pixelColor(x, y).alpha() == 0) {
                continue;
            }
            // The box is 40 wide but its centred square covers only columns 10 to 29, so paint
            // elsewhere means the icon was stretched or misplaced.
            EXPECT_GE(x, 10);
            EXPECT_LT(x, 30);
            ++inside;
        }
    }
    // A blank picture would pass the checks in the loop, so some paint is required as well.
    EXPECT_GT(inside, 40);
}

// The indent is built from en spaces (0x2002) and hair spaces (0x200A) only, starting with an en
// space, and has to match a bullet and an en space in width.
TEST_F(IconsTest, BulletIndentIsAsWideAsABulletAndAnEnSpace) {
    QFont font;
    font.setPixelSize(13);
    const QFontMetricsF metrics(font);
    const QString& indent = bulletIndent();
    ASSERT_FALSE(indent.isEmpty());
    EXPECT_EQ(indent.front(), QChar(0x2002));
    for (const QChar c : indent) {
        EXPECT_TRUE(c == QChar(0x2002) || c == QChar(0x200A));
    }
    const double target = metrics.horizontalAdvance(QStringLiteral("•") + QChar(0x2002));
    // One hair space is the finest step available, so the indent may miss the target by that much.
    // The floor of 0.1 keeps the tolerance above zero in a font whose hair space has no width.
    const double hair = std::max(metrics.horizontalAdvance(QString(QChar(0x200A))), 0.1);
    EXPECT_NEAR(metrics.horizontalAdvance(indent), target, hair);
    // The same address shows that later calls return the stored string.
    EXPECT_EQ(&bulletIndent(), &indent);  // worked out once
}

// Every icon of the set, styled, dimmed, and the three drawn ones, on light and dark.
TEST_F(IconsTest, SheetOfAllIcons) {
    for (const bool dark : {false, true}) {
        const int cell = 40;
        const int columns = 12;
        // Rounds the icon count up to full rows and adds one for the dimmed icons. With 53 names
        // and 3 drawn icons, (56 + 11) / 12 gives 5, so there are 6 rows.
        const int rows = static_cast<int>((kAskedFor.size() + 3 + columns - 1) / columns) + 1;
        QImage sheet(columns * cell, rows * cell, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(toQColor(appearanceColors(dark).window));
        QPainter painter(&sheet);
        int i = 0;
        // A 28 pixel box with 6 pixels around it fills the 40 pixel cell. Index 13 is column 1 of
        // row 1, so its box starts at 46, 46.
        const auto box = [&](int index) {
            return QRectF((index % columns) * cell + 6, (index / columns) * cell + 6, 28, 28);
        };
        for (const std::string& name : kAskedFor) {
            paintStyledIcon(painter, box(i++), name, true, dark);
        }
        paintImportIcon(painter, box(i++), QColor::fromRgbF(0.18f, 0.62f, 0.29f), false);
        paintAlignBothIcon(painter, box(i++), QColor::fromRgbF(0.16f, 0.47f, 0.86f));
        paintFloppyIcon(painter, box(i++), QColor::fromRgbF(0.16f, 0.47f, 0.86f));
        // Jumps to the start of the last row, which keeps the dimmed samples apart from the styled
        // icons however full the row before is.
        i = (rows - 1) * columns;
        for (const char* name : {"trash", "doc", "scissors", "camera", "star"}) {
            paintStyledIcon(painter, box(i++), name, false, dark);
        }
        // Painting must end before the sheet is saved.
        painter.end();
        const std::filesystem::path file = std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) /
                                           (dark ? "icons-dark.png" : "icons-light.png");
        EXPECT_TRUE(sheet.save(QString::fromStdString(file.string())));
    }
}

}  // namespace
}  // namespace pelkor
