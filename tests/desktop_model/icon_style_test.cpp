// icon_style_test.cpp - The style table of the toolbar and tool-strip symbols, and dimmed inks.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "desktop/model/icon_style.h"

namespace pelkor {
namespace {

using namespace IconPalette;

// Pins the symbol table behind paletteStyle and the way iconInks turns a style into two inks. The
// first test looks up names and compares symbol, primary and secondary colour, or expects no
// style. The second feeds such a style, or none, to iconInks together with two flags: whether the
// icon is enabled, and which variant of the Palette inks applies.
TEST(IconStyles, TableRowsInOrder) {
    struct Case {
        const char* name;
        std::optional<IconStyle> style;
    };
    // Some names gain a ".fill" symbol and others keep their own, so the symbol cannot be derived
    // by a rule from the name. A filled symbol is a result, not a key: "trash" gives "trash.fill",
    // but "trash.fill" itself gives nothing.
    const Case cases[] = {
        {"doc", IconStyle{"doc.fill", blue, lightBlue}},
        {"folder", IconStyle{"folder.fill", yellow, orange}},
        {"arrow.uturn.forward", IconStyle{"arrow.uturn.forward", green, lightGreen}},
        {"doc.on.clipboard", IconStyle{"doc.on.clipboard.fill", blue, lightBlue}},
        {"trash", IconStyle{"trash.fill", red, lightRed}},
        {"arrow.up.left.and.down.right.magnifyingglass",
         IconStyle{"arrow.up.left.and.down.right.magnifyingglass", darkGray, teal}},
        {"square.on.square.dashed", IconStyle{"square.on.square.dashed", purple, lavender}},
        {"gearshape", IconStyle{"gearshape.fill", gray, darkGray}},
        {"align.horizontal.left", IconStyle{"align.horizontal.left", blue, orange}},
        {"distribute.vertical.center", IconStyle{"distribute.vertical.center", blue, orange}},
        {"alignment", std::nullopt},  // not the "align." prefix
        {"arrow.left.and.right.righttriangle.left.righttriangle.right",
         IconStyle{"arrow.left.and.right.righttriangle.left.righttriangle.right", purple,
                   lavender}},
        {"circle", IconStyle{"circle.fill", lightBlue, blue}},
        {"circle.lefthalf.filled", IconStyle{"circle.lefthalf.filled", purple, lavender}},
        {"square.grid.3x3", IconStyle{"square.grid.3x3.fill", teal, lightTeal}},
        {"square.on.square.squareshape.controlhandles",
         IconStyle{"square.on.square.squareshape.controlhandles", purple, lavender}},
        {"textformat.123", IconStyle{"textformat.123", darkGray, blue}},
        {"ruler", IconStyle{"ruler.fill", yellow, orange}},
        {"eraser", IconStyle{"eraser.fill", lightRed, red}},
        {"star", std::nullopt},
        {"trash.fill", std::nullopt},  // names are compared whole
    };
    for (const Case& c : cases) {
        // Puts the icon name into the failure message, since all cases share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(paletteStyle(c.name), c.style);
    }
}

TEST(IconStyles, DimmedAndPlainInks) {
    const std::optional<IconStyle> trash = paletteStyle("trash");
    EXPECT_EQ(iconInks(trash, true, false), (IconInks{red, lightRed}));
    // Disabling drops the style's own colours: both layers are checked against the faint ink, not
    // red.
    const IconInks dimmed = iconInks(trash, false, false);
    EXPECT_EQ(dimmed.primary, Palette::inkFaint(false));
    // The second layer keeps 0.6 of the faint ink's alpha, so an alpha of 0.5 would become 0.3.
    EXPECT_DOUBLE_EQ(dimmed.secondary.a, Palette::inkFaint(false).a * 0.6);
    // No style: ink, or faint ink when disabled, in both layers.
    EXPECT_EQ(iconInks(std::nullopt, true, true),
              (IconInks{Palette::ink(true), Palette::ink(true)}));
    EXPECT_EQ(iconInks(std::nullopt, false, false),
              (IconInks{Palette::inkFaint(false), Palette::inkFaint(false)}));
}

}  // namespace
}  // namespace pelkor
