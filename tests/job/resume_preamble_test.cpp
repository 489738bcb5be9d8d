// resume_preamble_test.cpp - The state a program had reached at its resume line, and the lines
// that bring the machine back into it.
#include "job/resume_preamble.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelkor {
namespace {

using Lines = std::vector<std::string>;

// The expected order matters. M5 comes first so the positioning move runs with the laser off, and
// G90 precedes that move because the position is absolute. G91, the laser mode with its power, and
// the feed follow only afterwards. An axis whose position is unknown is left out of the move, and
// with none known there is no G0 at all.
TEST(ResumePreamble, RestoresTheStateReachedAtTheLine) {
    struct Case {
        const char* name;
        Lines program;
        Lines preamble;
    } cases[] = {
        {"a generated program",
         {"G21", "G90", "M4 S0", "G1 X10 Y20 S500 F3000", "G1 X11 Y21"},
         {"M5", "G21", "G90", "G0 X11.000 Y21.000", "M4 S500", "G1 F3000"}},
        {"relative moves add up, in inches",
         {"G20", "G90", "G0 X1 Y1", "G91", "G1 X1 Y1 F10", "X1"},
         {"M5", "G20", "G90", "G0 X3.000 Y2.000", "G91", "G1 F10"}},
        {"constant power keeps its word",
         {"G21", "M3 S800", "G1 X5 F1200.50"},
         {"M5", "G21", "G90", "G0 X5.000", "M3 S800", "G1 F1200.5"}},
        {"G92 names the position",
         {"G90", "G0 X10 Y10", "G92 X0 Y0", "G0 X5"},
         {"M5", "G21", "G90", "G0 X5.000 Y0.000"}},
        {"G28 leaves the position unknown", {"G0 X10 Y10", "G28"}, {"M5", "G21", "G90"}},
        {"comments, $ lines and several G words on a line",
         {"G21 G91 ; note", "$J=G90 X100 F500", "(G20)", "N10 G90 G0 X1.5 Y2.25"},
         {"M5", "G21", "G90", "G0 X1.500 Y2.250"}},
        {"a program end switches the laser off and keeps the power",
         {"M4 S300", "G1 X1 F100", "M2"},
         {"M5", "G21", "G90", "G0 X1.000", "M5 S300", "G1 F100"}},
        {"units changed midway", {"G21", "G0 X25.4", "G20"}, {"M5", "G20", "G90", "G0 X1.000"}},
        {"an arc mode cannot be set without a move",
         {"G21", "G0 X0 Y0", "G2 X10 Y0 I5 J0 F300"},
         {"M5", "G21", "G90", "G0 X10.000 Y0.000", "G0 F300"}},
        {"relative moves before any position",
         {"G91", "G1 X5 F100"},
         {"M5", "G21", "G90", "G91", "G1 F100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taking the program's length as the resume line makes all of its lines count towards the
        // state.
        const auto end = static_cast<std::int64_t>(c.program.size());
        EXPECT_EQ(resumePreamble(modalStateAt(c.program, end)), c.preamble);
    }
}

TEST(ResumePreamble, OnlyTheLinesBeforeTheResumeLineCount) {
    const Lines program = {"G21", "G0 X1", "G20", "G0 X2"};
    EXPECT_FALSE(modalStateAt(program, 2).inches);
    EXPECT_EQ(modalStateAt(program, 2).xMm, 1.0);
    EXPECT_EQ(modalStateAt(program, -3), ResumeModalState{});
    EXPECT_EQ(modalStateAt(program, 99), modalStateAt(program, 4));
    // Positions are kept in millimetres whatever the units in force, so X2 after G20 is 2 * 25.4 =
    // 50.8. The preamble converts back when it writes the move.
    EXPECT_DOUBLE_EQ(*modalStateAt(program, 4).xMm, 50.8);
}

}  // namespace
}  // namespace pelkor
