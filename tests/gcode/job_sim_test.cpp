// job_sim_test.cpp - The timed tool path of a program, merging, packing and its lookups.
#include "gcode/check/job_sim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "platform/error.h"

namespace pelkor::JobSim {
namespace {

using Lines = std::vector<std::string>;

// Checks how a G-code program becomes a timed tool path. parse turns lines into drawn segments,
// and the time of dark moves goes into the lead of the next segment or into the trailing time.
// mergeCollinear joins straight runs, pack adds running sums of length and time, and the Packed
// lookups convert between line, length, time and position. simulate runs the whole chain. The
// limits come from a default device profile, and the expected times depend on them.
const SimMotionLimits kLimits = DeviceProfile{}.simMotionLimits();

ParseResult run(const Lines& lines) {
    return parse(lines, kLimits);
}

// Adds drawing time alone; lead times are not part of the sum.
double sumDt(const std::vector<Seg>& segs) {
    double sum = 0;
    for (const Seg& s : segs) {
        sum += s.dtMs;
    }
    return sum;
}

// 100 ms per mm matches feed 600, which is 10 mm/s, so expected times are simply 100 times the
// length. firstLine keeps its default of -1, the mark of a segment from a single line.
Seg segment(double ax, double ay, double bx, double by, std::int64_t line) {
    Seg s;
    s.ax = ax;
    s.ay = ay;
    s.bx = bx;
    s.by = by;
    s.len = std::hypot(bx - ax, by - ay);
    s.lineIndex = line;
    s.feed = 600;
    s.dtMs = 100 * s.len;
    return s;
}

TEST(JobSim, EmptyProgram) {
    ParseResult parsed = run({});
    EXPECT_TRUE(parsed.segs.empty());
    EXPECT_FALSE(parsed.truncated);
    EXPECT_EQ(parsed.trailingMs, 0);
    Packed p = pack(parsed.segs, parsed.trailingMs);
    EXPECT_EQ(p.prefix, std::vector<double>{0});
    EXPECT_EQ(p.prefixDt, std::vector<double>{0});
    // The total length of an empty path is 0.001 rather than 0, so dividing a position by it stays
    // defined.
    EXPECT_EQ(p.totalLen, 0.001);
    EXPECT_EQ(p.totalDt, 0);
    EXPECT_EQ(p.lengthAtLine(5, p.totalLen), 0);
    EXPECT_EQ(p.feedAtLength(1, p.totalLen), 0);
    EXPECT_EQ(p.pointAtLength(1), (Point{0, 0}));
    EXPECT_EQ(p.lengthAtTime(100), 0);
    EXPECT_EQ(p.segmentIndexAtLength(3), 0u);
    EXPECT_EQ(Packed::empty().totalLen, 0.001);
}

// A closing owner's token ends the simulation; a live one changes nothing.
TEST(JobSim, ACancelledOwnerEndsTheSimulation) {
    Lines lines{"G21", "G90", "M4 S500"};
    for (int i = 0; i < 10000; ++i) {
        lines.push_back("G1 X" + std::to_string(i % 100) + " Y" + std::to_string(i / 100) +
                        " F1200");
    }
    const Packed whole = simulate(lines, kLimits);
    const CancelToken live;
    EXPECT_EQ(simulate(lines, kLimits, nullptr, &live).segs.size(), whole.segs.size());
    // A cancelled token has to end in an exception, not in a shortened path that could pass for a
    // complete one.
    const CancelToken cancelled;
    cancelled.cancel();
    EXPECT_THROW(simulate(lines, kLimits, nullptr, &cancelled), CancelledError);
}

TEST(JobSim, FeedMoveTime) {
    ParseResult parsed = run({"G1 X10 F600"});
    ASSERT_EQ(parsed.segs.size(), 1u);
    const Seg& s = parsed.segs[0];
    EXPECT_EQ(s.len, 10);
    EXPECT_EQ(s.feed, 600);
    EXPECT_EQ(s.lineIndex, 0);
    EXPECT_EQ(s.firstLine, -1);
    // The move ramps from 1 to 10 mm/s and back at 3000 mm/s². The two ramps take 2 x 9 / 3000 =
    // 0.006 s and cover 99 / 3000 = 0.033 mm; the other 9.967 mm run at 10 mm/s, which gives
    // 1002.7 ms in all.
    EXPECT_NEAR(s.dtMs, 1000 * (2 * 9.0 / 3000 + (10 - 99.0 / 3000) / 10), 1e-9);
}

TEST(JobSim, DarkMovesBecomeLeadAndTrailingTime) {
    ParseResult dark = run({"S0", "G1 X10"});
    EXPECT_TRUE(dark.segs.empty());
    EXPECT_GT(dark.trailingMs, 0);

    // M5 does not make the move dark; only the S0 above does. A program that names no S at all
    // draws too, as the other tests rely on.
    ParseResult m5 = run({"M5", "G1 X10"});
    EXPECT_EQ(m5.segs.size(), 1u);

    ParseResult rapid = run({"G0 X50 Y50", "G1 X60 S1000"});
    ASSERT_EQ(rapid.segs.size(), 1u);
    ParseResult rapidOnly = run({"G0 X50 Y50"});
    EXPECT_GT(rapidOnly.trailingMs, 0);
    // The time of the rapid is not lost: what is trailing time when nothing follows becomes the
    // lead of the next drawn segment.
    EXPECT_DOUBLE_EQ(rapid.segs[0].leadMs, rapidOnly.trailingMs);
    EXPECT_EQ(rapid.trailingMs, 0);

    // P2 counts as 2 seconds and P250 as 250 milliseconds, so the size of the number picks the
    // unit: 2000 + 250 = 2250.
    EXPECT_DOUBLE_EQ(run({"G4 P2", "G4 P250"}).trailingMs, 2250);
}

TEST(JobSim, FeedWords) {
    struct Case {
        const char* name;
        Lines lines;
        double feed;
    };
    // An F word given while G0 is in force, on its own line or on the G0 line, does not reach the
    // next G1, which falls back to 1000.
    const Case cases[] = {
        {"default", {"G1 X5"}, 1000},
        {"modal G0", {"G0", "F300", "G1 X5"}, 1000},
        {"own G0 word", {"G0 F300", "G1 X5"}, 1000},
        {"clamped above", {"G1 X5 F90000"}, 50000},
        {"zero ignored", {"G1 X5 F0"}, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParseResult parsed = run(c.lines);
        ASSERT_EQ(parsed.segs.size(), 1u);
        EXPECT_EQ(parsed.segs[0].feed, c.feed);
    }
}

TEST(JobSim, ArcsAsChords) {
    struct Case {
        const char* name;
        std::string line;
        std::size_t chords;
        double lengthMm;  // the arc length that sets the time at F1000
        Point through;    // a point the chords pass
    };
    const double pi = std::numbers::pi;
    // R10 over a chord of 10 spans 60 degrees; R-10 takes the other 300 around the centre (5,
    // -8.66), so its lowest point is y = -18.66. R2 cannot reach across the chord, since half of
    // it is already 5: one straight segment is drawn and timed as 1.35 x 10 = 13.5 mm.
    const Case cases[] = {
        {"half circle", "G2 X10 Y0 I5 J0", 22, 5 * pi, {5, 5}},
        {"full circle", "G2 X0 Y0 I5 J0", 44, 10 * pi, {10, 0}},
        {"short arc by R", "G3 X10 Y0 R10", 14, 10 * pi / 3, {10, 0}},
        {"long arc by R", "G3 X10 Y0 R-10", 74, 10 * 5 * pi / 3, {5, -18.660254}},
        {"R too small", "G2 X10 Y0 R2", 1, 13.5, {10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParseResult parsed = run({c.line});
        ASSERT_EQ(parsed.segs.size(), c.chords);
        // Arcs are timed at constant feed without ramps, unlike straight moves: 5 pi mm at 1000
        // mm/min is about 942 ms.
        EXPECT_NEAR(sumDt(parsed.segs), c.lengthMm / 1000 * 60000, 1e-6);
        bool passes = false;
        for (const Seg& s : parsed.segs) {
            passes = passes || std::hypot(s.bx - c.through.x, s.by - c.through.y) < 1e-4;
        }
        EXPECT_TRUE(passes);
        EXPECT_DOUBLE_EQ(parsed.segs.front().ax, 0);
    }
    // I and J alone take time but draw nothing.
    ParseResult undrawn = run({"G2 I5 J0"});
    EXPECT_TRUE(undrawn.segs.empty());
    EXPECT_NEAR(undrawn.trailingMs, 10 * pi / 1000 * 60000, 1e-6);
}

TEST(JobSim, LineForms) {
    struct Case {
        const char* name;
        Lines lines;
        std::vector<Point> ends;
    };
    // Each entry lists the end points of drawn segments only, so a rapid shows up just through the
    // position it leaves behind. In the G91 case the G0 covers 5 mm unseen and the single segment
    // ends at 5 + 1 = 6. After G28 the mode acts as G0, so X3 draws nothing.
    const Case cases[] = {
        {"line number", {"N10 G1 X5"}, {{5, 0}}},
        {"text after a parenthesis dropped", {"G1 X5 (note) Y7"}, {{5, 0}}},
        {"percent and comments skipped", {"%", "; G1 X9", "(G1 X9)", "G1 Y2"}, {{0, 2}}},
        {"last G word counts", {"G90 G1 X5"}, {{5, 0}}},
        {"relative in the modal mode before", {"G1", "G1 G91 X5", "X1"}, {{5, 0}, {6, 0}}},
        {"G91 switches before the rapid", {"G0", "G91 X5", "G1 X1"}, {{6, 0}}},
        {"G92 moves in the modal mode", {"G1 X2", "G92 X0 Y0"}, {{2, 0}, {0, 0}}},
        {"M word stops a modal move", {"G1 X2", "M3 S500 X10"}, {{2, 0}}},
        {"G28 moves like G0", {"G1 X2", "G28 X0", "X3"}, {{2, 0}}},
        {"unreadable G word ignored", {"G1 X2", "G1e400 X3"}, {{2, 0}, {3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParseResult parsed = run(c.lines);
        ASSERT_EQ(parsed.segs.size(), c.ends.size());
        for (std::size_t k = 0; k < c.ends.size(); ++k) {
            EXPECT_EQ((Point{parsed.segs[k].bx, parsed.segs[k].by}), c.ends[k]);
        }
    }
}

TEST(JobSim, HugeNumbersKeepLengthsAndTimesFinite) {
    // Beyond ±1e9 a word is read as absent: such a move's time would overflow to infinity.
    const Lines cases[] = {{"G1 X1e200"},
                           {"G2 X1e200"},
                           {"G1 X1e308", "G1 X-1e308"},
                           {"G1 X5 I1e300 J1", "G3 X0 I1e300"},
                           {"G4 P1e308", "G1 X5"}};
    for (const Lines& lines : cases) {
        SCOPED_TRACE(lines.front());
        Packed p = simulate(lines, kLimits);
        EXPECT_TRUE(std::isfinite(p.totalLen));
        EXPECT_TRUE(std::isfinite(p.totalDt));
        for (const Seg& s : p.segs) {
            EXPECT_LE(std::abs(s.bx), 1e9);
        }
    }
    // The bound itself is still a valid word: exactly 1e9 is kept.
    ParseResult far = run({"G1 X1e9 F600"});
    ASSERT_EQ(far.segs.size(), 1u);
    EXPECT_EQ(far.segs[0].bx, 1e9);
    EXPECT_TRUE(std::isfinite(far.segs[0].dtMs));
}

TEST(JobSim, TruncatesAtTheSegmentLimit) {
    Lines lines;
    lines.reserve(kSegmentLimit + 10);
    lines.emplace_back("G1 F1000");
    // Back and forth: neighbours point in opposite directions and never merge.
    for (std::size_t k = 0; k < kSegmentLimit + 8; ++k) {
        lines.emplace_back(k % 2 == 0 ? "X10" : "X0");
    }
    ParseResult parsed = run(lines);
    EXPECT_TRUE(parsed.truncated);
    EXPECT_EQ(parsed.segs.size(), kSegmentLimit);
    // The G1 line has index 0 and each move takes one line, so the last segment kept, number
    // kSegmentLimit, sits on the line with that same index.
    EXPECT_EQ(parsed.segs.back().lineIndex, static_cast<std::int64_t>(kSegmentLimit));

    // Collinear moves merge by force at the limit and parsing goes on.
    Lines straight{"G1 F1000"};
    for (std::size_t k = 1; k <= kSegmentLimit + 8; ++k) {
        straight.push_back("X" + std::to_string(k));
    }
    ParseResult merged = run(straight);
    EXPECT_FALSE(merged.truncated);
    EXPECT_LT(merged.segs.size(), 100u);
    EXPECT_EQ(merged.segs.back().bx, static_cast<double>(kSegmentLimit + 8));
}

TEST(JobSim, MergeCollinear) {
    // Three pieces of one line join; a turn, a feed change or a lead time breaks the run.
    std::vector<Seg> segs{segment(0, 0, 1, 0, 3), segment(1, 0, 2, 0, 3), segment(2, 0, 3, 0, 3),
                          segment(3, 0, 3, 1, 3), segment(3, 1, 3, 2, 4)};
    std::vector<Seg> plain = mergeCollinear(segs, false);
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_EQ(plain[0].len, 3);
    EXPECT_EQ(plain[0].bx, 3);
    EXPECT_EQ(plain[0].firstLine, -1);
    EXPECT_DOUBLE_EQ(plain[0].dtMs, 300);

    std::vector<Seg> forced = mergeCollinear(segs, true);
    ASSERT_EQ(forced.size(), 2u);
    EXPECT_EQ(forced[1].firstLine, 3);
    EXPECT_EQ(forced[1].lineIndex, 4);

    // A list of two comes back unmerged even under force, although its pieces are collinear.
    std::vector<Seg> short2{segs[0], segs[1]};
    EXPECT_EQ(mergeCollinear(short2, true).size(), 2u);
}

TEST(JobSim, LookupsInsideMergedRuns) {
    // A first segment on line 0, then lines 4 … 7 merged into one run of 4 mm.
    std::vector<Seg> segs{segment(0, 0, 0, 2, 0)};
    for (int k = 0; k < 4; ++k) {
        segs.push_back(segment(k, 2, k + 1, 2, 4 + k));
    }
    segs[1].leadMs = 50;
    std::vector<Seg> merged = mergeCollinear(segs, true);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[1].firstLine, 4);
    EXPECT_EQ(merged[1].lineIndex, 7);
    Packed p = pack(merged, 30);
    EXPECT_EQ(p.prefix, (std::vector<double>{0, 2, 6}));
    // The lead counts before its segment: 200 + 50 = 250 is when the run starts drawing, 400 ms
    // more gives 650, and the trailing 30 makes the total 680.
    EXPECT_EQ(p.prefixDt, (std::vector<double>{0, 250, 650}));
    EXPECT_EQ(p.totalDt, 680);

    EXPECT_EQ(p.lengthBeforeLine(1), 2);
    EXPECT_EQ(p.lengthAtLine(1, p.totalLen), 2);
    EXPECT_EQ(p.lengthAtLine(6, p.totalLen), 2 + 4.0 * 2 / 4);
    EXPECT_EQ(p.lengthAtLine(8, p.totalLen), 6);
    // A boundary belongs to the segment that starts there. At the full length the index is
    // therefore 2, one past the last segment, and must not be used to read segs.
    EXPECT_EQ(p.segmentIndexAtLength(2), 1u);
    EXPECT_EQ(p.segmentIndexAtLength(6), 2u);
    EXPECT_EQ(p.pointAtLength(3), (Point{1, 2}));
    EXPECT_EQ(p.pointAtLength(2), (Point{0, 2}));
    EXPECT_EQ(p.pointAtLength(99), (Point{4, 2}));
    EXPECT_EQ(p.feedAtLength(3, p.totalLen), 600);
    EXPECT_EQ(p.lengthAtTime(100), 1);
    EXPECT_EQ(p.lengthAtTime(220), 2);  // inside the lead time of the run
    // 450 is 200 ms into the run's 400, so half of its 4 mm is added to the first 2.
    EXPECT_EQ(p.lengthAtTime(450), 4);
    EXPECT_EQ(p.lengthAtTime(700), 6);
    EXPECT_DOUBLE_EQ(p.timeFractionAtLength(4), 450.0 / 680);
    // The full length maps to 1, not to 650 / 680: the trailing time counts as done at the end of
    // the path.
    EXPECT_EQ(p.timeFractionAtLength(6), 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(p.pointAtLength(nan), (Point{0, 0}));
    EXPECT_EQ(p.timeFractionAtLength(nan), 0);
    EXPECT_EQ(p.lengthAtTime(nan), 0);
}

TEST(JobSim, ViewFit) {
    std::vector<Seg> segs{segment(10, 10, 60, 60, 0)};
    ViewFit fit = viewFit(segs, 430, 330, 400, 400);
    // 50 mm plus 5 mm of border each side fills the 300-point height.
    EXPECT_DOUBLE_EQ(fit.scale, 300.0 / 60);
    // The scale is 5, so the bordered left edge, x = 5, lands at 72. offsetY adds the scaled top
    // edge, y = 65, where offsetX subtracts, because y grows upwards on the bed and downwards in
    // the view.
    EXPECT_DOUBLE_EQ(fit.offsetX, 50 + 22 - 5 * fit.scale);
    EXPECT_DOUBLE_EQ(fit.offsetY, 8 + 65 * fit.scale);

    // Without segments the bed itself is fitted. The border is 6 percent of the size plus 2, so 26
    // mm for 400; the same rule gives the 5 mm for the 50 mm path above.
    ViewFit bed = viewFit({}, 430, 330, 400, 400);
    double pad = 0.06 * 400 + 2;
    EXPECT_DOUBLE_EQ(bed.scale, 300 / (400 + 2 * pad));
}

TEST(JobSim, SimulateMergesAndPacks) {
    // The rapid's 5 mm add time but no length, so the path measures 5 + 10 = 15. The closing S0
    // moves nothing, which leaves no trailing time, and the total equals the last running sum.
    Packed p = simulate(Lines{"G0 X5", "G1 X10 S500 F600", "G1 X20", "S0"}, kLimits);
    ASSERT_EQ(p.segs.size(), 2u);  // different lines merge only by force
    EXPECT_EQ(p.prefix.back(), 15);
    EXPECT_GT(p.segs[0].leadMs, 0);
    EXPECT_DOUBLE_EQ(p.totalDt, p.prefixDt.back());
}

}  // namespace
}  // namespace pelkor::JobSim
