// palette_test.cpp - Stored colour texts, appearance colours and their contrast, and the theme's
// interface styles.
#include "i18n/palette.h"

#include <gtest/gtest.h>

#include <string>

#include "i18n/contrast.h"

namespace pelkor {
namespace {

// The stored text #4F7CFF by channel: 0x4F is 79, 0x7C is 124 and 0xFF is 255, each divided by
// 255.0 so that the division is not done in integers.
constexpr Rgba kStoredAccent{79 / 255.0, 124 / 255.0, 255 / 255.0};

TEST(ColorFromHex, ReadsSixHexDigitsAndGivesTheAccentForAnythingElse) {
    struct Case {
        const char* name;
        std::string text;
        Rgba expected;
    };
    // Blanks, tabs and line breaks around the text are trimmed and one leading hash is optional;
    // exactly six hex digits must remain. "+12345" and "4F 7CF" are six characters long, so
    // checking the length alone would let them through. The sign and the 0x prefix are forms that
    // common number parsers accept, so they are tested apart.
    const Case cases[] = {
        {"lower case", "#4f7cff", kStoredAccent},
        {"without the hash", "4F7CFF", kStoredAccent},
        {"blanks and a line break around", "  #4F7CFF\n", kStoredAccent},
        {"tabs and CR LF around", "\t#4F7CFF\r\n", kStoredAccent},
        {"pure red", "#FF0000", {1, 0, 0}},
        {"black", "#000000", {0, 0, 0}},
        {"mixed case", "#aBcDeF", {0xAB / 255.0, 0xCD / 255.0, 0xEF / 255.0}},
        {"three digits", "#FFF", Palette::accent},
        {"a non-hex digit", "#12345G", Palette::accent},
        {"a doubled hash", "##4F7CFF", Palette::accent},
        {"empty", "", Palette::accent},
        {"only a hash", "#", Palette::accent},
        {"eight digits", "#4F7CFF80", Palette::accent},
        {"a sign inside", "#+12345", Palette::accent},
        {"a blank inside", "#4F 7CF", Palette::accent},
        {"a hex prefix", "0x4F7CFF", Palette::accent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(colorFromHex(c.text), c.expected);
    }
}

TEST(ColorFromHex, TheStoredAccentIsCloseToButNotTheExactAccent) {
    const Rgba stored = colorFromHex("#4F7CFF");
    // This difference is what lets the cases above tell a parsed accent from the fallback.
    EXPECT_NE(stored, Palette::accent);
    // Half of one 8-bit step is the largest error rounding can cause, so the stored digits are the
    // accent rounded to whole channel values. Blue is already a whole value and must match
    // exactly.
    EXPECT_NEAR(stored.r, Palette::accent.r, 0.5 / 255);
    EXPECT_NEAR(stored.g, Palette::accent.g, 0.5 / 255);
    EXPECT_EQ(stored.b, Palette::accent.b);
}

TEST(InterfaceStyle, OnlyLowerCaseLightAndDarkForceAStyle) {
    EXPECT_EQ(interfaceStyleOf("dark"), InterfaceStyle::Dark);
    EXPECT_EQ(interfaceStyleOf("light"), InterfaceStyle::Light);
    // Nothing is trimmed or folded to lower case here, so " dark" and "Dark" leave the style
    // unspecified, just as an empty text does.
    for (const char* other : {"system", "", "Dark", "LIGHT", " dark", "auto"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(interfaceStyleOf(other), InterfaceStyle::Unspecified);
    }
}

TEST(AppearanceColors, TextFollowsTheInkOfEachAppearanceOverItsOwnBackground) {
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const AppearanceColors& colors = appearanceColors(dark);
        EXPECT_EQ(colors.text, Palette::ink(dark));
        EXPECT_EQ(colors.windowText, Palette::ink(dark));
        EXPECT_EQ(colors.buttonText, Palette::ink(dark));
        EXPECT_EQ(colors.disabledText, Palette::inkFaint(dark));
        EXPECT_EQ(colors.highlight, Palette::accent);
        EXPECT_EQ(colors.base, Palette::cardFill(dark));
        // Text must stand out from the window it is drawn on.
        const double luminanceGap = (colors.text.r + colors.text.g + colors.text.b) / 3 -
                                    (colors.window.r + colors.window.g + colors.window.b) / 3;
        // The gap is the mean of the text's channels minus that of the window's. Text is lighter
        // than the window in the dark appearance and darker in the light one, so the sign is
        // turned for light and one limit serves both.
        EXPECT_GT(dark ? luminanceGap : -luminanceGap, 0.6);
    }
}

TEST(Contrast, RatiosOfKnownPairs) {
    const Rgba black{0, 0, 0};
    const Rgba white{1, 1, 1};
    // The ratio is (lighter + 0.05) / (darker + 0.05) of the relative luminances, so white and
    // black give 1.05 / 0.05 = 21. Swapping the two colours changes nothing, and equal colours
    // give 1.
    EXPECT_NEAR(contrastRatio(black, white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(white, black), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(white, white), 1.0, 1e-9);
    // #777777 on white is the well-known borderline grey: 4.48.
    EXPECT_NEAR(contrastRatio(Rgba{0x77 / 255.0, 0x77 / 255.0, 0x77 / 255.0}, white), 4.48, 0.01);
    // Half-transparent black over white is seen as a mid grey.
    EXPECT_EQ(blendOver(Rgba{0, 0, 0, 0.5}, white), (Rgba{0.5, 0.5, 0.5, 1}));
    // A translucent first colour is blended over the second before measuring, so a text with alpha
    // gets the contrast it has on that particular background.
    EXPECT_NEAR(contrastRatio(Rgba{0, 0, 0, 0.5}, white), contrastRatio(Rgba{0.5, 0.5, 0.5}, white),
                1e-9);
}

// Every text colour of both appearances is readable over every background it is drawn on, and a
// disabled text stands out less than an enabled one.
TEST(AppearanceColors, EveryTextIsReadableOverItsBackgrounds) {
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const AppearanceColors& c = appearanceColors(dark);
        // The names serve the failure messages, which say which text fails on which background.
        const struct {
            const char* name;
            Rgba colour;
        } texts[] = {{"text", c.text},
                     {"windowText", c.windowText},
                     {"buttonText", c.buttonText},
                     {"placeholderText", c.placeholderText},
                     {"link", c.link}};
        const struct {
            const char* name;
            Rgba colour;
        } backgrounds[] = {{"window", c.window},
                           {"base", c.base},
                           {"alternateBase", c.alternateBase},
                           {"button", c.button}};
        for (const auto& text : texts) {
            for (const auto& background : backgrounds) {
                // Five texts over four backgrounds make 20 pairs in each appearance, so a change
                // to one background colour is checked against all five texts.
                EXPECT_GE(contrastRatio(text.colour, background.colour), kReadableContrast)
                    << text.name << " on " << background.name;
            }
        }
        // Tooltip text is measured over the tooltip's own base and not over the four backgrounds.
        EXPECT_GE(contrastRatio(c.toolTipText, c.toolTipBase), kReadableContrast);
        // Text on the accent highlight is held to a fixed ratio of 3.0 instead of
        // `kReadableContrast`.
        EXPECT_GE(contrastRatio(c.highlightedText, c.highlight), 3.0) << "selected rows";
        for (const auto& background : backgrounds) {
            // Disabled text has no minimum of its own here; it just has to contrast less than
            // button text on the same background.
            EXPECT_LT(contrastRatio(c.disabledText, background.colour),
                      contrastRatio(c.buttonText, background.colour))
                << "disabled is dimmer on " << background.name;
        }
    }
}

TEST(AppearanceColors, CardsAndInkSwapWithTheAppearance) {
    EXPECT_EQ(Palette::cardFill(false), (Rgba{1, 1, 1}));
    EXPECT_EQ(Palette::cardFill(true), (Rgba{0.086, 0.11, 0.157}));
    // The outline in the dark appearance is white with an alpha of 0.08, so its visible colour
    // depends on what lies beneath.
    EXPECT_EQ(Palette::cardOutline(true), (Rgba{1, 1, 1, 0.08}));
    // On dark, the inverse ink is the ink of the light appearance. On light it is plain white,
    // which the next line checks against a fixed value and not against the dark ink.
    EXPECT_EQ(Palette::inkInverse(true), Palette::ink(false));
    EXPECT_EQ(Palette::inkInverse(false), (Rgba{1, 1, 1}));
}

}  // namespace
}  // namespace pelkor
