// laser_tool_sheet_test.cpp - The laser tool sheet without a window: titles and buttons by kind,
// generated tests added to the design, the focus heights and program, the rotary figures and
// OK, whole-number fields and the preview card.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "desktop/model/dialogs/lb_num_model.h"
#include "desktop/model/files/gcode_doc.h"
#include "desktop/model/laser/laser_test_preview.h"
#include "desktop/model/laser/laser_tool_sheet.h"
#include "desktop_model/workspace_fixture.h"
#include "gcode/emit/precision_settings.h"
#include "model/device/device_profile.h"

namespace pelkor {
namespace {

using Action = LaserSheetButton::Action;
using test::rectAt;
using test::WorkspaceTest;

using LaserSheet = WorkspaceTest;

// Drives LaserToolSheet through the workspace fixture: a test opens a workspace, builds a sheet
// for one kind, changes its public settings and checks the derived lines, the buttons or what was
// written. Data runs from the settings (foc, rot) through the sheet's methods into the open
// project, a G-code file or the stored rotary settings. The fixture's key-value store, flash line
// and executor are shared with the sheet, so state put there by a test is what the sheet sees. The
// preview and rounding tests call free functions and open no project.
std::vector<std::string> buttonTexts(const LaserToolSheet& sheet) {
    std::vector<std::string> texts;
    for (const LaserSheetButton& b : sheet.buttons()) {
        texts.push_back(b.text);
    }
    return texts;
}

// Fields other than index and power keep their defaults. Giving records different powers lets a
// test tell an old record from a generated one of the same index.
LayerParams layerRecord(std::int64_t index, std::int64_t power) {
    LayerParams l;
    l.index = index;
    l.power = power;
    return l;
}

TEST_F(LaserSheet, EachKindHasItsTitleAndButtons) {
    MacWS& w = openWithElements({});
    struct Case {
        const char* kind;
        const char* title;
        std::vector<std::string> buttons;
    };
    // A kind that isn't known gets the rotary sheet, title and OK button included, rather than an
    // empty one.
    const Case cases[] = {
        {"mattest", "Material Test", {"Add to Canvas"}},
        {"inttest", "Interval Test", {"Add to Canvas"}},
        {"focustest", "Focus Test", {"Save GCode…", "Send to Laser"}},
        {"printcut", "Print and Cut", {"Align Output"}},
        {"rotary", "Rotary Setup", {"OK"}},
        {"something", "Rotary Setup", {"OK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        LaserToolSheet sheet(w, c.kind);
        EXPECT_EQ(sheet.title(), c.title);
        EXPECT_EQ(buttonTexts(sheet), c.buttons);
        // The default button is the last one, which matters on the focus sheet, where Save GCode…
        // stands in front of it.
        EXPECT_TRUE(sheet.buttons().back().isDefault);
    }
    // laserSheetKind() maps an unknown name to Rotary while isLaserToolSheet() rejects it, so a
    // caller that must tell the two apart has to ask the latter.
    EXPECT_EQ(laserSheetKind("something"), LaserSheetKind::Rotary);
    EXPECT_FALSE(isLaserToolSheet("something"));
    EXPECT_TRUE(isLaserToolSheet("printcut"));
}

TEST_F(LaserSheet, SendToLaserWaitsForAMachineAndTheRampAddsToTheCanvas) {
    MacWS& w = openWithElements({});
    LaserToolSheet sheet(w, "focustest");
    ASSERT_EQ(sheet.buttons().size(), 2u);
    EXPECT_TRUE(sheet.buttons()[0].enabled) << "Save GCode… works without a machine";
    EXPECT_FALSE(sheet.buttons()[0].isDefault);
    EXPECT_EQ(sheet.buttons()[1].action, Action::SendToLaser);
    EXPECT_FALSE(sheet.buttons()[1].enabled);
    // The sheet was built before the machine connected. Its buttons are worked out again at the
    // next buttons() call, so it needs no rebuilding.
    machine(true, "Idle", 0, 0);
    EXPECT_TRUE(sheet.buttons()[1].enabled);

    // A ramp goes into the design, so neither the file button nor the machine button is left.
    sheet.foc.mode = "ramp";
    EXPECT_EQ(buttonTexts(sheet), std::vector<std::string>{"Add to Canvas"});
}

TEST_F(LaserSheet, AddedTestsReplaceLayerRecordsOfTheirIndexInOneUndoStep) {
    // The record with index 0 sits between two others, which shows both the removal and the order:
    // 40, 0, 41 becomes 40, 41 and then the test's own layers.
    MacWS& w = openLayered({rectAt("el_old", 0, 0, 5, 5)},
                           {layerRecord(40, 11), layerRecord(0, 12), layerRecord(41, 13)});
    // A copy, because active() changes with the edit and undo is measured against the state before
    // it.
    const Project before = active();
    LaserToolSheet sheet(w, "mattest");
    // The design is made once and handed on, so the ids compared below are the ids that were
    // added.
    const LaserToolsGen::TestDesign design = sheet.testDesign();
    ASSERT_FALSE(design.elements.empty());
    ASSERT_EQ(design.layers.front().index, 0) << "the test uses index 0";
    prepareGeneratedElements(w, design.elements, design.layers);

    const Project& after = active();
    ASSERT_EQ(after.elements.size(), 1 + design.elements.size());
    EXPECT_EQ(after.elements.front().id, "el_old");
    IdSet generated;
    for (std::size_t i = 0; i < design.elements.size(); ++i) {
        EXPECT_EQ(after.elements[i + 1].id, design.elements[i].id);
        generated.insert(design.elements[i].id);
    }
    EXPECT_EQ(w.sel(), generated);
    ASSERT_TRUE(after.layers);
    // Two of the three old records survive. The sum holds as long as the design uses neither index
    // 40 nor 41.
    ASSERT_EQ(after.layers->size(), 2 + design.layers.size());
    EXPECT_EQ((*after.layers)[0].index, 40) << "other records keep their order in front";
    EXPECT_EQ((*after.layers)[1].index, 41);
    EXPECT_EQ((*after.layers)[2], design.layers.front()) << "index 0 replaced";

    EXPECT_EQ(w.undoStack().size(), 1u);
    w.undo();
    EXPECT_EQ(active().elements, before.elements);
    EXPECT_EQ(active().layers, before.layers);
}

TEST_F(LaserSheet, GeneratedTextsAndPathsGetTheirBoxesRefitted) {
    MacWS& w = openWithElements({});
    LaserToolSheet sheet(w, "inttest");
    // addToCanvas() isn't handed this design, so the result is compared by count and not by id.
    const std::size_t count = sheet.testDesign().elements.size();
    sheet.addToCanvas();
    bool sawText = false;
    for (const DesignElement& e : active().elements) {
        if (e.type == "text") {
            sawText = true;
            EXPECT_GE(e.w, 4);
            EXPECT_GE(e.h, 4);
        }
    }
    // Without this flag the size checks would pass on a pattern that has no texts at all.
    EXPECT_TRUE(sawText);
    EXPECT_EQ(active().elements.size(), count);
    EXPECT_EQ(w.sel().size(), count);
}

TEST_F(LaserSheet, WithoutAProjectNothingIsAdded) {
    // The workspace is open but holds no project, so adding has to stop before it records an undo
    // step.
    MacWS& w = openWith({});
    LaserToolSheet sheet(w, "mattest");
    sheet.addToCanvas();
    EXPECT_EQ(w.project(), nullptr);
    EXPECT_TRUE(w.undoStack().empty());
}

TEST_F(LaserSheet, TheFocusHeightsLine) {
    MacWS& w = openWithElements({});
    LaserToolSheet sheet(w, "focustest");
    // Height i is zStart + i × zStep for i from 0 to steps − 1. The defaults start at -2 and rise
    // by 0.5 over nine steps, ending at -2 + 8 × 0.5 = 2.
    EXPECT_EQ(sheet.focusHeightsLine(), "Z: -2, -1.5, -1, -0.5, 0, 0.5, 1, 1.5, 2 mm");
    sheet.foc.steps = 3;
    sheet.foc.zStart = 1;
    sheet.foc.zStep = -0.25;
    EXPECT_EQ(sheet.focusHeightsLine(), "Z: 1, 0.75, 0.5 mm");
    // A zero step is neither refused nor collapsed: steps alone decides how many heights are
    // listed.
    sheet.foc.zStep = 0;
    EXPECT_EQ(sheet.focusHeightsLine(), "Z: 1, 1, 1 mm");
}

TEST_F(LaserSheet, TheFocusProgramIsAdaptedToTheMachine) {
    Project p;
    p.id = "proj_main";
    p.bedW = 250;
    p.bedH = 180;
    MacWS& w = openWith({p});
    // The sheet is given no profile, so the changed one is saved under the current device type,
    // where the sheet finds it.
    DeviceProfile profile = DeviceProfile::load(kv, precisionDeviceType(kv));
    profile.sMax = 255;
    profile.origin = 0;
    profile.startG = "M8";
    ASSERT_TRUE(profile.save(kv, precisionDeviceType(kv)));
    LaserToolSheet sheet(w, "focustest");
    std::string expected;
    // The expected text takes two steps: the generator writes the program for a full power of 255,
    // then adaptProgram() fits it to the profile and the 250 × 180 bed. The 255 here has to match
    // sMax above.
    for (const std::string& line :
         profile.adaptProgram(LaserToolsGen::focusTestGcode(sheet.foc, 255), 250, 180, true)) {
        expected += line + "\n";
    }
    EXPECT_EQ(sheet.focusProgramText(), expected);
    EXPECT_NE(expected.find("M8\n"), std::string::npos) << "the start G-code is in";

    // Saved as every G-code is: on a worker, the outcome told once the main thread runs again,
    // a failed write in the menu's words.
    const std::filesystem::path file = temp.path() / "focus-test.gcode";
    // Empty means the callback hasn't run yet, which a plain bool couldn't tell from a failed
    // save.
    std::optional<bool> written;
    store->setFlash("before");
    sheet.saveFocusGcode(file, [&written](bool ok) { written = ok; });
    EXPECT_FALSE(written);
    EXPECT_EQ(store->flash(), "before");
    ASSERT_TRUE(executor.runUntil([&written] { return written.has_value(); }));
    EXPECT_TRUE(*written);
    EXPECT_EQ(GcodeDoc::read(file).text, expected);
    EXPECT_EQ(store->flash(), "G-code saved");
    // Cleared first, or the next runUntil() would be satisfied by the result of the first save.
    written.reset();
    sheet.saveFocusGcode(temp.path() / "missing" / "x.gcode",
                         [&written](bool ok) { written = ok; });
    ASSERT_TRUE(executor.runUntil([&written] { return written.has_value(); }));
    EXPECT_FALSE(*written);
    EXPECT_EQ(store->flash(), "Couldn't save the file");
}

TEST_F(LaserSheet, RotaryFigures) {
    MacWS& w = openWithElements({});
    LaserToolSheet sheet(w, "rotary");
    // Y scale is the 40 mm per rotation divided by the circumference that is driven. For the
    // roller that is π × 20 = 62.832, so 40 / 62.832 = 0.63662; the object's π × 60 = 188.50 is
    // shown but doesn't enter the scale.
    EXPECT_EQ(sheet.rotaryInfoLine(),
              "40.000 mm per rotation · circumference 62.832 mm · "
              "Y scale 0.63662 · object circumference 188.50 mm");
    // With a chuck the object's own circumference is the driven one: 40 / 188.496 = 0.21221.
    sheet.rot.type = "chuck";
    EXPECT_EQ(sheet.rotaryInfoLine(),
              "40.000 mm per rotation · circumference 188.496 mm · "
              "Y scale 0.21221 · object circumference 188.50 mm");
    sheet.rot.type = "roller";
    // Mirroring changes the sign of the scale and leaves the circumferences as they were.
    sheet.rot.mirror = true;
    EXPECT_EQ(sheet.rotaryInfoLine(),
              "40.000 mm per rotation · circumference 62.832 mm · "
              "Y scale -0.63662 · object circumference 188.50 mm");
    sheet.rot.type = "belt";
    sheet.rot.mirror = false;
    EXPECT_EQ(sheet.rotaryInfoLine(),
              "40.000 mm per rotation · circumference 62.832 mm · "
              "Y scale 0.63662 · object circumference 188.50 mm")
        << "an unknown type turns on the roller";
}

TEST_F(LaserSheet, RotaryOkStoresAndSays) {
    MacWS& w = openWithElements({});
    LaserToolSheet sheet(w, "rotary");
    EXPECT_EQ(sheet.rot, RotaryCfg{});
    sheet.rot.enabled = true;
    sheet.rot.objectDiameter = 80;
    EXPECT_TRUE(sheet.saveRotary());
    EXPECT_EQ(store->flash(), "Rotary enabled");
    EXPECT_EQ(LaserToolSheet(w, "rotary").rot, sheet.rot) << "read back at the next opening";
    sheet.rot.enabled = false;
    EXPECT_TRUE(sheet.saveRotary());
    EXPECT_EQ(store->flash(), "Rotary disabled");

    LaserToolSheet cancelled(w, "rotary");
    cancelled.rot.objectDiameter = 5;
    EXPECT_EQ(LaserToolSheet(w, "rotary").rot.objectDiameter, 80) << "not stored before OK";
}

TEST_F(LaserSheet, WholeNumberFieldsRoundHalvesAwayFromZero) {
    struct Case {
        double typed;
        std::int64_t stored;
    };
    // The halves tell this rounding from others: rounding to even would turn 2.5 into 2, and
    // floor(x + 0.5) would turn -2.5 into -2.
    for (const Case c : {Case{2.5, 3}, Case{-2.5, -3}, Case{2.4, 2}, Case{9.5, 10}}) {
        EXPECT_EQ(roundedSetting(c.typed), c.stored) << c.typed;
    }
}

TEST_F(LaserSheet, ThePreviewMapsBoxesAndShadesByPowerAndSpeed) {
    DesignElement filled = rectAt("a", 0, 0, 10, 10);
    filled.fill = true;
    filled.layer = 1;
    DesignElement outline = rectAt("b", 20, 10, 10, 10);
    DesignElement label = rectAt("c", 0, 25, 30, 5);
    label.type = "text";
    label.text = "50%";
    LayerParams layer = layerRecord(1, 100);
    layer.speed = 10000;
    // The pattern spans 30 × 30 mm; the card 316 × 166 points leaves 300 × 150: k = 5.
    const std::vector<LaserPreviewItem> items =
        laserTestPreview({filled, outline, label}, {layer}, 316, 166);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, LaserPreviewItem::Kind::Fill);
    // Design Y grows upwards and card Y downwards, so the top edge is 8 + (30 − 10) × 5 = 108. The
    // 8 is half of the 16 points taken off the card.
    EXPECT_EQ(items[0].rect, (Rect{8, 108, 50, 50}));
    // A fill is drawn at 0.7 of the layer's shade before the base of 0.15 is added: 0.595 + 0.15 =
    // 0.745.
    EXPECT_NEAR(items[0].opacity, 0.85 * 0.7 + 0.15, 1e-12);
    EXPECT_EQ(items[1].kind, LaserPreviewItem::Kind::Outline);
    EXPECT_EQ(items[1].rect, (Rect{108, 58, 50, 50}));
    EXPECT_NEAR(items[1].opacity, 0.425 + 0.15, 1e-12) << "no layer: the default shade";
    EXPECT_EQ(items[2].kind, LaserPreviewItem::Kind::Text);
    EXPECT_EQ(items[2].text, "50%");
    EXPECT_EQ(items[2].rect, (Rect{8, 8, 150, 25}));
    EXPECT_EQ(items[2].fontSize, 25);

    EXPECT_TRUE(laserTestPreview({}, {}, 316, 166).empty());
    // As an outline the same box loses the factor 0.7, so its shade reaches 0.85 + 0.15 = 1.
    filled.fill = false;
    EXPECT_NEAR(laserTestPreview({filled}, {layer}, 316, 166)[0].opacity, 1.0, 1e-12)
        << "capped at 1";
}

}  // namespace
}  // namespace pelkor
