// frame_shot_steps_test.cpp - The hover sheet's layout and the ruler checks.
#include <gtest/gtest.h>

#include "desktop_model/workspace_fixture.h"
#include "selftest/model/frame_shot_steps.h"

namespace pelkor {
namespace {

TEST(FrameShotSteps, TheSheetHoldsFourTilesARow) {
    struct Case {
        std::size_t tiles;
        ViewSize size;
    };
    // The width is always 4 * 250 = 1000, even for a row that isn't full. Rows are rounded up:
    // five tiles need two, 2 * 210 = 420, and no tiles give a height of 0.
    for (const Case& c :
         {Case{8, {1000, 420}}, Case{5, {1000, 420}}, Case{4, {1000, 210}}, Case{0, {1000, 0}}}) {
        EXPECT_EQ(shotSheetSize(c.tiles, 4, 250, 210), c.size) << c.tiles;
    }
    EXPECT_EQ(hoverShotCases().size(), 8u);
    const DesignElement sample = frameShotSample(30);
    // Checked by its centre, (40, 34), which stays the same when the element is turned.
    EXPECT_EQ(sample.x + sample.w / 2, 40);
    EXPECT_EQ(sample.y + sample.h / 2, 34);
    EXPECT_EQ(sample.rotation, 30);
    // Each of the two calls makes an element with an id of its own, so samples can be told apart
    // on one sheet.
    EXPECT_NE(frameShotSample(0).id, sample.id);
}

class RulerChecks : public test::WorkspaceTest {};

TEST_F(RulerChecks, TheReadoutCheckHoldsInMillimetresOnly) {
    MacWS& ws = openWith({});
    std::vector<std::string> lines = rulerLabelCheckLines(ws);
    // Stops the test if the count is wrong, since front() and back() are read from here on.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.back(), "PASS cursor readout negative");
    // The expected readout is a millimetre text, so switching the unit makes the last check fail
    // while the first still holds. The second call sees the change because the setting is read
    // anew on each run.
    store->edit([](AppState& s) { s.settings.unit = "inch"; });
    lines = rulerLabelCheckLines(ws);
    EXPECT_EQ(lines.back(), "FAIL cursor readout negative");
    EXPECT_EQ(lines.front(), "PASS no -0 label");

    // Coordinates are cut towards zero, not rounded: -125.7 becomes -125. In the second case -0.5
    // becomes 0 and is printed without a minus sign.
    EXPECT_EQ(negativeAreaCheckLine({-125.7, -100.2}),
              "PASS panned into negative area (-125, -100)");
    EXPECT_EQ(negativeAreaCheckLine({-0.5, 3}), "FAIL panned into negative area (0, 3)");
}

}  // namespace
}  // namespace pelkor
