// move_lines_test.cpp - Generated move lines, the spindle value per mode and the mode order.
#include "gcode/emit/move_lines.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "gcode/order/operation_order.h"

namespace pelkor::Gcode {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ModeScaled, Table) {
    struct Case {
        const char* mode;
        std::int64_t s;
        std::int64_t expected;
    };
    // Marking takes 35 % of S and at least 15, engraving 90 % and at least 30, and cutting leaves
    // S as it is. An empty mode and fill count as engraving, and letter case is ignored. Fractions
    // are cut off: 35 × 0.9 = 31.5 gives 31.
    const std::vector<Case> cases = {
        {"Mark", 100, 35},   {"mark", 40, 15},   {"mark", 0, 15},     {"engrave", 1000, 900},
        {"ENGRAVE", 10, 30}, {"engrave", 0, 30}, {"Cut", 7, 7},       {"cut", 0, 0},
        {"", 1000, 900},     {"fill", 34, 30},   {"engrave", 35, 31}, {"mark", 46, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.s);
        EXPECT_EQ(modeScaled(c.mode, c.s), c.expected);
    }
}

TEST(MoveLines, Formats) {
    EXPECT_EQ(travelLine(1.5, -2), "G0 X1.500 Y-2.000 S0");
    // A negative S becomes 0, and the feed is held within 50 to 20000.
    EXPECT_EQ(feedLine(-5, 30, 1, 2), "G1 X1.0000 Y2.0000 S0 F50");
    EXPECT_EQ(feedLine(300, 25000, 1, 2), "G1 X1.0000 Y2.0000 S300 F20000");
    // Coordinates are limited to 10000, and NaN is written as 0 so that the line stays a valid
    // move.
    EXPECT_EQ(feedLine(300, 51, 12345.6, kNaN), "G1 X10000.0000 Y0 S300 F51");
    EXPECT_EQ(arcLine(10, 1200, 5, 6, -2.5, 0.12345),
              "G2 X5.0000 Y6.0000 I-2.5000 J0.1235 S10 F1200");
    EXPECT_EQ(feedFromDouble(1200.9), 1200);
    EXPECT_EQ(feedFromDouble(kNaN), 50);
    // The limit has to apply before the conversion, since turning 1e30 into an integer is
    // undefined in C++.
    EXPECT_EQ(feedFromDouble(1e30), 20000);
}

TEST(MoveLines, OutlineCut) {
    DesignElement element;
    EXPECT_TRUE(isOutlineCut(element));
    element.fill = true;
    EXPECT_FALSE(isOutlineCut(element));
    // Cut mode wins over the fill, yet images and barcodes below are refused even in this mode.
    element.mode = "CUT";
    EXPECT_TRUE(isOutlineCut(element));
    element.type = "image";
    EXPECT_FALSE(isOutlineCut(element));
    element.type = "barcode";
    element.fill = false;
    EXPECT_FALSE(isOutlineCut(element));
}

TEST(OperationOrder, MarksThenEngravingThenCuts) {
    auto element = [](const char* id, const char* mode) {
        DesignElement e;
        e.id = id;
        e.mode = mode;
        return e;
    };
    std::vector<DesignElement> elements = {
        element("c1", "cut"),  element("e1", "engrave"), element("m1", "MARK"),
        element("x1", ""),     element("m2", "mark"),    element("c2", "Cut"),
        element("m3", "Mark"), element("o1", "fill"),
    };
    // Marks rank 0, cuts 2 and the other modes here 1, including the empty one. Equal ranks keep
    // their input order, so m1, m2 and m3 stay as listed.
    std::vector<DesignElement> sorted = sortByOperation(elements);
    std::vector<std::string> ids;
    for (const DesignElement& e : sorted) {
        ids.push_back(e.id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"m1", "m2", "m3", "e1", "x1", "o1", "c1", "c2"}));
    EXPECT_EQ(modeRank(elements[2]), 0);
    EXPECT_EQ(modeRank(elements[3]), 1);
    EXPECT_EQ(modeRank(elements[5]), 2);
}

}  // namespace
}  // namespace pelkor::Gcode
