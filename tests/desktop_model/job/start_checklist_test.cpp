// start_checklist_test.cpp - The start checklist, the out-of-bounds test and the floating notice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/model/job/start_checklist.h"
#include "desktop/model/shell/mac_oob_toast.h"
#include "gcode/emit/precision_settings.h"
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

const std::string kOutside =
    "Some shapes are outside the work area. A job whose toolpath leaves the bed does not start: "
    "move them inside first.";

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
    StartChecklistTest() {
        setMacLanguageSource([] { return std::string("en"); });
    }
    ~StartChecklistTest() override { setMacLanguageSource(nullptr); }

    // Stores `profile` for the current device type.
    void storeProfile(const DeviceProfile& profile) {
        ASSERT_TRUE(profile.save(kv, precisionDeviceType(kv)));
    }

    test::TempDir temp;
    KeyValueStore kv{temp.path() / "store.sqlite3"};
    VirtualExecutor executor;
    MacOOBToast toast{executor};
};

TEST_F(StartChecklistTest, ChecklistLinesFollowTwoLineBreaksAndTheHeading) {
    struct Case {
        const char* name;
        bool on;
        std::string checklist;
        std::string expected;
    };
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
        storeProfile(profile);
        EXPECT_EQ(startChecklistText(kv), c.expected);
    }
}

TEST_F(StartChecklistTest, TheHeadingFollowsTheLanguage) {
    DeviceProfile profile;
    profile.checklistOn = true;
    profile.checklist = "Lid closed";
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
    project.elements[1].visible = true;
    EXPECT_TRUE(shapesOutsideWorkArea(&project));

    const Project empty = bedWith({});
    EXPECT_FALSE(shapesOutsideWorkArea(&empty));
    EXPECT_FALSE(shapesOutsideWorkArea(nullptr));
}

TEST_F(StartChecklistTest, TheWarningShowsTheNoticeOnlyWhenTheProfileAsksAndAShapeIsOut) {
    const Project out = bedWith({rect(95, 10, 10, 10)});
    const Project in = bedWith({rect(5, 10, 10, 10)});
    DeviceProfile profile;  // the warning is on by default
    storeProfile(profile);

    EXPECT_FALSE(warnIfShapesOutsideWorkArea(&in, kv, toast));
    EXPECT_FALSE(warnIfShapesOutsideWorkArea(nullptr, kv, toast));
    EXPECT_EQ(toast.gen(), 0u);

    EXPECT_TRUE(warnIfShapesOutsideWorkArea(&out, kv, toast));
    EXPECT_EQ(toast.text(), kOutside);
    EXPECT_EQ(toast.gen(), 1u);

    profile.oobWarn = false;
    storeProfile(profile);
    EXPECT_FALSE(warnIfShapesOutsideWorkArea(&out, kv, toast));
    EXPECT_EQ(toast.gen(), 1u);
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
    EXPECT_EQ(changes, 3);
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
    brief.reset();
    executor.advance(3000ms);  // the dismissal finds nothing to hide, and does not crash
}

}  // namespace
}  // namespace pelkor
