// workspace_window_test.cpp - The window's layout settings, dock splitter, toolbar, tool strip,
// sheet routing and start confirmation text, without widgets.
#include <gtest/gtest.h>

#include "desktop/model/bars/mac_tool_strip.h"
#include "desktop/model/bars/mac_toolbar.h"
#include "desktop/model/dock/dock_splitter.h"
#include "desktop/model/job/start_checklist.h"
#include "desktop/model/menus/mac_menu.h"
#include "desktop/model/shell/workspace_sheets.h"
#include "desktop/model/workspace/shape_clipboard.h"
#include "desktop_model/fake_peers.h"
#include "desktop_model/workspace_fixture.h"
#include "gcode/emit/precision_settings.h"
#include "i18n/mac_i18n.h"
#include "model/device/device_profile.h"
#include "model/text/json_record.h"

namespace pelkor {
namespace {

using test::rectAt;

class WorkspaceWindowTest : public test::WorkspaceTest {
  protected:
    MacWS& openThree() {
        DesignElement a = rectAt("a", 10, 10, 20, 20);
        DesignElement b = rectAt("b", 50, 10, 20, 20);
        DesignElement c = rectAt("c", 90, 10, 20, 20);
        // One element with a group id is enough to make ungrouping possible: the toolbar cases
        // expect it to be off for "a" alone and on for "a" with "b".
        b.groupId = "grp";
        return openWithElements({a, b, c});
    }
    std::map<std::string, ToolbarItem> itemsByTitle(const MacToolbar& toolbar) {
        std::map<std::string, ToolbarItem> out;
        for (ToolbarItem& item : toolbar.items()) {
            out[item.tipId + "/" + item.icon] = std::move(item);
        }
        return out;
    }
};

// Stored sizes are clamped when a MacMenu is constructed, so each check after a change to the
// store builds a new menu. The third constructor argument is the screen width that the default
// panel width depends on.
TEST_F(WorkspaceWindowTest, LayoutSettingsLoadWithTheirDefaultsAndClamps) {
    MacWS& w = makeWorkspace();
    {
        MacMenu menu(kv, w, 1440);
        EXPECT_TRUE(menu.showRulers());
        EXPECT_TRUE(menu.showRight());
        EXPECT_TRUE(menu.showToolLabels());
        EXPECT_EQ(menu.laserH(), 430);
        EXPECT_EQ(menu.panelW(), 440);
    }
    // With nothing stored, the panel takes 15 % of the screen width, held between 440 and 720.
    // 3840 gives 576 and 4800 gives 720, while 1440 would give 216 and is raised to 440.
    EXPECT_EQ(MacMenu(kv, w, 3840).panelW(), 576);
    EXPECT_EQ(MacMenu(kv, w, 4800).panelW(), 720);

    struct Case {
        double panelStored, laserStored, panel, laser;
    };
    // The panel is held to 440 to 720 and the laser part to 220 to 640. The first case exceeds the
    // panel's upper limit and falls below the laser part's lower one, the second does the reverse,
    // and the third is kept as stored.
    for (const Case& c :
         {Case{1000, 100, 720, 220}, Case{100, 900, 440, 640}, Case{500, 300, 500, 300}}) {
        kv.setDouble("mac.panelW", c.panelStored);
        kv.setDouble("mac.laserH", c.laserStored);
        MacMenu menu(kv, w, 1440);
        EXPECT_EQ(menu.panelW(), c.panel);
        EXPECT_EQ(menu.laserH(), c.laser);
    }
    // A string under a flag's key does not count as a value, so the rulers keep their default of
    // shown, while the real bool false for the right side is obeyed.
    kv.setString("mac.showRulers", "yes");
    kv.setBool("mac.showRight", false);
    kv.setBool("mac.toolLabels", false);  // not the key of the setting
    MacMenu menu(kv, w, 1440);
    EXPECT_TRUE(menu.showRulers());
    EXPECT_FALSE(menu.showRight());
    EXPECT_TRUE(menu.showToolLabels());
}

TEST_F(WorkspaceWindowTest, DockSizesAreStoredAsGivenAndFlagsRedrawTheWorkspace) {
    MacWS& w = makeWorkspace();
    MacMenu menu(kv, w, 1440);
    // The setter neither clamps nor rejects: 900 is both shown and stored, and only the next
    // MacMenu brings it down to 720. Callers that need the limits at once, such as the splitter,
    // have to apply them first.
    menu.setDockSize(MacMenu::DockSize::PanelW, 900);
    EXPECT_EQ(menu.panelW(), 900);
    EXPECT_EQ(kv.getDouble("mac.panelW"), 900);
    EXPECT_EQ(MacMenu(kv, w, 1440).panelW(), 720) << "clamped at the next launch";

    int redraws = 0;
    // The subscription starts after the size change, so the count of 1 belongs to the caption flag
    // alone.
    Connection c = w.changed().connect([&](WsChange) { ++redraws; });
    menu.setShowToolLabels(false);
    EXPECT_EQ(kv.getBool("macToolLabels"), false);
    EXPECT_EQ(redraws, 1);
    // The right side is already shown by default, so the stored key is what proves that
    // showRightPanel wrote the flag as well as choosing the tab.
    menu.showRightPanel("vartext");
    EXPECT_TRUE(menu.showRight());
    EXPECT_EQ(kv.getBool("mac.showRight"), true);
    EXPECT_EQ(w.topTab(), "vartext");
}

// A drag takes its starting size at the first dragChanged and keeps it until dragEnded. Every
// travel is added to that start and then clamped, so sizes do not build up from one event to the
// next: -30 and then -60 from 500 give 530 and 560, not 590.
TEST_F(WorkspaceWindowTest, SplitterDragsMeasureFromTheStartAndStayWithinTheLimits) {
    MacWS& w = makeWorkspace();
    MacMenu menu(kv, w, 1440);
    menu.setDockSize(MacMenu::DockSize::PanelW, 500);
    DockSplitter vertical(menu, true);
    vertical.dragChanged(-30);  // left widens the dock
    EXPECT_EQ(menu.panelW(), 530);
    vertical.dragChanged(-60);  // the travel is the total since the press
    EXPECT_EQ(menu.panelW(), 560);
    vertical.dragChanged(-1000);
    EXPECT_EQ(menu.panelW(), 720);
    vertical.dragEnded();
    // The new drag starts from 720, the clamped size, and not from the 1500 that the last travel
    // would have reached.
    vertical.dragChanged(1000);
    EXPECT_EQ(menu.panelW(), 440);
    EXPECT_EQ(kv.getDouble("mac.panelW"), 440);
    vertical.dragEnded();

    // Mirrored, the dock is at the left edge: dragging right (into the canvas) widens it.
    DockSplitter mirrored(menu, true);
    mirrored.setRightToLeft(true);
    mirrored.dragChanged(40);
    EXPECT_EQ(menu.panelW(), 480);
    mirrored.dragEnded();
    // This shows that dragEnded drops the old start: from 480 the result is 450, whereas from the
    // earlier 440 it would be 410, clamped to 440.
    mirrored.dragChanged(-30);
    EXPECT_EQ(menu.panelW(), 450);
    mirrored.dragEnded();

    DockSplitter horizontal(menu, false);
    horizontal.dragChanged(-100);  // up makes the laser part taller
    EXPECT_EQ(menu.laserH(), 530);
    // The travel still counts from 430, not from the 530 just reached: 430 - 500 is below zero and
    // is clamped to 220.
    horizontal.dragChanged(500);
    EXPECT_EQ(menu.laserH(), 220);
    horizontal.dragEnded();
    horizontal.reset();
    EXPECT_EQ(menu.laserH(), 430);
    EXPECT_EQ(kv.getDouble("mac.laserH"), 430);

    // A reset goes back to the default for the menu's screen and stores it, whatever width was
    // loaded. 15 % of 3200 is 480; 1440 gives 216, raised to 440; 5120 gives 768, lowered to 720.
    for (auto [screen, expected] : {std::pair{1440.0, 440.0}, {3200.0, 480.0}, {5120.0, 720.0}}) {
        MacMenu sized(kv, w, screen);
        DockSplitter(sized, true).reset();
        EXPECT_EQ(sized.panelW(), expected) << screen;
        EXPECT_EQ(kv.getDouble("mac.panelW"), expected);
    }
}

TEST_F(WorkspaceWindowTest, ToolbarHoldsSevenGroupsOfThirtySevenButtons) {
    MacWS& w = openThree();
    const std::vector<ToolbarItem> items = MacToolbar(w, nullptr, nullptr).items();
    ASSERT_EQ(items.size(), 37u);
    // Each button adds to the last count, and a button marked groupEnd opens a new one. The final
    // button must therefore not carry the mark, or a trailing zero would appear in the list.
    std::vector<int> groups{0};
    for (const ToolbarItem& item : items) {
        ++groups.back();
        if (item.groupEnd) {
            groups.push_back(0);
        }
    }
    EXPECT_EQ(groups, (std::vector<int>{4, 2, 4, 5, 4, 6, 12}));
    EXPECT_EQ(items[16].title, "Camera – Not available in this version");
    EXPECT_EQ(items[0].icon, "doc");
    EXPECT_EQ(items[36].icon, "rotate.right");
}

// Each case names only the tips it cares about, and ruleMet is compared for those. Aligning needs
// one shape, grouping and the boolean operations two, and distributing three.
TEST_F(WorkspaceWindowTest, ToolbarEnablesFollowTheSelection) {
    MacWS& w = openThree();
    MacToolbar toolbar(w, nullptr, nullptr);
    struct Case {
        std::vector<std::string> sel;
        std::map<std::string, bool> rules;  // tip id → rule met
    };
    const std::vector<Case> cases = {
        {{},
         {{"cutSel", false},
          {"copy", false},
          {"delete", false},
          {"weld", false},
          {"align", false},
          {"mirrorH", false},
          {"rotate90", false},
          {"undo", false},
          {"paste", false},
          {"group", false},
          {"distH", false},
          {"new", true}}},
        {{"a"},
         {{"cutSel", true},
          {"align", true},
          {"group", false},
          {"ungroup", false},
          {"distH", false}}},
        {{"a", "b"},
         {{"group", true},
          {"union", true},
          {"subtract", true},
          {"intersect", true},
          {"ungroup", true},
          {"distH", false},
          {"distV", false}}},
        {{"a", "b", "c"}, {{"distH", true}, {"distV", true}, {"group", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sel.size());
        w.setSel(IdSet(c.sel.begin(), c.sel.end()));
        for (const ToolbarItem& item : toolbar.items()) {
            // Items whose tip id is absent from the case are skipped, so an id written here has to
            // match the toolbar's spelling to be checked at all.
            auto rule = c.rules.find(item.tipId);
            if (rule != c.rules.end()) {
                EXPECT_EQ(item.ruleMet, rule->second) << item.tipId;
            }
            // The camera button stays disabled for every selection, apart from any rule about what
            // is selected.
            if (item.tipId == "camera") {
                EXPECT_FALSE(item.enabled);
            }
        }
    }
}

TEST_F(WorkspaceWindowTest, ToolbarPressesActOnlyWhenEnabled) {
    MacWS& w = openThree();
    MacToolbar toolbar(w, nullptr, nullptr);
    // The enabled state is part of the item, so the item is looked up again after each change of
    // selection or history. A missing icon throws, which fails the test instead of pressing the
    // wrong button.
    auto find = [&](std::string_view icon) {
        for (ToolbarItem& item : toolbar.items()) {
            if (item.icon == icon) {
                return item;
            }
        }
        throw std::out_of_range(std::string(icon));
    };
    EXPECT_FALSE(toolbar.press(find("rotate.right"))) << "nothing selected";
    EXPECT_FALSE(toolbar.press(find("camera")));
    w.setSel({"a"});
    // Passing false makes the edit without an undo step, so the single step counted below belongs
    // to the rotate button. The button subtracts 90 degrees: 30 becomes -60.
    w.editSelection(false, w.sel(), [](DesignElement& e) { e.rotation = 30; });
    EXPECT_TRUE(toolbar.press(find("rotate.right")));
    EXPECT_DOUBLE_EQ(element("a").rotation, -60);
    EXPECT_EQ(w.undoStack().size(), 1u);
    EXPECT_TRUE(find("arrow.uturn.backward").enabled);

    const double zoom = w.scale();
    // Zooming in and then out must cancel exactly, apart from floating-point error, so that
    // repeated presses do not make the scale drift.
    toolbar.press(find("plus.magnifyingglass"));
    toolbar.press(find("minus.magnifyingglass"));
    EXPECT_NEAR(w.scale(), zoom, 1e-9);

    toolbar.press(find("eye"));
    EXPECT_EQ(w.sheet(), "monitor");
    toolbar.press(find("wrench.and.screwdriver"));
    EXPECT_EQ(w.sheet(), "device");
    toolbar.press(find("pk.import"));
    EXPECT_TRUE(w.showImporter());
}

// Mirroring a turned shape reverses its angle, so 20 becomes -20, while its position stays at x
// 10. The setup edit records no undo step, which leaves one for the flip.
TEST_F(WorkspaceWindowTest, FlipWithOneElementTogglesItsFlipAndNegatesTheRotation) {
    MacWS& w = openThree();
    w.setSel({"a"});
    w.editSelection(false, w.sel(), [](DesignElement& e) { e.rotation = 20; });
    flipSelection(w, true);
    EXPECT_DOUBLE_EQ(element("a").rotation, -20);
    EXPECT_DOUBLE_EQ(element("a").x, 10);
    EXPECT_EQ(w.undoStack().size(), 1u);
}

TEST_F(WorkspaceWindowTest, PasteIsEnabledByShapesNewOnTheSystemClipboard) {
    MacWS& w = openThree();
    test::FakePasteboard pasteboard;
    ShapeClipboard shapes(pasteboard, [] { return true; }, {});
    WorkspacePeers peers;
    // The workspace and the toolbar are given the same clipboard object, so both work on the one
    // fake pasteboard whose reads are counted.
    peers.systemClipboard = &shapes;
    w.setPeers(peers);
    MacToolbar toolbar(w, nullptr, &shapes);
    // The item is fetched anew on each call, because an item taken earlier would still carry the
    // enabled state of that moment.
    auto paste = [&] {
        for (const ToolbarItem& item : toolbar.items()) {
            if (item.tipId == "paste") {
                return item;
            }
        }
        throw std::out_of_range("paste");
    };
    EXPECT_FALSE(paste().enabled) << "both clipboards empty";
    pasteboard.putFromElsewhere(std::nullopt, "plain text");
    EXPECT_FALSE(paste().enabled) << "text is no shapes";
    // Shapes travel as JSON text, passed here as the first argument with no plain text beside it.
    // Pressing paste then adds the one rectangle to the three already open.
    pasteboard.putFromElsewhere(
        encodeJsonText(std::vector<DesignElement>{rectAt("z", 1, 1, 5, 5)}));
    ToolbarItem item = paste();
    ASSERT_TRUE(item.enabled);
    // The toolbar looks at the clipboard's formats only: the payload (up to 32 MiB) is read by
    // the paste.
    EXPECT_EQ(pasteboard.reads, 0);
    EXPECT_TRUE(toolbar.press(item));
    EXPECT_EQ(pasteboard.reads, 1);
    EXPECT_EQ(active().elements.size(), 4u);
}

// Icons are 33 times the scale. With captions the width is 119 times the scale but never below
// 119, so 0.8 still gives 119 and 1.3 gives 154.7; without captions it is 64 times the scale. The
// box height is 63 times the scale less 14 with captions or less 8 without: at 0.8 that is 36.4 or
// 42.4.
TEST_F(WorkspaceWindowTest, ToolStripSizesFollowTheIconScaleAndCaptions) {
    struct Case {
        double scale;
        bool captions;
        double width, boxW, boxH, icon;
    };
    for (const Case& c :
         {Case{1.0, true, 119, 63, 49, 33}, Case{1.0, false, 64, 54, 55, 33},
          Case{0.8, true, 119, 50.4, 36.4, 26.4}, Case{0.8, false, 51.2, 41.2, 42.4, 26.4},
          Case{1.3, true, 154.7, 81.9, 67.9, 42.9}}) {
        SCOPED_TRACE(c.scale);
        const ToolStripSizes z = toolStripSizes(c.scale, c.captions);
        EXPECT_NEAR(z.width, c.width, 1e-9);
        EXPECT_NEAR(z.buttonWidth, c.width - 10, 1e-9);
        EXPECT_NEAR(z.iconBoxW, c.boxW, 1e-9);
        EXPECT_NEAR(z.iconBoxH, c.boxH, 1e-9);
        EXPECT_NEAR(z.iconSize, c.icon, 1e-9);
    }
}

TEST_F(WorkspaceWindowTest, ToolStripListsEighteenToolsAndMarksTheCurrentOnes) {
    MacWS& w = openThree();
    std::vector<ToolStripTool> tools = toolStripTools(w, true);
    ASSERT_EQ(tools.size(), 18u);
    EXPECT_EQ(tools.front().id, "select");
    EXPECT_EQ(tools.back().id, "eraser");
    EXPECT_EQ(tools[0].caption, "Select");
    // A shortcut is added to the tip on a line of its own. A tool without one must end with its
    // sentence, with no empty line after it.
    EXPECT_EQ(tools[0].tip, "Select, move, resize and rotate shapes\n⌥⌘1");
    EXPECT_EQ(tools[8].tip, "Click a segment to cut it back to the nearest intersections")
        << "no shortcut, no key line";
    for (const ToolStripTool& t : tools) {
        // Two entries are marked at the same time, so `current` does not stand for a single choice
        // among the tools.
        EXPECT_EQ(t.current, t.id == "select" || t.id == "measure") << t.id;
    }
}

TEST_F(WorkspaceWindowTest, SheetNamesRouteToWindowsOrSheetsWithTheirSizes) {
    EXPECT_EQ(sheetRoute("settings").kind, SheetKind::DialogWindow);
    EXPECT_EQ(sheetRoute("device").kind, SheetKind::DialogWindow);
    EXPECT_EQ(sheetRoute("textdlg").kind, SheetKind::TextDialog);
    EXPECT_TRUE(sheetRoute("monitor").cancelButton);
    // An unknown name is still routed and gets a Cancel button, so such a sheet can be closed.
    EXPECT_TRUE(sheetRoute("no-such-screen").cancelButton);
    for (const char* own : {"connect", "rotary", "mattest", "inttest", "focustest", "printcut"}) {
        EXPECT_FALSE(sheetRoute(own).cancelButton) << own;
    }
    // The last two fields stay empty for sheets that are not given a fixed size; the fixed sizes
    // below repeat the width and height there.
    const SheetSize free{600, 600, std::nullopt, std::nullopt};
    EXPECT_EQ(sheetSize("presets", true, false, std::nullopt), free);
    EXPECT_EQ(sheetSize("mattest", false, false, std::nullopt),
              (SheetSize{720, 680, std::nullopt, std::nullopt}));
    EXPECT_EQ(sheetSize("connect", false, false, std::nullopt), free);
    EXPECT_EQ(sheetSize("connect", true, true, std::nullopt), (SheetSize{560, 56, 560, 56}));
    // The fixed connect sheet is 16 smaller than the window each way, but at least 480 high: 1000
    // by 400 gives 984 by 480, since 384 is too low. Without a window size, 1200 by 800 is
    // assumed, which gives 1184 by 784.
    EXPECT_EQ(sheetSize("connect", false, true, WindowSize{1000, 400}),
              (SheetSize{984, 480, 984, 480}));
    EXPECT_EQ(sheetSize("connect", false, true, std::nullopt), (SheetSize{1184, 784, 1184, 784}));
}

// A name that belongs to a sheet is left in place and reported as not handled. A dialog window's
// name is cleared, so asking for "device" a second time is a new request and opens the window
// again.
TEST_F(WorkspaceWindowTest, ADialogWindowNameOpensItsWindowAndIsClearedAtOnce) {
    MacWS& w = makeWorkspace();
    std::vector<std::string> opened;
    auto open = [&](const std::string& kind) { opened.push_back(kind); };
    w.setSheet("monitor");
    EXPECT_FALSE(routeDialogSheet(w, open));
    EXPECT_EQ(w.sheet(), "monitor");
    for (int i = 0; i < 2; ++i) {
        w.setSheet("device");
        EXPECT_TRUE(routeDialogSheet(w, open));
        EXPECT_EQ(w.sheet(), std::nullopt);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"device", "device"}));
}

TEST_F(WorkspaceWindowTest, TheStartQuestionSaysTheSafetySentenceThenTheChecklist) {
    makeWorkspace().setStore(nullptr);
    setMacLanguageSource([] { return std::string("en"); });
    DeviceProfile profile;
    profile.checklistOn = true;
    profile.checklist = "Lid closed\nFocus set";
    // The message is built from the store alone, so each change to the profile has to be saved,
    // under the device type that is read back, before it can show.
    ASSERT_TRUE(profile.save(kv, precisionDeviceType(kv)));
    EXPECT_EQ(startConfirmationMessage(kv),
              "Wear eye protection and never leave the laser unattended.\n\nChecklist:\n"
              "☐ Lid closed\n☐ Focus set");
    // The checklist text stays in the profile and is merely switched off; the heading and the
    // blank line before it must vanish too.
    profile.checklistOn = false;
    ASSERT_TRUE(profile.save(kv, precisionDeviceType(kv)));
    EXPECT_EQ(startConfirmationMessage(kv),
              "Wear eye protection and never leave the laser unattended.");
    // The language source is set by a free function and would outlast this test, so it is taken
    // out again for the tests that follow.
    setMacLanguageSource(nullptr);
}

}  // namespace
}  // namespace pelkor
