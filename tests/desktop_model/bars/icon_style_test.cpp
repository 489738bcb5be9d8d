// icon_style_test.cpp - The style table of the toolbar and tool-strip symbols, and dimmed inks.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "desktop/model/bars/icon_style.h"
#include "i18n/contrast.h"

namespace pelkor {
namespace {

using namespace IconPalette;

TEST(IconStyles, TableRowsInOrder) {
    // One symbol name and the style expected for it; an empty style means that the table has no
    // row for the name.
    struct Case {
        const char* name;
        std::optional<IconStyle> style;
    };
    // Several rows share a beginning but differ in style, such as "doc" and "doc.on.clipboard", or
    // "circle" and "circle.lefthalf.filled". A lookup that stopped at the shorter name would give
    // the wrong symbol or colours here.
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
        SCOPED_TRACE(c.name);
        // Compares the symbol name and both colours at once, and for a missing row that no style
        // came back.
        EXPECT_EQ(paletteStyle(c.name), c.style);
    }
}

// The arguments of iconInks are the style, whether the icon is enabled, and whether the theme is
// dark.
TEST(IconStyles, DimmedAndPlainInks) {
    const std::optional<IconStyle> trash = paletteStyle("trash");
    // The fill keeps the style's colour; the outline is only made readable (see below).
    EXPECT_EQ(iconInks(trash, true, false).secondary, lightRed);
    // The same light red as in the light theme: the fill does not depend on the background.
    EXPECT_EQ(iconInks(trash, true, true).secondary, lightRed);
    EXPECT_EQ(iconInks(paletteStyle("rectangle"), true, true).primary, lightBlue)
        << "light blue reads on dark as it is";
    // A disabled icon gives up its style colours. Both layers use the faint ink, with the second
    // at 0.6 of its opacity so that the two layers can still be told apart.
    const IconInks dimmed = iconInks(trash, false, false);
    EXPECT_EQ(dimmed.primary, Palette::inkFaint(false));
    EXPECT_DOUBLE_EQ(dimmed.secondary.a, Palette::inkFaint(false).a * 0.6);
    // No style: ink, or faint ink when disabled, in both layers.
    EXPECT_EQ(iconInks(std::nullopt, true, true),
              (IconInks{Palette::ink(true), Palette::ink(true)}));
    // Without a style the second layer is not weakened by 0.6 as it is for a styled icon; both
    // layers are equal.
    EXPECT_EQ(iconInks(std::nullopt, false, false),
              (IconInks{Palette::inkFaint(false), Palette::inkFaint(false)}));
}

// Every styled icon's outline reads at 4.5:1 on the bars in both themes, and a disabled icon is
// dimmer than an enabled one, so that it never looks the brighter of the two.
TEST(IconStyles, EveryOutlineIsReadableAndDisabledIsDimmer) {
    // Both themes are needed, because a colour that reads on light bars may have to be moved to
    // read on dark ones.
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The colours come from the application's own table, so a change to a bar colour there is
        // checked against these icons as well.
        const AppearanceColors& bars = appearanceColors(dark);
        for (const char* name :
             {"textformat", "cursorarrow", "camera", "slider.horizontal.3", "folder", "hand.raised",
              "ruler", "eraser", "trash", "doc", "plus.magnifyingglass", "rectangle", "align.left",
              "gearshape", "wand.and.stars", "square.grid.3x3"}) {
            SCOPED_TRACE(name);
            const IconInks enabled = iconInks(paletteStyle(name), true, dark);
            const IconInks disabled = iconInks(paletteStyle(name), false, dark);
            // An icon can lie on each of these three backgrounds, and its one outline colour has
            // to reach the ratio on all of them.
            for (const Rgba& background : {bars.window, bars.alternateBase, bars.button}) {
                EXPECT_GE(contrastRatio(enabled.primary, background), kReadableContrast);
                // Compared background by background, since an ink that is dimmer on one of them
                // could stand out more on another.
                EXPECT_LT(contrastRatio(disabled.primary, background),
                          contrastRatio(enabled.primary, background));
            }
        }
    }
}

TEST(Contrast, AColourIsMovedOnlyAsFarAsItMustBe) {
    const Rgba white{1, 1, 1};
    const Rgba navy{0.05, 0.07, 0.1};
    // Black on white has the highest contrast there is, 21:1, so the colour must come back exactly
    // as given.
    EXPECT_EQ(readableOn(Rgba{0, 0, 0}, white), (Rgba{0, 0, 0})) << "readable already";
    // Both colours are dark: by the WCAG formula this grey has a contrast of only about 1.6:1 on
    // the navy, so it has to be moved.
    const Rgba grey{0.22, 0.22, 0.22};
    const Rgba lifted = readableOn(grey, navy);
    EXPECT_GE(contrastRatio(lifted, navy), kReadableContrast);
    EXPECT_GT(lifted.r, grey.r) << "lightened on a dark background";
    // With 3.0 asked for, the result stays below the usual ratio. A version that jumped straight
    // to white would pass the checks above but fail this one.
    EXPECT_LT(contrastRatio(readableOn(grey, navy, 3.0), navy), kReadableContrast)
        << "a lower ratio asks for less";
}

}  // namespace
}  // namespace pelkor
