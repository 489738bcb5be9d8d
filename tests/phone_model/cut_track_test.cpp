// cut_track_test.cpp - Following the machine's reported position along the tool path.
#include <gtest/gtest.h>

#include "model/device/device_state.h"
#include "phone/model/device/cut_track.h"
#include "phone_model/packed_paths.h"

namespace pelkor {
namespace {

constexpr double kStart = 1'700'000'000'000;

class CutTrackTest : public ::testing::Test {
  protected:
    // A report at `at` ms after the start, evaluated 10 ms later.
    double report(double at, double x, double y, bool running = true, double paced = 0) {
        device.lastStatusAt = kStart + at;
        device.mposX = x;
        device.mposY = y;
        now = kStart + at + 10;
        return track.update(path, running, kStart, now, device, paced);
    }

    JobSim::Packed path = test::straightPath(100);
    DeviceState device = [] {
        DeviceState d;
        d.state = "Run";
        d.feedRate = 600;
        return d;
    }();
    CutTrack track;
    double now = 0;
};

TEST_F(CutTrackTest, MatchesAheadAndNeverMovesBack) {
    EXPECT_DOUBLE_EQ(report(100, 40.2, 0.3), 40.2);
    EXPECT_TRUE(track.matched());
    EXPECT_DOUBLE_EQ(report(300, 39.7, 0), 40.2);  // 0.5 mm behind: the cursor stays
    EXPECT_DOUBLE_EQ(report(500, 45, 0), 45);
    // Capped at 99.5 % of the path.
    EXPECT_DOUBLE_EQ(report(700, 50, 0), 50);
    for (double x = 55; x <= 100; x += 5) {
        report(700 + x * 10, x, 0);
    }
    EXPECT_DOUBLE_EQ(track.length(), 99.5);
}

TEST_F(CutTrackTest, SameMomentAndSameReportConsumeNothing) {
    report(100, 10, 0);
    // Evaluated again at the same now with a moved position: nothing consumed.
    device.mposX = 20;
    EXPECT_DOUBLE_EQ(track.update(path, true, kStart, now, device, 0), 10);
    // A later evaluation of the same report changes nothing either.
    EXPECT_DOUBLE_EQ(track.update(path, true, kStart, now + 50, device, 0), 10);
    // A stale report holds the cursor.
    device.lastStatusAt = kStart + 200;
    EXPECT_DOUBLE_EQ(track.update(path, true, kStart, kStart + 2700, device, 0), 10);
}

TEST_F(CutTrackTest, ANewStartResetsAndPausedReportsAreConsumed) {
    report(100, 30, 0);
    report(300, 32, 0, /*running=*/false);
    EXPECT_DOUBLE_EQ(track.length(), 30);
    device.lastStatusAt = kStart + 5000 + 100;
    device.mposX = 500;  // off the path: nothing to match
    device.mposY = 500;
    EXPECT_DOUBLE_EQ(track.update(path, true, kStart + 5000, kStart + 5200, device, 0), 0);
    EXPECT_FALSE(track.matched());
}

TEST_F(CutTrackTest, ReportIntervalIsClamped) {
    struct Case {
        double gapMs;
        double intervalMs;
    };
    for (const Case& c : {Case{10, 50}, Case{250, 250}, Case{5000, 3000}}) {
        track = CutTrack();
        report(100, 1, 0);
        EXPECT_DOUBLE_EQ(track.lastIntervalMs(), 400) << "the first report";
        device.lastStatusAt = kStart + 100 + c.gapMs;
        track.update(path, true, kStart, device.lastStatusAt + 1, device, 0);
        EXPECT_DOUBLE_EQ(track.lastIntervalMs(), c.intervalMs) << c.gapMs;
    }
}

TEST_F(CutTrackTest, ALaterCandidateMustBeCloserByTheMargin) {
    // Along x at y 0, up, and back at height `back`; the report sits 0.9 mm above x = 5.
    for (const auto& [back, expected] : {std::pair{1.77, 5.0}, std::pair{1.7, 16.7}}) {
        path = test::polylinePath({{0, 0}, {10, 0}, {10, back}, {0, back}});
        track = CutTrack();
        EXPECT_NEAR(report(100, 5, 0.9), expected, 1e-9) << back;
    }
}

TEST_F(CutTrackTest, DeadReckoningAfterSixMissesWhileMoving) {
    struct Case {
        const char* state;
        double paced;
        double after;
    };
    for (const Case& c :
         {Case{"Run", 0, 2.5}, Case{"Hold", 0, 2.5}, Case{"Idle", 0, 0}, Case{"Run", 1.5, 1.5}}) {
        track = CutTrack();
        device.state = c.state;
        for (int i = 0; i < 5; ++i) {
            EXPECT_DOUBLE_EQ(report(100 + 250 * i, 500, 500, true, c.paced), 0);
        }
        EXPECT_DOUBLE_EQ(report(100 + 250 * 5, 500, 500, true, c.paced), c.after) << c.state;
        EXPECT_EQ(track.missed(), 6);
    }
}

}  // namespace
}  // namespace pelkor
