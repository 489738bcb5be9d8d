// run_time_estimate_test.cpp - The run-time estimate per line and the progress percentage.
#include "gcode/check/run_time_estimate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace pelkor {
namespace {

using Lines = std::vector<std::string>;

constexpr double kMargin = 1.15;

// Seconds of modelled time as the timeline writes them.
double ms(double seconds) {
    return seconds * 1000 * kMargin;
}

double lastEntry(const Lines& lines) {
    return buildExecTimeline(lines).cum.back();
}

TEST(RunTimeEstimate, EmptyAndTimelessPrograms) {
    EXPECT_EQ(buildExecTimeline(Lines{}).cum, std::vector<double>{0});
    ExecTimeline timeline = buildExecTimeline(Lines{"; header", "$H", "(note)", "", "M5"});
    EXPECT_EQ(timeline.cum, (std::vector<double>{0, 0, 0, 0, 0, 0}));
}

TEST(RunTimeEstimate, OneFeedMoveFromRest) {
    ExecTimeline timeline = buildExecTimeline(Lines{"G1 X100 F6000"});
    ASSERT_EQ(timeline.cum.size(), 2u);
    EXPECT_EQ(timeline.cum[0], 0);
    // 1 s of cruising, 1/6 s speeding up, 1/6 s stopping at the end, all × 1.15.
    EXPECT_NEAR(timeline.cum[1], 1533.33, 0.01);
}

TEST(RunTimeEstimate, CornersCarryOrLoseSpeed) {
    // 100 mm/s throughout: the joint of two collinear moves costs nothing.
    double straight = lastEntry(Lines{"G1 X100 F6000", "X200"});
    EXPECT_NEAR(straight, ms(2.0 + 1.0 / 6 + 1.0 / 6), 1e-6);
    // A right angle stops completely: one more slowing and one more speeding up.
    double corner = lastEntry(Lines{"G1 X100 F6000", "Y100"});
    EXPECT_NEAR(corner, ms(2.0 + 4.0 / 6), 1e-6);
    // A short move cannot reach full speed: v = √(300 × 3) = 30 mm/s.
    double shortMove = lastEntry(Lines{"G1 X3 F6000"});
    EXPECT_NEAR(shortMove, ms(3.0 / 30 + 30.0 / 600 + 30.0 / 600), 1e-6);
}

TEST(RunTimeEstimate, RapidsAndRelativeMoves) {
    EXPECT_NEAR(lastEntry(Lines{"G0 X100 F100"}), ms(1.0 + 2.0 / 6), 1e-6);
    // G91 G0 X5 selects relative coordinates and mode 0 together.
    ExecTimeline timeline = buildExecTimeline(Lines{"G91 G0 X50", "X50", "G90 X0"});
    EXPECT_NEAR(timeline.cum[2], ms(1.0 + 1.0 / 6), 1e-6);  // 100 mm straight on at 100 mm/s
    EXPECT_GT(timeline.cum[3], timeline.cum[2]);
}

TEST(RunTimeEstimate, Dwells) {
    ExecTimeline timeline = buildExecTimeline(Lines{"G4 P250", "G4 P2", "G4", "G4 P-5"});
    EXPECT_NEAR(timeline.cum[1], ms(0.25), 1e-9);
    EXPECT_NEAR(timeline.cum[2], ms(2.25), 1e-9);
    EXPECT_NEAR(timeline.cum[3], ms(2.25), 1e-9);
    EXPECT_NEAR(timeline.cum[4], ms(2.25), 1e-9);  // a negative dwell takes no time
    // A dwell after a move first stops the machine; G4 does not change the motion mode.
    ExecTimeline after = buildExecTimeline(Lines{"G1 X100 F6000", "G4 P0", "X200"});
    EXPECT_NEAR(after.cum[2], ms(1.0 + 2.0 / 6), 1e-6);
    EXPECT_NEAR(after.cum[3], ms(2.0 + 4.0 / 6), 1e-6);
}

TEST(RunTimeEstimate, FeedWords) {
    // F0 and a negative F keep the feed; 100000 is limited to 50000.
    double slow = lastEntry(Lines{"G1 F600", "G1 X10 F0", "G1 X20 F-5"});
    EXPECT_NEAR(slow, ms(10.0 / 10 + 100.0 / 6000 + 10.0 / 10 + 100.0 / 6000), 1e-6);
    double fast = lastEntry(Lines{"G1 X1000 F100000"});
    double v = std::sqrt(300.0 * 1000);  // 547.7 mm/s, below 50000/60 = 833 mm/s
    EXPECT_NEAR(fast, ms(1000 / v + 2 * v / 600), 1e-6);
    // F on a G0 line counts for later feed moves.
    double viaRapid = lastEntry(Lines{"G0 F600", "G1 X10"});
    EXPECT_NEAR(viaRapid, ms(1.0 + 2 * 10.0 / 600), 1e-6);
}

TEST(RunTimeEstimate, WordsAsTheMachineReadsThem) {
    const double oneMove = lastEntry(Lines{"G1 X100 F6000"});
    EXPECT_DOUBLE_EQ(lastEntry(Lines{"g1 x 100 f6000"}), oneMove);
    EXPECT_DOUBLE_EQ(lastEntry(Lines{"G1 X100 F6000 ; Y50"}), oneMove);
    EXPECT_DOUBLE_EQ(lastEntry(Lines{"G1 X100 (Y50) F6000"}), lastEntry(Lines{"G1 X100"}));
    EXPECT_DOUBLE_EQ(lastEntry(Lines{"G1 X100 Y-- F6000"}), oneMove);
    EXPECT_DOUBLE_EQ(lastEntry(Lines{"G1 X100 Y1.2.3 F6000"}), oneMove);
    // A tab between letter and number leaves the word out.
    EXPECT_EQ(lastEntry(Lines{"G1 X\t100 F6000"}), 0);
    // 1E3 is the number 1 and a word E.
    EXPECT_NEAR(lastEntry(Lines{"G1 X1E3 F6000"}),
                ms(1.0 / std::sqrt(300.0) + 2 * std::sqrt(300.0) / 600), 1e-6);
    // Other number characters keep the word from reading.
    EXPECT_EQ(lastEntry(Lines{"G1 X1\u00B2 F6000"}), 0);
    // A G value beyond the integer range changes nothing.
    EXPECT_DOUBLE_EQ(lastEntry(Lines{"G1 F6000", "G99999999999999999999 X100"}), oneMove);
}

TEST(RunTimeEstimate, Arcs) {
    // A half circle of radius 10 by its centre, clockwise, at 10 mm/s.
    const double half = 10 * 3.14159265358979;
    double v = std::min(std::sqrt(300 * half), 10.0);
    double byCentre = lastEntry(Lines{"G2 X20 Y0 I10 J0 F600"});
    EXPECT_NEAR(byCentre, ms(half / v + 2 * v / 600), 1e-6);
    // The same arc by radius.
    EXPECT_NEAR(lastEntry(Lines{"G2 X20 Y0 R10 F600"}), byCentre, 1e-6);
    // A full circle: only the centre given.
    double full = lastEntry(Lines{"G3 I5 F600"});
    EXPECT_NEAR(full, ms(2 * 3.14159265358979 * 5 / 10 + 2 * 10.0 / 600), 1e-6);
    // No centre can be found: 1.35 × the chord.
    double guessed = lastEntry(Lines{"G2 X10 R2 F600"});
    EXPECT_NEAR(guessed, ms(13.5 / 10 + 2 * 10.0 / 600), 1e-6);
    // A move after an arc starts from rest.
    double afterArc = lastEntry(Lines{"G2 X20 Y0 I10 J0 F600", "G1 X30"});
    EXPECT_NEAR(afterArc, byCentre + ms(1.0 + 2 * 10.0 / 600), 1e-6);
}

TEST(RunTimeEstimate, NeverDecreasesOnHugeCoordinates) {
    ExecTimeline timeline = buildExecTimeline(Lines{"G1 X1" + std::string(300, '0') + " F6000",
                                                    "G1 X-1" + std::string(308, '0'), "G1 X10"});
    for (std::size_t i = 1; i < timeline.cum.size(); ++i) {
        EXPECT_FALSE(std::isnan(timeline.cum[i]));
        EXPECT_GE(timeline.cum[i], timeline.cum[i - 1]);
    }
}

TEST(ProgressPercent, CappedBelowTheEnd) {
    EXPECT_EQ(progressPercent(50, 200), 25);
    EXPECT_EQ(progressPercent(199, 200), 99);
    EXPECT_EQ(progressPercent(200, 200), 99);
    EXPECT_EQ(progressPercent(5, 0), 0);
    EXPECT_EQ(progressPercent(-5, 100), 0);
}

}  // namespace
}  // namespace pelkor
