// check_runs_test.cpp - The checks that run without a window, on the real engine: geometry,
// start point, text tables and laser tools; what they leave behind.
#include <gtest/gtest.h>

#include "desktop/model/job/mac_optimize.h"
#include "desktop/model/machine/mac_jog.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop_model/workspace_fixture.h"
#include "gcode/emit/rotary_cfg.h"
#include "selftest/model/geometry_checks.h"
#include "selftest/model/i18n_checks.h"
#include "selftest/model/laser_tools_checks.h"
#include "selftest/model/self_test_report.h"
#include "selftest/model/start_from_checks.h"

namespace pelkor {
namespace {

using test::rectAt;

// Demands the whole prefix "PASS " with its space. It uses EXPECT, so one run names each failing
// line. An empty list would pass here, which is why the tests also check the number of lines.
void expectAllPass(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.starts_with("PASS ")) << line;
    }
}

class SelfTestChecks : public test::WorkspaceTest {};

TEST_F(SelfTestChecks, GeometryEndsWithTheTurnAboutThePoint) {
    const std::vector<std::string> lines = geometryCheckLines(kv);
    // back() on an empty vector is undefined, so this has to stop the test. Asking for more than
    // one line also shows that the turn isn't the only check that ran.
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(lines.back(), "PASS rotateAbout 90° (10,0)→(0,10)");
    expectAllPass(lines);
}

TEST_F(SelfTestChecks, StartPointPlacementsAndTheRefusalLeaveTheWorkspaceAsFound) {
    Project p;
    p.id = "proj_main";
    p.elements = {rectAt("keep", 1, 1, 2, 2)};
    p.importedGcode = std::vector<std::string>{"G0 X1"};
    MacWS& w = openWith({p});
    MacMove move(kv, w);
    MacJog jog(w, move);
    // The peers are read, changed in one field and written back, so the other peers of the
    // workspace stay as they were.
    WorkspacePeers peers = w.peers();
    peers.move = &jog;
    w.setPeers(peers);
    MacOptimize optimize(kv);
    // Mode, anchor, selection switch, selection and user origin are all set before the snapshots
    // below. If the checks left one of their own values behind, a comparison at the end would show
    // it.
    w.setStartFrom("current");
    w.setJobOrigin(3);
    w.setUseSelOrigin(true);
    w.setSel({"keep"});
    move.setUserOrigin(Point{5, 6});
    // Kept as the raw stored string, so the comparison covers the exact text under the key and not
    // just the point it stands for.
    const std::optional<std::string> storedOrigin = kv.getString(MacMove::kUserOriginKey);
    const Project before = active();

    const std::optional<std::vector<std::string>> lines =
        startFromCheckLines(w, move, optimize.options());
    ASSERT_TRUE(lines);
    // The indexes sampled below fit three modes with five anchors each, then one refusal: 0 is
    // absolute, 7 = 5 + 2 is current, 14 = 10 + 4 is user, and 15 is the last line. The test box
    // is 30 by 40.
    ASSERT_EQ(lines->size(), 16u);
    expectAllPass(*lines);
    EXPECT_EQ((*lines)[0],
              "PASS absolute anchor 0: gcode X10.000..40.000 Y20.000..60.000 expect min X10.000 "
              "Y20.000");
    // Anchor 4 is the middle of the box: X85 to 115 and Y130 to 170 centre on (100, 150), so the
    // expected minimum is 100 - 15 and 150 - 20.
    EXPECT_EQ((*lines)[7],
              "PASS current anchor 4: gcode X85.000..115.000 Y130.000..170.000 expect min "
              "X85.000 Y130.000");
    EXPECT_EQ((*lines)[14],
              "PASS user anchor 8: gcode X30.000..60.000 Y70.000..110.000 expect min X30.000 "
              "Y70.000");
    EXPECT_EQ(lines->back(), "PASS user mode without Set Origin is refused");
    EXPECT_NE(joinCheckLines(*lines).back(), '\n');  // no closing line feed

    EXPECT_EQ(w.startFrom(), "current");
    EXPECT_EQ(w.jobOrigin(), 3);
    EXPECT_TRUE(w.useSelOrigin());
    EXPECT_EQ(w.sel(), IdSet{"keep"});
    EXPECT_EQ(kv.getString(MacMove::kUserOriginKey), storedOrigin);
    EXPECT_EQ(active(), before);

    // The second run starts with no user origin. Putting things back must then remove the key
    // again, not store an empty or leftover point.
    move.setUserOrigin(std::nullopt);
    ASSERT_TRUE(startFromCheckLines(w, move, optimize.options()));
    EXPECT_FALSE(kv.has(MacMove::kUserOriginKey));
    EXPECT_FALSE(move.userOrigin());
}

// With no project opened the checks return no list at all, so a caller can tell "could not run"
// from a run with failures.
TEST_F(SelfTestChecks, StartPointNeedsAProject) {
    MacWS& w = makeWorkspace();
    MacMove move(kv, w);
    MacOptimize optimize(kv);
    EXPECT_FALSE(startFromCheckLines(w, move, optimize.options()));
}

TEST(TextTableChecks, CompleteTablesGiveFortyPassLines) {
    const std::vector<std::string> lines = i18nCheckLines();
    EXPECT_EQ(lines.size(), 40u);
    expectAllPass(lines);
    EXPECT_EQ(lines.front(), "PASS 18 languages (18)");
    EXPECT_TRUE(lines[1].starts_with("PASS ar: ")) << lines[1];
    EXPECT_EQ(lines[2], "PASS ar: overrides");
    EXPECT_EQ(lines.back(), "PASS Job Monitor kept");
}

// A percent sign counts only when a complete placeholder follows. Results keep the text's order
// and its repeats, so two texts can be compared place by place.
TEST(TextTableChecks, FormatPlaceholders) {
    using V = std::vector<std::string>;
    EXPECT_EQ(formatPlaceholders("Radius %.2f mm (selection center to center point)"), V{"%.2f"});
    EXPECT_EQ(formatPlaceholders("%d contours · %d×%d samples"), (V{"%d", "%d", "%d"}));
    // A percent sign at the end of the text starts nothing, so a plain unit sign in a label isn't
    // taken for a placeholder.
    EXPECT_EQ(formatPlaceholders("Max Power %"), V{});
    EXPECT_EQ(formatPlaceholders("%n and %0,"), V{});
    // The doubled sign isn't handled as an escape: the first percent gives nothing and the second
    // begins "%s". A width stays part of the placeholder, as in "%10s".
    EXPECT_EQ(formatPlaceholders("%%s %10s"), (V{"%s", "%10s"}));
}

TEST_F(SelfTestChecks, LaserToolsAllHoldAndTheRotarySetUpIsPutBack) {
    MacOptimize optimize(kv);
    // The last argument is the tabbing value that the final line prints as v. Without a value it
    // prints nil and the check passes; the second run passes true and gets a FAIL line.
    const std::vector<std::string> lines =
        laserToolsCheckLines(kv, optimize.options(), std::nullopt);
    EXPECT_EQ(lines.size(), 26u);
    expectAllPass(lines);
    EXPECT_EQ(lines[0], "PASS material 5×5 → 25 cells (25)");
    EXPECT_EQ(lines.back(),
              "PASS window tabbing off (no Show Tab Bar / Show All Tabs) [cls=false v=nil]");
    // No rotary set-up was saved by this test before the run, so none may be stored after it.
    EXPECT_FALSE(kv.has(RotaryCfg::kStorageKey));

    // The same run with a set-up already stored: the checks must put back exactly this string, not
    // merely a working configuration.
    RotaryCfg chuck;
    chuck.type = "chuck";
    ASSERT_TRUE(chuck.save(kv));
    const std::optional<std::string> stored = kv.getString(RotaryCfg::kStorageKey);
    const std::vector<std::string> again =
        laserToolsCheckLines(kv, optimize.options(), std::optional<bool>(true));
    EXPECT_EQ(kv.getString(RotaryCfg::kStorageKey), stored);
    EXPECT_EQ(again.back(),
              "FAIL window tabbing off (no Show Tab Bar / Show All Tabs) [cls=false "
              "v=Optional(true)]");
}

TEST(LaserToolsChecks, HighestYWord) {
    // Both Y words of the first line count, which gives 7 rather than 5. "Yx" and a bare "Y" have
    // no number and are passed over.
    EXPECT_EQ(maxYValue({"G1 X1 Y5 Y7", "G0 Y-2", "; Yx", "G1 Y"}), 7);
    // A program with only negative Y values gives -2, so the search can't simply start from 0. The
    // 0 below is the answer when there is no Y word at all.
    EXPECT_EQ(maxYValue({"G0 Y-2", "M5"}), -2);
    EXPECT_EQ(maxYValue({"M5"}), 0);
}

}  // namespace
}  // namespace pelkor
