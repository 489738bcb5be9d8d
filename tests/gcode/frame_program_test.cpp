// frame_program_test.cpp - The framing lap: bounds, margin, clamps, framing power, profile.
#include "gcode/emit/frame_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/device/device_profile.h"
#include "platform/key_value_store.h"
#include "platform/temp_dir.h"

namespace pelkor::Gcode {
namespace {

using Lines = std::vector<std::string>;

// Checks the lap that outlineProgram drives around a project's elements on a 400 x 400 bed. The
// fixture's frame wraps elements, speed and margin into a project, and setProfile changes the
// stored device profile that later laps pick up from the same store. The result is either a
// program, compared line by line, or a kind that says why there is none.
DesignElement rect(double x, double y, double w, double h) {
    DesignElement e;
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    return e;
}

class FrameProgram : public ::testing::Test {
  protected:
    FrameResult frame(std::vector<DesignElement> elements, std::int64_t speed = 1000,
                      double margin = 2) {
        Project p;
        p.bedW = 400;
        p.bedH = 400;
        p.elements = std::move(elements);
        ProcessParams params;
        params.speed = speed;
        return outlineProgram(store, p, params, margin);
    }
    // Loads first so that the other profile fields survive the save. A failed ASSERT_TRUE returns
    // from this helper alone; the calling test carries on with the old profile.
    void setProfile(bool fire, double pct, std::int64_t sMax) {
        DeviceProfile profile = DeviceProfile::load(store, "v75");
        profile.fireBtn = fire;
        profile.framePct = pct;
        profile.sMax = sMax;
        ASSERT_TRUE(profile.save(store, "v75"));
    }

    test::TempDir dir;
    KeyValueStore store{dir.path() / "store.sqlite3"};
};

TEST_F(FrameProgram, TwelveLineLap) {
    FrameResult r = frame({rect(10, 10, 40, 20)});
    ASSERT_EQ(r.kind, FrameResult::Kind::FrameProgram);
    EXPECT_EQ(r.lines,
              (Lines{"; frame", "G21", "G90", "G94", "M5", "G0 X8.000 Y8.000 S0",
                     "G1 X52.0000 Y8.0000 S0 F1000", "G1 X52.0000 Y32.0000 S0 F1000",
                     "G1 X8.0000 Y32.0000 S0 F1000", "G1 X8.0000 Y8.0000 S0 F1000", "M5"}));

    // With the fire button on, M3 S0 is inserted before the travel, which moves the first feed
    // line from index 6 to 7. 25 percent of 1000 would be 250, but the lap carries S100. With sMax
    // = 0 the M3 line disappears and the lap is dark again.
    setProfile(true, 25, 1000);
    r = frame({rect(10, 10, 40, 20)});
    ASSERT_EQ(r.lines.size(), 12u);
    EXPECT_EQ(r.lines[5], "M3 S0");
    EXPECT_EQ(r.lines[7], "G1 X52.0000 Y8.0000 S100 F1000");
    setProfile(true, 25, 0);
    EXPECT_EQ(frame({rect(10, 10, 40, 20)}).lines.size(), 11u);
}

TEST_F(FrameProgram, FeedMarginAndOutcomes) {
    // The feed is held between 500 and 20000: a speed of 100 becomes F500 and 30000 becomes
    // F20000.
    EXPECT_EQ(frame({rect(10, 10, 40, 20)}, 100).lines[6], "G1 X52.0000 Y8.0000 S0 F500");
    EXPECT_EQ(frame({rect(10, 10, 40, 20)}, 30000).lines[6], "G1 X52.0000 Y8.0000 S0 F20000");
    EXPECT_EQ(frame({rect(-5, 10, 40, 20)}).lines[5], "G0 X0.000 Y8.000 S0");
    // Within 0.05 mm of the bed's left edge still counts as inside.
    FrameResult near = frame({rect(-10.04, 10, 10, 20)});
    ASSERT_EQ(near.kind, FrameResult::Kind::FrameProgram);
    EXPECT_EQ(near.lines[6], "G1 X1.9600 Y8.0000 S0 F1000");

    // The element's own bounds decide, before the margin is added: with it the left edge would be
    // 400.1 - 2 = 398.1, back on the bed, yet the result is still outside.
    EXPECT_EQ(frame({rect(400.1, 10, 5, 5)}).kind, FrameResult::Kind::OutsideWorkArea);
    EXPECT_EQ(frame({rect(10, -20, 5, 5)}).kind, FrameResult::Kind::OutsideWorkArea);
    EXPECT_EQ(frame({}).kind, FrameResult::Kind::NothingToFrame);
    DesignElement hidden = rect(10, 10, 5, 5);
    hidden.visible = false;
    EXPECT_EQ(frame({hidden}).kind, FrameResult::Kind::NothingToFrame);

    DesignElement dot;
    dot.type = "polyline";
    dot.points = std::vector<PointF>{{10, 10, {}, {}, {}, {}}, {10.04, 10.04, {}, {}, {}, {}}};
    // A box of 0.04 by 0.04 is too small to trace and shares the kind used for off-bed elements.
    // One long side is enough for a lap, as the 0.04 by 20 box shows. Margin 0 matters, since 2
    // would widen both boxes.
    EXPECT_EQ(frame({dot}, 1000, 0).kind, FrameResult::Kind::OutsideWorkArea);
    dot.points = std::vector<PointF>{{10, 10, {}, {}, {}, {}}, {10.04, 30, {}, {}, {}, {}}};
    FrameResult thin = frame({dot}, 1000, 0);
    ASSERT_EQ(thin.kind, FrameResult::Kind::FrameProgram);
    EXPECT_EQ(thin.lines[7], "G1 X10.0400 Y30.0000 S0 F1000");
}

TEST_F(FrameProgram, RotatedRectangleUsesItsCorners) {
    DesignElement turned = rect(0, 0, 20, 20);
    turned.x = 100;
    turned.y = 100;
    turned.rotation = 45;
    FrameResult r = frame({turned}, 1000, 0);
    ASSERT_EQ(r.kind, FrameResult::Kind::FrameProgram);
    // Centre (110, 110), half diagonal 14.142.
    EXPECT_EQ(r.lines[5], "G0 X95.858 Y95.858 S0");
}

}  // namespace
}  // namespace pelkor::Gcode
