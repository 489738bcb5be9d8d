// start_checklist_test.cpp - The start checklist, the out-of-bounds test and the floating notice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/model/job/start_checklist.h"
#include "desktop/model/shell/mac_oob_toast.h"
#include "gcode/emit/precision_settings.h"
#include "gcode/emit/program_writer.h"
#include "geometry/region_fixtures.h"
#include "i18n/mac_i18n.h"
#include "model/design/project.h"
#include "model/device/device_profile.h"
#include "platform/key_value_store.h"
#include "platform/temp_dir.h"
#include "platform/virtual_executor.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

// Tests what the user is told before a job starts: the checklist text, whether shapes lie outside
// the bed, and the floating notice about them. Profiles and the writer's switch go into a
// temporary store, the outside test reads them from there, and the notice runs on a virtual clock.
// The notice may promise that shapes are left out only if the job will really leave them out and
// run, so the outside test sorts a design into three results. The language comes from a
// process-wide source that tests replace as they need.
const std::string kLeftOut =
    "Some shapes are outside the work area; those parts will not be engraved.";

// The rotation is in degrees about the rectangle's centre, as the 45° cases further down show.
DesignElement rect(double x, double y, double w, double h, double rotation = 0) {
    DesignElement e = test::rect("r", x, y, w, h);
    e.rotation = rotation;
    return e;
}

Project bedWith(std::vector<DesignElement> elements, double bedW = 100, double bedH = 100) {
    Project p;
    p.bedW = bedW;
    p.bedH = bedH;
    p.elements = std::move(elements);
    return p;
}

class StartChecklistTest : public ::testing::Test {
  protected:
    // The language source is global, so it is fixed to English here and cleared in the destructor.
    // Without that, a test that switches language would change the texts the next one sees.
    StartChecklistTest() {
        setMacLanguageSource([] { return std::string("en"); });
    }
    ~StartChecklistTest() override { setMacLanguageSource(nullptr); }

    // Stores `profile` for the current device type.
    void storeProfile(const DeviceProfile& profile) {
        // A failed ASSERT inside a helper ends the helper only; the calling test is marked as
        // failed but runs on.
        ASSERT_TRUE(profile.save(kv, precisionDeviceType(kv)));
    }
    // The writer's switch for shapes wholly outside, as the preferences store it.
    void leaveOutsideShapesOut(bool on) { kv.setBool(Gcode::kIgnoreOutOfBoundsKey, on); }

    test::TempDir temp;
    KeyValueStore kv{temp.path() / "store.sqlite3"};
    VirtualExecutor executor;
    // Declared after the executor it schedules on, so it is destroyed first.
    MacOOBToast toast{executor};
};

TEST_F(StartChecklistTest, ChecklistLinesFollowTwoLineBreaksAndTheHeading) {
    struct Case {
        const char* name;
        bool on;
        std::string checklist;
        std::string expected;
    };
    // Lines are trimmed and blank ones dropped. If nothing is left, the heading and its line
    // breaks go too, so the result can be added to a message without leaving a gap.
    const std::vector<Case> cases = {
        {"two items", true, "Lid closed\n  Focus set \n",
         "\n\nChecklist:\n☐ Lid closed\n☐ Focus set"},
        {"blank lines only", true, "\n  \n\t\n", ""},
        {"switch off", false, "Lid closed", ""},
        {"empty", true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceProfile profile;
        profile.checklistOn = c.on;
        profile.checklist = c.checklist;
        EXPECT_EQ(startChecklistText(profile), c.expected);
        // The same profile is saved and read back through the store, so both overloads have to
        // agree.
        storeProfile(profile);
        EXPECT_EQ(startChecklistText(kv), c.expected);
    }
}

TEST_F(StartChecklistTest, TheHeadingFollowsTheLanguage) {
    DeviceProfile profile;
    profile.checklistOn = true;
    profile.checklist = "Lid closed";
    // The source is replaced after the profile is set up, so the language is looked up on each
    // call. Only the heading is translated; the user's own lines stay as typed.
    setMacLanguageSource([] { return std::string("zh"); });
    EXPECT_EQ(startChecklistText(profile), "\n\n检查清单：\n☐ Lid closed");
    setMacLanguageSource([] { return std::string("ar"); });
    EXPECT_EQ(startChecklistText(profile), "\n\nقائمة الفحص:\n☐ Lid closed");
}

TEST(ShapesOutsideWorkArea, UsesTheRotatedBoxWithAHundredthOfAMillimetreToSpare) {
    struct Case {
        const char* name;
        DesignElement element;
        bool outside;
    };
    // The allowance is 0.01 mm on every side: 80.01 + 20 = 100.01 still passes on a bed 100 wide,
    // 100.02 does not. A 10 mm square turned by 45° reaches 7.07 from its centre, so at (0, 0)
    // with its centre at 5 it gets to -2.07, and at (5, 5) only to 2.93.
    const std::vector<Case> cases = {
        {"left edge at -0.01 is inside", rect(-0.01, 10, 10, 10), false},
        {"left edge at -0.02 is outside", rect(-0.02, 10, 10, 10), true},
        {"bottom edge at -0.02 is outside", rect(10, -0.02, 10, 10), true},
        {"ending at bedW + 0.01 is inside", rect(80.01, 10, 20, 10), false},
        {"ending past bedW + 0.01 is outside", rect(80.02, 10, 20, 10), true},
        {"ending past bedH + 0.01 is outside", rect(10, 90.02, 10, 10), true},
        {"45° square at the corner reaches -2.07", rect(0, 0, 10, 10, 45), true},
        {"45° square at (5, 5) stays inside", rect(5, 5, 10, 10, 45), false},
        {"whole bed", rect(0, 0, 100, 100), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Project project = bedWith({c.element});
        EXPECT_EQ(shapesOutsideWorkArea(&project), c.outside);
    }
}

TEST(ShapesOutsideWorkArea, HiddenElementsNoElementsAndNoProjectCountAsInside) {
    DesignElement far = rect(500, 500, 10, 10);
    far.visible = false;
    Project project = bedWith({rect(10, 10, 10, 10), far});
    EXPECT_FALSE(shapesOutsideWorkArea(&project));
    // Only the visibility changes here, so the answer flips because of it and nothing else.
    project.elements[1].visible = true;
    EXPECT_TRUE(shapesOutsideWorkArea(&project));

    const Project empty = bedWith({});
    EXPECT_FALSE(shapesOutsideWorkArea(&empty));
    EXPECT_FALSE(shapesOutsideWorkArea(nullptr));
}

TEST_F(StartChecklistTest, TheWarningShowsTheNoticeOnlyWhenTheProfileAsksAndAShapeIsOut) {
    // The second shape starts at X 105 on a bed 100 wide, so it is wholly outside and the writer's
    // switch leaves it out.
    const Project out = bedWith({rect(5, 10, 10, 10), rect(105, 10, 10, 10)});
    const Project in = bedWith({rect(5, 10, 10, 10)});
    DeviceProfile profile;  // the warning is on by default
    storeProfile(profile);
    leaveOutsideShapesOut(true);

    EXPECT_FALSE(warnIfShapesOutsideWorkArea(&in, kv, toast));
    EXPECT_FALSE(warnIfShapesOutsideWorkArea(nullptr, kv, toast));
    // The count goes up with each show, so zero proves that no notice appeared, not even one that
    // was hidden again.
    EXPECT_EQ(toast.gen(), 0u);

    EXPECT_TRUE(warnIfShapesOutsideWorkArea(&out, kv, toast));
    EXPECT_EQ(toast.text(), kLeftOut);
    EXPECT_EQ(toast.gen(), 1u);

    // The shape is still out, but the profile no longer asks for the warning: the call returns
    // false and the count stays at one.
    profile.oobWarn = false;
    storeProfile(profile);
    EXPECT_FALSE(warnIfShapesOutsideWorkArea(&out, kv, toast));
    EXPECT_EQ(toast.gen(), 1u);
}

// The notice says what the start will do: shapes left out are named so only when the writer
// leaves them out and nothing else reaches past the bed, where the job's check refuses the
// toolpath with its own reason.
TEST_F(StartChecklistTest, TheNoticeNamesShapesLeftOutOnlyWhenTheJobLeavesThemOutAndRuns) {
    DesignElement hiddenFar = rect(300, 10, 10, 10);
    hiddenFar.visible = false;
    DesignElement turnedAcross = rect(0, 0, 10, 10, 45);
    // Spans X -30 to -10. Mirroring swaps its sides but keeps the box, so it still has to count as
    // wholly left of the bed.
    DesignElement flippedAway = rect(-30, 10, 20, 10);
    flippedAway.flipH = true;
    struct Case {
        const char* name;
        std::vector<DesignElement> elements;
        bool leftOutByWriter;
        OutsideShapes expected;
    };
    // One shape that is kept and reaches past the bed decides the result, whichever place it has
    // in the list, because the job is then refused as a whole. A shape wholly outside counts the
    // same way if the writer's switch is off. At X 100 the box only touches the edge of the 100 mm
    // bed, so the writer keeps it and it reaches past.
    const std::vector<Case> cases = {
        {"all inside", {rect(5, 10, 10, 10)}, true, OutsideShapes::None},
        {"one wholly right of the bed",
         {rect(5, 10, 10, 10), rect(105, 10, 10, 10)},
         true,
         OutsideShapes::LeftOut},
        {"one wholly below",
         {rect(5, 10, 10, 10), rect(5, -40, 10, 10)},
         true,
         OutsideShapes::LeftOut},
        {"a mirrored one wholly left",
         {rect(5, 10, 10, 10), flippedAway},
         true,
         OutsideShapes::LeftOut},
        {"hidden far away", {rect(5, 10, 10, 10), hiddenFar}, true, OutsideShapes::None},
        {"one across the edge", {rect(95, 10, 10, 10)}, true, OutsideShapes::ReachPastTheBed},
        {"a turned one across the corner", {turnedAcross}, true, OutsideShapes::ReachPastTheBed},
        {"wholly outside and one across",
         {rect(105, 10, 10, 10), rect(95, 50, 10, 10)},
         true,
         OutsideShapes::ReachPastTheBed},
        {"across, then wholly outside",
         {rect(95, 50, 10, 10), rect(105, 10, 10, 10)},
         true,
         OutsideShapes::ReachPastTheBed},
        {"wholly outside, the writer keeps it",
         {rect(5, 10, 10, 10), rect(105, 10, 10, 10)},
         false,
         OutsideShapes::ReachPastTheBed},
        {"touching the edge is kept",
         {rect(100, 10, 10, 10)},
         true,
         OutsideShapes::ReachPastTheBed},
    };
    storeProfile(DeviceProfile{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        leaveOutsideShapesOut(c.leftOutByWriter);
        const Project project = bedWith(c.elements);
        EXPECT_EQ(outsideShapesAtStart(&project, kv), c.expected);
        // Clears the notice of the case before, so the text checked below can only come from this
        // one.
        toast.hide();
        EXPECT_EQ(warnIfShapesOutsideWorkArea(&project, kv, toast),
                  c.expected == OutsideShapes::LeftOut);
        EXPECT_EQ(toast.text(), c.expected == OutsideShapes::LeftOut
                                    ? std::optional<std::string>(kLeftOut)
                                    : std::nullopt);
    }
    EXPECT_EQ(outsideShapesAtStart(nullptr, kv), OutsideShapes::None);
}

TEST_F(StartChecklistTest, TheLeftOutNoticeFollowsTheLanguage) {
    setMacLanguageSource([] { return std::string("zh"); });
    EXPECT_EQ(shapesLeftOutNotice(), "有图形超出工作区，超出部分不会被雕刻。");
    setMacLanguageSource([] { return std::string("de"); });
    EXPECT_EQ(shapesLeftOutNotice(),
              "Einige Formen liegen außerhalb des Arbeitsbereichs; diese Teile werden nicht "
              "graviert.");
    setMacLanguageSource([] { return std::string("ar"); });
    EXPECT_EQ(shapesLeftOutNotice(), "بعض الأشكال خارج منطقة العمل؛ لن تُنقش تلك الأجزاء.");
}

TEST_F(StartChecklistTest, TheNoticeHidesThreeSecondsAfterTheLatestShow) {
    int changes = 0;
    Connection watch = toast.changed().connect([&] { ++changes; });
    toast.show("first");
    EXPECT_EQ(toast.text(), "first");
    executor.advance(2000ms);
    toast.show("second");
    EXPECT_EQ(toast.text(), "second");  // replaced at once
    EXPECT_EQ(toast.gen(), 2u);

    executor.advance(2999ms);  // 3 s after the first: the first's dismissal does nothing
    EXPECT_EQ(toast.text(), "second");
    executor.advance(1ms);  // 3 s after the second, 5 s after the first
    EXPECT_EQ(toast.text(), std::nullopt);
    // The three changes are the two shows and one hide. The first notice's dismissal, overtaken by
    // the second, signals nothing.
    EXPECT_EQ(changes, 3);
}

TEST_F(StartChecklistTest, ARunDropsAHeldRefusalAndLetsAPassingNoticeRunItsTime) {
    toast.hold("Toolpath leaves the bed (X 350.00, Y 10.00).");
    // Far longer than the three seconds a passing notice gets: a held one has no time limit and
    // stays until it is dropped.
    executor.advance(10s);
    ASSERT_TRUE(toast.held());
    toast.dropRefusal();
    EXPECT_FALSE(toast.held());
    EXPECT_EQ(toast.text(), std::nullopt);

    toast.show(kLeftOut);
    // Only a held notice is a refusal, so this leaves the passing one in place with its own time
    // still running.
    toast.dropRefusal();
    EXPECT_EQ(toast.text(), kLeftOut);
    executor.advance(3000ms);
    EXPECT_EQ(toast.text(), std::nullopt);
}

TEST_F(StartChecklistTest, GenCountsEveryShowAndAGoneNoticeIgnoresItsDismissal) {
    for (int i = 0; i < 5; ++i) {
        toast.show("n" + std::to_string(i));
    }
    EXPECT_EQ(toast.gen(), 5u);
    executor.advance(3000ms);
    EXPECT_EQ(toast.text(), std::nullopt);

    auto brief = std::make_unique<MacOOBToast>(executor);
    brief->show("gone soon");
    // The dismissal is still queued on the executor, which outlives the notice. When its time
    // comes it must not touch the destroyed object.
    brief.reset();
    executor.advance(3000ms);  // the dismissal finds nothing to hide, and does not crash
}

}  // namespace
}  // namespace pelkor
