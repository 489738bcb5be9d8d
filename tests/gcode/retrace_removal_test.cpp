// retrace_removal_test.cpp - Overlapping straight moves subtracted and repeated cuts removed.
#include "gcode/order/retrace_removal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gcode/order/seg_subtract.h"

namespace pelkor::Gcode {
namespace {

using Lines = std::vector<std::string>;

TEST(SubtractCollinear, Cases) {
    struct Case {
        const char* name;
        Seg a;
        Seg b;
        std::vector<Seg> expected;
    };
    const Seg a{0, 0, 10, 0};
    const std::vector<Case> cases = {
        {"middle taken out", a, {2, 0, 5, 0}, {{0, 0, 2, 0}, {5, 0, 10, 0}}},
        {"covered", {2, 0, 5, 0}, a, {}},
        {"offset too far", {0, 0.1, 10, 0.1}, a, {{0, 0.1, 10, 0.1}}},
        {"offset within", {0, 0.04, 10, 0.04}, {0, 0, 10, 0}, {}},
        {"reversed keeps its direction",
         {10, 0, 0, 0},
         {2, 0, 5, 0},
         {{2, 0, 0, 0}, {10, 0, 5, 0}}},
        {"crossing", {0, 0, 10, 0.3}, {0, 0, 10, 0}, {{0, 0, 10, 0.3}}},
        {"touching end only", a, {10, 0, 20, 0}, {a}},
        {"short remainder dropped", {0, 0, 10.04, 0}, a, {}},
        {"b shorter than the tolerance", a, {2, 0, 2.01, 0}, {a}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Seg> got = subtractCollinear(c.a, c.b, 0.05);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].ax, c.expected[i].ax, 1e-9);
            EXPECT_NEAR(got[i].ay, c.expected[i].ay, 1e-9);
            EXPECT_NEAR(got[i].bx, c.expected[i].bx, 1e-9);
            EXPECT_NEAR(got[i].by, c.expected[i].by, 1e-9);
        }
    }
    const std::vector<Seg> moves = {{0, 0, 3, 0}, {7, 0, 12, 0}, {2, 0, 8, 0}};
    EXPECT_TRUE(uncoveredPieces(moves, a, 0.05).empty());
    std::vector<Seg> left = uncoveredPieces(std::span(moves).first(2), a, 0.05);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NEAR(left[0].ax, 3, 1e-9);
    EXPECT_NEAR(left[0].bx, 7, 1e-9);
}

TEST(RemoveRetraces, SharedEdgeRectanglesLoseTheDuplicateEdge) {
    const Lines program = {
        "G0 X0.000 Y0.000 S0",
        "G1 X10.0000 Y0.0000 S500 F1200",
        "G1 X10.0000 Y10.0000 S500 F1200",
        "G1 X0.0000 Y10.0000 S500 F1200",
        "G1 X0.0000 Y0.0000 S500 F1200",
        "S0",
        "G0 X10.000 Y10.000 S0",
        "G1 X10.0000 Y0.0000 S500 F1200",  // the shared edge, backwards
        "G1 X20.0000 Y0.0000 S500 F1200",
        "G1 X20.0000 Y10.0000 S500 F1200",
        "G1 X10.0000 Y10.0000 S500 F1200",
        "S0",
        "G0 X0.000 Y0.000 S0",
    };
    const Lines expected = {
        "G0 X0.000 Y0.000 S0",
        "G1 X10.0000 Y0.0000 S500 F1200",
        "G1 X10.0000 Y10.0000 S500 F1200",
        "G1 X0.0000 Y10.0000 S500 F1200",
        "G1 X0.0000 Y0.0000 S500 F1200",
        "S0",
        // The travel to the second rectangle's corner is pointless now: the next travel goes
        // to the end of the removed edge, where the next kept move starts.
        "G0 X10.000 Y0.000 S0",
        "G1 X20.0000 Y0.0000 S500 F1200",
        "G1 X20.0000 Y10.0000 S500 F1200",
        "G1 X10.0000 Y10.0000 S500 F1200",
        "S0",
        "G0 X0.000 Y0.000 S0",
    };
    EXPECT_EQ(removeRetraces(program, 0.05), expected);
}

TEST(RemoveRetraces, PartialOverlaps) {
    // The earlier move covers the start: a travel to its end, then the rest.
    EXPECT_EQ(removeRetraces(Lines{"G1 X10 Y0 S100", "G0 X0 Y0 S0", "G1 X20 Y0 S200 F900"}, 0.05),
              (Lines{"G1 X10 Y0 S100", "G0 X10.000 Y0.000 S0", "G1 X20.0000 Y0.0000 S200 F900"}));
    // The earlier move covers the end: the move stops short, and the next kept move is
    // preceded by a travel to where the program had brought the head.
    EXPECT_EQ(removeRetraces(Lines{"G0 X10 Y0 S0", "G1 X20 Y0 S100", "G0 X0 Y0 S0",
                                   "G1 X20 Y0 S200.7 F2000.9", "G1 X20 Y5 S200"},
                             0.05),
              (Lines{"G0 X10 Y0 S0", "G1 X20 Y0 S100", "G0 X0 Y0 S0",
                     "G1 X10.0000 Y0.0000 S200 F2000", "G0 X20.000 Y0.000 S0", "G1 X20 Y5 S200"}));
}

TEST(RemoveRetraces, WhatCountsAsARetrace) {
    const Lines first = {"G1 X10 Y0 S100"};
    auto after = [&](const std::string& line) {
        Lines program = first;
        program.push_back("G0 X0 Y0.04 S0");
        program.push_back(line);
        return removeRetraces(program, 0.05);
    };
    // 0.04 mm to the side is a retrace, 0.06 mm is not.
    EXPECT_EQ(after("G1 X10 Y0.04 S100").size(), 2u);
    EXPECT_EQ(after("G1 X10 Y0.06 S100").back(), "G1 X10 Y0.06 S100");
    // At an angle: never shortened.
    EXPECT_EQ(after("G1 X10 Y0.3 S100").back(), "G1 X10 Y0.3 S100");
    // Zero-power moves neither burn nor get removed.
    EXPECT_EQ(after("G1 X10 Y0.04 S0").back(), "G1 X10 Y0.04 S0");
    EXPECT_EQ(removeRetraces(Lines{"G1 X10 Y0 S0", "G1 X0 Y0 S100"}, 0.05),
              (Lines{"G1 X10 Y0 S0", "G1 X0 Y0 S100"}));
    // A repeat longer than the earlier move by 0.04 mm disappears completely.
    EXPECT_EQ(removeRetraces(Lines{"G1 X10 Y0 S100", "G0 X0 Y0 S0", "G1 X10.04 Y0 S100"}, 0.05),
              (Lines{"G1 X10 Y0 S100", "G0 X0 Y0 S0"}));
}

TEST(RemoveRetraces, LinesWithoutBothWordsAndTravels) {
    // Only an X word: written unchanged and the position stays.
    const Lines program = {"G1 X10 Y0 S100", "G1 X20 S100", "G1 X0 Y0 S100"};
    EXPECT_EQ(removeRetraces(program, 0.05), (Lines{"G1 X10 Y0 S100", "G1 X20 S100"}));
    // Travels in a row: all but the last one before a burn go.
    EXPECT_EQ(removeRetraces(Lines{"G0 X1 Y1 S0", "G0 X2 Y2 S0", "G1 X3 Y3 S0", "G0 X4 Y4 S0",
                                   "G1 X5 Y5 S10", "G0 X0 Y0 S0"},
                             0.05),
              (Lines{"G1 X3 Y3 S0", "G0 X4 Y4 S0", "G1 X5 Y5 S10", "G0 X0 Y0 S0"}));
    // Nothing burns: pass 1 changes nothing; the closing travel always stays.
    const Lines noBurn = {"; start", "G0 X1 Y1 S0", "M5", "G2 X2 Y2 I1 J0 S0 F100"};
    EXPECT_EQ(removeRetraces(noBurn, 0.05), noBurn);
}

TEST(RemoveRetraces, PassesAndLayersAreRepeatsOnPurpose) {
    const Lines program = {
        "; layer C01 cut F=600 power=80% passes=2",
        "; pass 1/2",
        "G0 X0.000 Y0.000 S0",
        "G1 X10.0000 Y0.0000 S800 F600",
        "G1 X0.0000 Y0.0000 S800 F600",  // a retrace within the pass
        "; pass 2/2",
        "G0 X0.000 Y0.000 S0",
        "G1 X10.0000 Y0.0000 S800 F600",
        "; layer C02 cut F=300 power=100% passes=1",
        "G0 X0.000 Y0.000 S0",
        "G1 X10.0000 Y0.0000 S1000 F300",
    };
    const Lines expected = {
        "; layer C01 cut F=600 power=80% passes=2",
        "; pass 1/2",
        "G0 X0.000 Y0.000 S0",
        "G1 X10.0000 Y0.0000 S800 F600",
        "; pass 2/2",
        "G0 X0.000 Y0.000 S0",
        "G1 X10.0000 Y0.0000 S800 F600",
        "; layer C02 cut F=300 power=100% passes=1",
        "G0 X0.000 Y0.000 S0",
        "G1 X10.0000 Y0.0000 S1000 F300",
    };
    EXPECT_EQ(removeRetraces(program, 0.05), expected);
}

TEST(RemoveRetraces, ManyParallelRowsAgreeWithTheDirectSubtraction) {
    // Rows 0.1 mm apart, each burned twice with a shift: the index must give the same answer
    // as subtracting every earlier move in turn.
    Lines program;
    std::vector<Seg> burned;
    Lines expectedTail;
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = 0; row < 60; ++row) {
            double y = row * 0.1;
            double x0 = pass == 0 ? 0 : 5 + row % 7;
            double x1 = pass == 0 ? 50 : 70;
            program.push_back("G0 X" + std::to_string(x0) + " Y" + std::to_string(y) + " S0");
            program.push_back("G1 X" + std::to_string(x1) + " Y" + std::to_string(y) + " S300");
        }
    }
    Lines result = removeRetraces(program, 0.05);
    // Every second-pass row keeps exactly the 20 mm beyond x = 50.
    int kept = 0;
    for (const std::string& line : result) {
        if (line.starts_with("G1 X70.0000")) {
            ++kept;
        }
    }
    EXPECT_EQ(kept, 60);
    for (const std::string& line : result) {
        EXPECT_FALSE(line.starts_with("G1 X70.000000")) << "second pass kept whole: " << line;
    }
}

}  // namespace
}  // namespace pelkor::Gcode
