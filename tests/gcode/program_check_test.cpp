// program_check_test.cpp - The program check (errors, warnings, estimate) and the bed check.
#include "gcode/check/program_check.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "gcode/check/job_sim.h"
#include "gcode/emit/precision_settings.h"
#include "platform/key_value_store.h"
#include "platform/temp_dir.h"

namespace pelkor::Gcode {
namespace {

using Lines = std::vector<std::string>;

// Runs small programs through check, which returns errors, warnings, line counts and a time
// estimate, and through firstOutOfBedPoint, which looks for the first point outside a 100 by 100
// bed. Most checks use these limits of a default device profile by way of run, so the expected
// times depend on them. One test takes the limits from a store instead and compares check with
// JobSim::parse, which must agree on the chosen device type.
const SimMotionLimits kLimits = DeviceProfile{}.simMotionLimits();

CheckResult run(const Lines& lines) {
    return check(lines, kLimits);
}

TEST(ProgramCheck, EmptyProgram) {
    CheckResult r = run({});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errors, Lines{"Empty G-code"});
    EXPECT_TRUE(r.warnings.empty());
    EXPECT_EQ(r.lineCount, 0);
    EXPECT_EQ(r.motionLines, 0);
}

TEST(ProgramCheck, CommentsOnlyHaveNoMotion) {
    // lineCount includes blank and comment lines, so it is 4 here while motionLines stays 0.
    CheckResult r = run({"; header", "", "  (note)", "\t"});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errors, Lines{"No motion (G0/G1) found"});
    EXPECT_EQ(r.motionLines, 0);
    EXPECT_EQ(r.lineCount, 4);
}

TEST(ProgramCheck, MotionOfZeroLengthCountsButDoesNotMove) {
    // The two results measure different things: the line is a motion line, but it starts and ends
    // at the origin, so no distance is covered and the error still stands.
    CheckResult r = run({"G0 X0 Y0"});
    EXPECT_EQ(r.motionLines, 1);
    EXPECT_EQ(r.errors, Lines{"No motion (G0/G1) found"});
}

TEST(ProgramCheck, CommaDecimals) {
    struct Case {
        const char* name;
        Lines lines;
        bool comma;
    };
    // A comma counts only between digits behind certain letters, so P1,5 passes. Lines that are
    // wholly a comment are skipped, but a comment behind a move is searched too. Each program also
    // holds a move with some length, so ok depends on the comma alone.
    const Case cases[] = {
        {"in a word", {"G1 X1,5 Y2", "M3"}, true},
        {"in a trailing comment, lower case", {"G1 X1 ; y3,5", "M3"}, true},
        {"negative feed word", {"G1 X1 F-3,25", "M3"}, true},
        {"comment line", {"; X1,5", "G1 X1", "M3"}, false},
        {"parenthesis comment line", {"(S1,5)", "G1 X1", "M3"}, false},
        {"no digits after the comma", {"G1 X1, Y2", "M3"}, false},
        {"other letter", {"G1 X1 P1,5", "M3"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckResult r = run(c.lines);
        bool has =
            !r.errors.empty() && r.errors.front() == "Invalid number format (comma decimals)";
        EXPECT_EQ(has, c.comma);
        EXPECT_EQ(r.ok, !c.comma);
    }
}

TEST(ProgramCheck, WarningsOnceEach) {
    // Twenty lines with the same cause must give a single warning.
    Lines lines(20, "G20");
    lines.push_back("G1 X10 S500 F600");
    CheckResult r = run(lines);
    EXPECT_TRUE(r.ok);
    // S above 0 on a G1 line switches the laser on without M3/M4.
    EXPECT_EQ(r.warnings, Lines{"G20 (inches) \u2014 machine expects mm (G21)"});

    CheckResult dark = run({"G0 X5", "G1 X10 S0", "M5"});
    EXPECT_EQ(dark.warnings, Lines{"No M3/M4 \u2014 check laser mode"});
    // S on a G0 line does not count as the laser on.
    EXPECT_EQ(run({"G0 X5 S500"}).warnings, Lines{"No M3/M4 \u2014 check laser mode"});
    EXPECT_TRUE(run({"M4 S100", "G0 X5"}).warnings.empty());
}

TEST(ProgramCheck, DwellsAddTimeWithoutMotion) {
    // P500 adds 500 ms and P2 adds 2000 ms, so a small value is read as seconds and a large one as
    // milliseconds. The bare G4 adds nothing, which makes 2500.
    CheckResult r = run({"M3", "G0 X1", "G4 P500", "G4 P2", "G4"});
    EXPECT_EQ(r.motionLines, 1);
    CheckResult moveOnly = run({"M3", "G0 X1"});
    EXPECT_EQ(r.estimateMs - moveOnly.estimateMs, 2500);
}

TEST(ProgramCheck, ModalMotionLines) {
    struct Case {
        const char* name;
        Lines lines;
        std::int64_t motionLines;
    };
    const Case cases[] = {
        {"coordinates before any mode", {"X10 Y10"}, 0},
        {"coordinates after G1", {"G1", "X10 Y10"}, 1},
        {"M word on the line", {"G1", "M3 X10 Y10"}, 0},
        {"G92 in the modal mode", {"G0", "G92 X0 Y0"}, 1},
        {"arc by I and J alone", {"G2 I5 J0"}, 1},
        {"G1 without coordinates", {"G1 F600"}, 0},
        {"last G word counts", {"G90 G1 X5"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.lines).motionLines, c.motionLines);
    }
}

TEST(ProgramCheck, MoveTimes) {
    struct Case {
        const char* name;
        Lines lines;
        double ms;
    };
    // I5 from the origin puts the centre 5 mm away, so a full turn is 2·5·π, about 31.4 mm.
    const double circle = 10 * std::numbers::pi;
    // At F600 the speed is 10 mm/s. Each ramp between 1 and 10 mm/s takes 3 ms, and both together
    // cover 0.033 mm, so the feed move lasts about 1002.7 ms. The arcs are expected as length over
    // feed without ramps, at 1000 mm/min when no feed was set. Where R2 cannot span a chord of 10,
    // the length is taken as 13.5.
    const Case cases[] = {
        // 2·(10 − 1)/3000 s to speed up and slow down, the rest at 10 mm/s.
        {"feed move", {"G1 X10 F600"}, 1000 * (2 * 9.0 / 3000 + (10 - 99.0 / 3000) / 10)},
        {"full circle of 10π", {"G2 X0 Y0 I5 J0 F600"}, circle / 600 * 60000},
        {"F above the limit", {"G2 X0 Y0 I5 J0 F80000"}, circle / 50000 * 60000},
        {"F0 and negative F keep the feed",
         {"G1 F0", "G1 F-5", "G2 X0 Y0 I5 J0"},
         circle / 1000 * 60000},
        {"F on a G0 line is ignored", {"G0 F60", "G2 X0 Y0 I5 J0"}, circle / 1000 * 60000},
        {"R too small for the chord", {"G2 X10 Y0 R2 F600"}, 13.5 / 600 * 60000},
        {"R half circle", {"G3 X10 Y0 R5 F600"}, 5 * std::numbers::pi / 600 * 60000},
        {"pure Z move", {"G1 Z5 F600"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckResult r = run(c.lines);
        EXPECT_NEAR(static_cast<double>(r.estimateMs), c.ms, 1.0);
    }
}

TEST(ProgramCheck, CutScaleAppliesToBurningFeedMoves) {
    SimMotionLimits slow = kLimits;
    // Half the speed for feed moves with S above 0: 100 mm at 10 mm/s takes about 10 s dark and 20
    // s lit. The wide tolerance leaves room for the ramps, which need not double.
    slow.cutScale = 0.5;
    CheckResult dark = check(Lines{"G1 X100 F600"}, slow);
    CheckResult lit = check(Lines{"G1 X100 S500 F600"}, slow);
    EXPECT_NEAR(static_cast<double>(lit.estimateMs), 2.0 * static_cast<double>(dark.estimateMs),
                10);
}

TEST(ProgramCheck, LimitsOfTheChosenDeviceType) {
    test::TempDir dir;
    KeyValueStore store{dir.path() / "store.sqlite3"};
    DeviceProfile slow = DeviceProfile::defaultsFor("v9");
    slow.rapid = 10;
    // Saved before v9 is chosen, so the first two checks also show that the profile of another
    // type has no effect. Afterwards 100 mm at 10 mm/s takes 10 s.
    ASSERT_TRUE(slow.save(store, "v9"));
    const Lines program{"M3", "G0 X100"};
    // The default type is "v75": 400 mm/s rapids.
    EXPECT_LT(check(program, store).estimateMs, 1000);
    EXPECT_LT(JobSim::parse(program, store).trailingMs, 1000);
    setPrecisionDeviceType(store, "v9");
    EXPECT_NEAR(static_cast<double>(check(program, store).estimateMs), 10000, 10);
    EXPECT_NEAR(JobSim::parse(program, store).trailingMs, 10000, 10);
}

TEST(ProgramCheck, UniqueInOrder) {
    EXPECT_EQ(uniqueInOrder({"b", "a", "b", "c", "a"}), (Lines{"b", "a", "c"}));
}

TEST(BedCheck, Outcomes) {
    struct Case {
        const char* name;
        Lines lines;
        // Two nested optionals give three outcomes: std::nullopt when no point lies outside, an
        // outer value with an empty inner one when G20 ends the check undecided, and a Point for
        // the first position outside.
        OutOfBedPoint expected;
    };
    const Case cases[] = {
        {"empty", {}, std::nullopt},
        {"inside with slack", {"G0 X100.04 Y-0.04", "G1 X0 Y100"}, std::nullopt},
        {"straight move out", {"G0 X10 Y10", "G1 X120 Y10", "G1 X130"}, Point{120, 10}},
        {"relative moves", {"G91", "G0 X60", "G0 X60"}, Point{120, 0}},
        {"arc extreme point below the bed", {"G0 X10 Y2", "G3 X30 Y2 I10 J0"}, Point{20, -8}},
        {"arc the other way stays inside", {"G0 X10 Y2", "G2 X30 Y2 I10 J0"}, std::nullopt},
        {"full circle", {"G0 X95 Y50", "G2 X95 Y50 I-5 J0"}, std::nullopt},
        {"full circle out on the left", {"G0 X3 Y50", "G2 X3 Y50 I-2 J0"}, Point{-1, 50}},
        {"machine coordinates skipped", {"G53 G0 X500 Y500"}, std::nullopt},
        {"modal mode on coordinates", {"G1", "X200"}, Point{200, 0}},
        {"inches", {"G0 X10", "G20", "G0 X500"}, std::optional<Point>{}},
        {"point before inches", {"G0 X500", "G20"}, Point{500, 0}},
    };
    // Arcs are judged by their extreme points, not just their ends. From (10, 2) around (20, 2)
    // with radius 10, G3 passes the bottom at (20, -8), while G2 passes the top at (20, 12) and
    // stays inside. A small slack lets 100.04 and -0.04 pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstOutOfBedPoint(c.lines, 100, 100), c.expected);
    }

    // A program converted to inches for the machine is measured in millimetres.
    const Case measured[] = {
        {"inches inside", {"G20", "G0 X3.9 Y3.9", "G3 X3.9 Y1.9 I0 J-1"}, std::nullopt},
        {"inches out", {"G20", "G0 X1 Y1", "G1 X4 Y1"}, Point{101.6, 25.4}},
        {"arc extreme out", {"G20", "G0 X3.5 Y2", "G2 X3.5 Y0.4 I0 J-0.8"}, Point{109.22, 30.48}},
        {"back to millimetres", {"G20", "G0 X1", "G21", "G0 X99"}, std::nullopt},
    };
    for (const Case& c : measured) {
        SCOPED_TRACE(c.name);
        // Here G20 does not end the check; inches are turned into millimetres. X4 becomes 101.6
        // and is out, X3.9 becomes 99.06 and is in. The arc around (3.5, 1.2) with radius 0.8
        // reaches X4.3, which is 109.22.
        OutOfBedPoint found = firstOutOfBedPoint(c.lines, 100, 100, InchSwitch::measured);
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        if (found) {
            // The inner optional must be checked too before the double dereference below.
            ASSERT_TRUE(found->has_value() && c.expected->has_value());
            EXPECT_NEAR((*found)->x, (*c.expected)->x, 1e-9);
            EXPECT_NEAR((*found)->y, (*c.expected)->y, 1e-9);
        }
    }
}

}  // namespace
}  // namespace pelkor::Gcode
