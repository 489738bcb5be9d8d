// text_geometry_test.cpp - Glyph polylines of a text element and the hatch of a filled one.
#include "gcode/emit/text_geometry.h"

#include <gtest/gtest.h>

namespace pelkor::Gcode {
namespace {

DesignElement text(const char* value) {
    DesignElement e;
    e.type = "text";
    e.text = value;
    e.fontSize = 20;
    e.w = 60;
    e.h = 30;
    return e;
}

TEST(TextGeometry, HatchOnlyWhenFilledAndNotCut) {
    DesignElement plain = text("HO");
    TextGeometry outlineOnly = textGeometry(plain, false, 0.1);
    EXPECT_GE(outlineOnly.polylines.size(), 3u);  // H, and O with its hole
    EXPECT_TRUE(outlineOnly.hatch.empty());

    DesignElement filled = plain;
    filled.fill = true;
    TextGeometry hatched = textGeometry(filled, false, 0.1);
    EXPECT_EQ(hatched.polylines, outlineOnly.polylines);
    ASSERT_FALSE(hatched.hatch.empty());
    // The interval is raised to 0.2 mm: rows 0.2 apart.
    std::vector<HatchRow> rows = groupRows(hatched.hatch);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_NEAR(rows[1][0][0].y - rows[0][0][0].y, 0.2, 1e-9);

    filled.mode = "Cut";
    EXPECT_TRUE(textGeometry(filled, false, 0.1).hatch.empty());

    EXPECT_TRUE(textGeometry(text("   "), false, 0.1).polylines.empty());
}

}  // namespace
}  // namespace pelkor::Gcode
