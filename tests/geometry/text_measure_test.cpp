// text_measure_test.cpp - Text block sizes and boxes fitted to their text.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/text/make_font.h"
#include "geometry/text/text_layout.h"
#include "geometry/text/text_measure.h"

namespace pelkor::Gcode {
namespace {

// Checks how large a text block is and where its fitted box lands. Expected sizes are derived from
// font metrics taken at size 100 and scaled by fontSize / 100, so no test depends on the
// dimensions of a particular font. The later tests cover the stretch and spacing values that feed
// the measurement, then the box built from it, and finally the line splitting.
DesignElement text(std::optional<std::string> value, double fontSize = 16) {
    DesignElement e;
    e.type = "text";
    e.text = std::move(value);
    e.fontSize = fontSize;
    return e;
}

struct Metrics {
    double a;
    double d;
    double l;
};

// All three values are for font size 100. A negative leading counts as zero, so lines never move
// closer than ascent plus descent.
Metrics sansMetrics() {
    Font font = makeFont(text("x"), 100);
    return {font.ascent(), font.descent(), std::max(font.leading(), 0.0)};
}

TEST(MeasureText, AbsentTextHasTheFallbackSize) {
    Metrics m = sansMetrics();
    TextSize size = measureText(text(std::nullopt, 16));
    EXPECT_DOUBLE_EQ(size.width, 0.55 * 16);
    // The height is the larger of the font's own line height at size 16 (factor 0.16) and 1.25
    // times the size.
    EXPECT_DOUBLE_EQ(size.height, std::max((m.a + m.d) * 0.16, 1.25 * 16));
}

TEST(MeasureText, LinesWidthsAndSpacing) {
    Metrics m = sansMetrics();
    Font font = makeFont(text("x"), 100);
    double ab = textLineWidth("AB", font, 0);
    TextSize two = measureText(text("AB\n", 100));
    EXPECT_NEAR(two.width, ab, 1e-9);  // the empty second line adds no width
    // Leading lies only between lines, so two lines have it once: 2 × (a + d + l) - l.
    EXPECT_NEAR(two.height, 2 * (m.a + m.d + m.l) - m.l, 1e-9);

    DesignElement spaced = text("AB\nA", 50);
    spaced.vSpace = 3;  // mm between lines
    spaced.hSpace = 1;  // mm after every letter
    spaced.textScaleX = 2;
    TextSize s = measureText(spaced);
    // Size 50 halves the width and the stretch doubles it again. The 1 mm after each of the two
    // letters is added unstretched, making 2 mm.
    EXPECT_NEAR(s.width, ab * 0.5 * 2 + 2, 1e-9);
    EXPECT_NEAR(s.height, (2 * (m.a + m.d + m.l) - m.l) * 0.5 + 3, 1e-9);
}

TEST(MeasureText, SmallSizesCountAsOne) {
    EXPECT_EQ(measureText(text("AB", 0.5)), measureText(text("AB", 1)));
    EXPECT_EQ(measureText(text("AB", NAN)), measureText(text("AB", 1)));
}

TEST(HorizontalTextScale, ClampsAndIgnoresUnusableValues) {
    struct Case {
        std::optional<double> value;
        double scale;
    };
    // Unset, zero, negative and non-finite values mean no stretch; usable ones are held within
    // 0.02 … 50.
    for (Case c : {Case{std::nullopt, 1}, Case{0, 1}, Case{-2, 1}, Case{NAN, 1}, Case{INFINITY, 1},
                   Case{0.01, 0.02}, Case{80, 50}, Case{1.5, 1.5}}) {
        SCOPED_TRACE(c.value.value_or(-999));
        DesignElement e = text("A");
        e.textScaleX = c.value;
        EXPECT_EQ(horizontalTextScale(e), c.scale);
    }
}

TEST(LetterSpacingUnits, DividesByScaleAndStretch) {
    DesignElement e = text("A", 20);
    EXPECT_EQ(letterSpacingUnits(e), 0);
    e.hSpace = 2;
    e.textScaleX = 2;
    // Size 20 makes a font unit 0.2 mm, and the stretch doubles that. The result is 5 units, which
    // scale back to 5 × 0.2 × 2 = 2 mm.
    EXPECT_DOUBLE_EQ(letterSpacingUnits(e), 2 / (0.2 * 2));
}

TEST(TextBoxOrigin, AlignmentInTheOldBox) {
    DesignElement base = text("Hello", 16);
    base.x = 10;
    base.y = 10;
    base.w = 100;
    base.h = 20;
    TextSize size = measureText(base);
    // Fitted boxes are at least 4 mm high, so a smaller text would not match the heights expected
    // below.
    ASSERT_GT(size.height, 4);
    struct Case {
        const char* name;
        std::optional<std::string> alignX;
        std::optional<std::string> alignY;
        double x;
        double y;
    };
    // The old box covers x 10 … 110 and y 10 … 30 with y pointing up, so "top" ends at 30.
    // Alignment words are case-sensitive: "Left" centres.
    const Case cases[] = {
        {"centred", std::nullopt, std::nullopt, 60 - size.width / 2, 20 - size.height / 2},
        {"left and top", "left", "top", 10, 30 - size.height},
        {"right and bottom", "right", "bottom", 110 - size.width, 10},
        {"unknown words centre", "Left", "middle", 60 - size.width / 2, 20 - size.height / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesignElement e = base;
        e.alignX = c.alignX;
        e.alignY = c.alignY;
        DesignElement fitted = textBoxOrigin(e);
        EXPECT_NEAR(fitted.x, c.x, 1e-9);
        EXPECT_NEAR(fitted.y, c.y, 1e-9);
        EXPECT_NEAR(fitted.w, size.width, 1e-9);
        EXPECT_NEAR(fitted.h, size.height, 1e-9);
        EXPECT_EQ(fitted.text, e.text);
    }
}

TEST(TextBoxOrigin, EmptyBoxesKeepTheirOriginAndTinyTextsGetFourMillimetres) {
    DesignElement e = text("i", 1);
    e.x = 5;
    e.y = 6;
    e.w = 0;
    e.h = -3;
    e.alignX = "right";
    DesignElement fitted = textBoxOrigin(e);
    // Right alignment in the zero-width box would give 5 + 0 - 4 = 1; keeping 5 shows that
    // alignment is skipped.
    EXPECT_EQ(fitted.x, 5);
    EXPECT_EQ(fitted.y, 6);
    EXPECT_EQ(fitted.w, 4);
    EXPECT_EQ(fitted.h, 4);
}

TEST(SplitTextLines, KeepsEmptyLines) {
    // The number of lines is the number of breaks plus one, so even an empty text has one line.
    EXPECT_EQ(splitTextLines(""), (std::vector<std::string_view>{""}));
    EXPECT_EQ(splitTextLines("a\n"), (std::vector<std::string_view>{"a", ""}));
    EXPECT_EQ(splitTextLines("a\n\nb"), (std::vector<std::string_view>{"a", "", "b"}));
}

}  // namespace
}  // namespace pelkor::Gcode
