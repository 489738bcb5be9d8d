// workspace_state_test.cpp - Workspace defaults, stored text settings, launch arguments, store
// link.
#include <gtest/gtest.h>

#include "desktop_model/workspace_fixture.h"
#include "i18n/mac_i18n.h"

namespace pelkor {
namespace {

using test::rectAt;
using test::WorkspaceTest;

using WorkspaceState = WorkspaceTest;

// Nothing is stored in kv here, so the settings read from it show their fallbacks. A change to a
// default in the workspace has to be made here too.
TEST_F(WorkspaceState, StartsWithTheDefaults) {
    MacWS& w = makeWorkspace();
    EXPECT_EQ(w.tool(), "select");
    EXPECT_TRUE(w.sel().empty());
    EXPECT_EQ(w.scale(), 2.0);
    EXPECT_EQ(w.offset(), (Point{60, 40}));
    EXPECT_EQ(w.viewSize(), ViewSize{});
    EXPECT_FALSE(w.fitted());
    EXPECT_EQ(w.textFamily(), "sans");
    EXPECT_EQ(w.textFace(), std::nullopt);
    EXPECT_EQ(w.textSize(), 16);
    EXPECT_FALSE(w.textBold());
    EXPECT_FALSE(w.textItalic());
    EXPECT_TRUE(w.allowMove());
    EXPECT_TRUE(w.allowSize());
    EXPECT_TRUE(w.allowRotate());
    EXPECT_TRUE(w.allowShear());
    EXPECT_TRUE(w.lockAspect());
    EXPECT_EQ(w.topTab(), "move");
    EXPECT_EQ(w.laserTab(), "laser");
    EXPECT_EQ(w.startFrom(), "absolute");
    EXPECT_EQ(w.anchor(), 4);
    EXPECT_EQ(w.jobOrigin(), 6);
    EXPECT_EQ(w.clickTolerance(), 3);
    // The clock has not moved since the workspace was built, so a hover time taken at construction
    // equals the present reading.
    EXPECT_EQ(w.hoverSince(), clock.nowMs());
}

TEST_F(WorkspaceState, TextSettingsAndShearSurviveARestart) {
    MacWS& w = makeWorkspace();
    w.setTextFamily("serif");
    w.setTextFace("Bold Italic");
    w.setTextSize(22.5);
    w.setTextBold(true);
    w.setTextItalic(true);
    w.setAllowShear(false);

    // makeWorkspace() replaces the fixture's workspace, which destroys the first one: `w` must not
    // be used from here on. Only kv links the two, so what `again` reports must have been written
    // by the setters and read back at construction.
    MacWS& again = makeWorkspace();
    EXPECT_EQ(again.textFamily(), "serif");
    EXPECT_EQ(again.textFace(), "Bold Italic");
    EXPECT_EQ(again.textSize(), 22.5);
    EXPECT_TRUE(again.textBold());
    EXPECT_TRUE(again.textItalic());
    EXPECT_FALSE(again.allowShear());

    // Setting no face removes the key instead of storing an empty text, so the next workspace
    // again reads "no face" and not a face with an empty name.
    again.setTextFace(std::nullopt);
    EXPECT_FALSE(kv.has("macText.face"));
    EXPECT_EQ(makeWorkspace().textFace(), std::nullopt);
}

// 16 is also the default, so reading it through the workspace would prove nothing. The check asks
// kv itself, where the key exists only if the setter wrote it without first comparing old and new.
TEST_F(WorkspaceState, AnEqualAssignmentStillWritesTheKey) {
    MacWS& w = makeWorkspace();
    w.setTextSize(16);  // the value it already has
    EXPECT_EQ(kv.getDouble("macText.size"), 16);
}

// A stored value counts only if its type and range fit; otherwise the setting falls back as if the
// key were absent. Each row stores one key, and the other setting must keep its default.
TEST_F(WorkspaceState, OddStoredValuesGiveTheDefaults) {
    struct Case {
        const char* name;
        const char* key;
        KvValue stored;
        double size;
        bool shear;
    };
    // A size may be a double or a whole number above zero, so the integer 12 gives 12 while the
    // text "20" is not parsed and gives 16. Shear takes a real bool only: the number 0 and the
    // text "false" both leave it on.
    const Case cases[] = {
        {"size 0", "macText.size", 0.0, 16, true},
        {"negative size", "macText.size", -4.0, 16, true},
        {"size as a text", "macText.size", std::string("20"), 16, true},
        {"whole-number size", "macText.size", std::int64_t{12}, 12, true},
        {"shear as a text", "mac.allowShear", std::string("false"), 16, true},
        {"shear as a number", "mac.allowShear", std::int64_t{0}, 16, true},
        {"shear off", "mac.allowShear", false, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a row would inherit the keys of the rows before it: the 12 stored by
        // "whole-number size" would still be there when "shear as a text" expects 16.
        kv.clearAll();
        kv.set(c.key, c.stored);
        MacWS& w = makeWorkspace();
        EXPECT_EQ(w.textSize(), c.size);
        EXPECT_EQ(w.allowShear(), c.shear);
    }
}

// A tab left in kv is not merely passed over: building the workspace also removes the key, which
// is why has() is false right after the first check.
TEST_F(WorkspaceState, TheTopTabComesFromTheLaunchArgumentsOnly) {
    kv.setString("macTopTab", "sim");
    EXPECT_EQ(makeWorkspace().topTab(), "move");
    EXPECT_FALSE(kv.has("macTopTab"));

    // The first switch is followed by another word with a dash, so it takes no value, and "sim"
    // pairs with -macTopTab.
    const std::vector<std::string> args = {"-PELKORSettingsTest", "-macTopTab", "sim"};
    EXPECT_EQ(makeWorkspace(LaunchArguments(args)).topTab(), "sim");
    EXPECT_FALSE(kv.has("macTopTab"));  // never stored

    // A list in parentheses is not taken as a tab name, even though both its entries are tab
    // names, so the default stays.
    const std::vector<std::string> array = {"-macTopTab", "(sim,move)"};
    EXPECT_EQ(makeWorkspace(LaunchArguments(array)).topTab(), "move");
}

// A word with a leading dash is a key, and the next word is its value unless that has a dash too.
// So exitAfterTest, followed by "-a", is present without a value, as is "-c" at the end. The
// quotes around "x y" are stripped, the first of two "-b" values wins, and a word that is neither
// key nor value, like the file name, is not a key.
TEST(LaunchArgumentsTest, PairsSwitchesAndQuotes) {
    const std::vector<std::string> args = {
        "file.pelkor", "-exitAfterTest", "-a", "\"x y\"", "-b", "one", "-b", "two", "-c"};
    LaunchArguments a(args);
    EXPECT_TRUE(a.has("exitAfterTest"));
    EXPECT_EQ(a.string("exitAfterTest"), std::nullopt);
    EXPECT_EQ(a.string("a"), "x y");
    EXPECT_EQ(a.string("b"), "one");
    EXPECT_TRUE(a.has("c"));
    EXPECT_FALSE(a.has("file.pelkor"));
    EXPECT_FALSE(a.has("d"));
}

// The signal carries the tool being left, not the new one. Choosing "select" while it is current
// sends nothing; going to "nodes" then sends "select", and going back sends "nodes".
TEST_F(WorkspaceState, ChangingTheToolLetsTheEditingToolsLeaveTheOldOne) {
    MacWS& w = makeWorkspace();
    std::vector<std::string> left;
    Connection c = w.toolLeft().connect([&](const std::string& tool) { left.push_back(tool); });
    w.setTool("select");
    EXPECT_TRUE(left.empty());
    w.setTool("nodes");
    w.setTool("select");
    EXPECT_EQ(left, (std::vector<std::string>{"select", "nodes"}));
    EXPECT_EQ(w.tool(), "select");
}

TEST_F(WorkspaceState, AnEqualHoverHandleIsIgnored) {
    MacWS& w = makeWorkspace();
    int notices = 0;
    Connection c = w.changed().connect([&](WsChange) { ++notices; });
    clock.advance(500);
    w.setHoverHandle(3);
    const double since = w.hoverSince();
    EXPECT_EQ(since, clock.nowMs());
    // The clock has to move before the equal assignment. Otherwise a restarted hover time would
    // have the same value as the kept one and the next check could not tell them apart.
    clock.advance(500);
    w.setHoverHandle(3);
    EXPECT_EQ(w.hoverSince(), since);
    EXPECT_EQ(notices, 1);
    // Going from a handle to none is a real change: it restarts the hover time and sends the
    // second notice.
    w.setHoverHandle(std::nullopt);
    EXPECT_EQ(w.hoverSince(), clock.nowMs());
    EXPECT_EQ(notices, 2);
}

TEST_F(WorkspaceState, AnySheetButConnectClearsTheConnectionSheetSize) {
    MacWS& w = makeWorkspace();
    w.setSheet("connect");
    w.setConnectMin(true);
    w.setConnectMax(true);
    // Setting the sheet that is already open must keep its size flags; only a different sheet
    // clears them, and it clears both.
    w.setSheet("connect");
    EXPECT_TRUE(w.connectMin());
    w.setSheet("monitor");
    EXPECT_FALSE(w.connectMin());
    EXPECT_FALSE(w.connectMax());
}

TEST_F(WorkspaceState, WithoutAStoreTheViewsGiveTheirFallbacks) {
    MacWS& w = makeWorkspace();
    // The selection is filled on purpose, so the empty list and missing bounds below come from the
    // missing project and not from an empty selection.
    w.setSel({"el_a"});
    EXPECT_EQ(w.project(), nullptr);
    EXPECT_EQ(w.bedW(), 300);
    EXPECT_EQ(w.bedH(), 200);
    EXPECT_FALSE(w.useInch());
    EXPECT_TRUE(w.selectedElements().empty());
    EXPECT_EQ(w.selectionBounds(), std::nullopt);
    // With no store to hold a project, both calls must return without effect and without failing.
    w.ensureProject();
    w.newProject();
    EXPECT_EQ(w.project(), nullptr);
}

TEST_F(WorkspaceState, AnUnknownActiveIdFallsBackToTheFirstProject) {
    Project a = test::projectNamed("a");
    // The bed differs from the 300 × 200 fallback, so the sizes checked below can only come from
    // this project.
    a.bedW = 400;
    a.bedH = 410;
    Project b = test::projectNamed("b");
    MacWS& w = openWith({a, b});
    // openWith() makes the first project active, so the id is broken afterwards. ensureProject()
    // must then accept the fallback project and add no third one.
    store->edit([](AppState& s) { s.activeProjectId = "proj_gone"; });
    ASSERT_NE(w.project(), nullptr);
    EXPECT_EQ(w.project()->id, a.id);
    EXPECT_EQ(w.bedW(), 400);
    EXPECT_EQ(w.bedH(), 410);
    w.ensureProject();
    EXPECT_EQ(store->projects().size(), 2u);
}

// The new project becomes the active one and is due to be saved. A second call finds it and adds
// nothing, so callers may repeat the call freely.
TEST_F(WorkspaceState, EnsureProjectMakesOneWhenTheStoreHasNone) {
    MacWS& w = openWith({});
    w.ensureProject();
    ASSERT_EQ(store->projects().size(), 1u);
    EXPECT_EQ(store->state().activeProjectId, store->projects()[0]->id);
    EXPECT_TRUE(store->savePending());
    w.ensureProject();
    EXPECT_EQ(store->projects().size(), 1u);
}

TEST_F(WorkspaceState, SelectedElementsFollowTheProjectOrder) {
    MacWS& w = openWithElements(
        {rectAt("el_a", 0, 0, 5, 5), rectAt("el_b", 10, 0, 5, 5), rectAt("el_c", 20, 0, 5, 5)});
    // The ids are given out of order and one has no element. The result follows the project's list
    // and drops the unknown id. The box runs from el_a's left edge at 0 to el_c's right edge at 20
    // + 5 = 25, covering el_b without selecting it.
    w.setSel({"el_c", "el_a", "el_gone"});
    std::vector<std::string> ids;
    for (const DesignElement& e : w.selectedElements()) {
        ids.push_back(e.id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"el_a", "el_c"}));
    EXPECT_EQ(w.selectionBounds(), (Rect{0, 0, 25, 5}));
}

// The bars ask for the selection's box and its one element many times a step: what they get
// follows every edit, undo, change from elsewhere and new selection.
TEST_F(WorkspaceState, TheSelectionsBoxAndSoleElementFollowEveryChange) {
    MacWS& w = openWithElements({rectAt("el_a", 0, 0, 5, 5), rectAt("el_b", 10, 0, 5, 5)});
    w.setSel({"el_a"});
    EXPECT_EQ(w.selectionBounds(), (Rect{0, 0, 5, 5}));
    ASSERT_TRUE(w.soleSelected());
    EXPECT_EQ(w.soleSelected()->id, "el_a");

    // This edit goes through the workspace, so undo() can take it back. The box must follow both
    // steps, though the selected ids stay the same.
    w.edit(true, [](Project& p) { p.elements[0].x = 50; });
    EXPECT_EQ(w.selectionBounds(), (Rect{50, 0, 5, 5}));
    EXPECT_EQ(w.soleSelected()->x, 50);
    w.undo();
    EXPECT_EQ(w.selectionBounds(), (Rect{0, 0, 5, 5}));

    // This change goes straight to the store, past the workspace's own edit(). A box remembered
    // until the next workspace edit would still be 5 wide here instead of 8.
    Project elsewhere = *store->activeProject();
    elsewhere.elements[0].w = 8;
    ASSERT_TRUE(store->updateProject(elsewhere));
    EXPECT_EQ(w.selectionBounds(), (Rect{0, 0, 8, 5}));

    w.setSel({"el_b", "el_gone"});
    EXPECT_EQ(w.selectionBounds(), (Rect{10, 0, 5, 5}));
    ASSERT_TRUE(w.soleSelected()) << "an id without an element is passed over";
    EXPECT_EQ(w.soleSelected()->id, "el_b");
    // Two elements give a joint box from 0 to 10 + 5 = 15 but no sole element; an empty selection
    // gives neither.
    w.setSel({"el_a", "el_b"});
    EXPECT_EQ(w.selectionBounds(), (Rect{0, 0, 15, 5}));
    EXPECT_FALSE(w.soleSelected());
    w.setSel({});
    EXPECT_EQ(w.selectionBounds(), std::nullopt);
}

// The unit is read from the store at each call, so an edit shows at once. The match is exact:
// "Inch" with a capital does not count as inches.
TEST_F(WorkspaceState, InchUnitsComeFromTheStoreSettings) {
    MacWS& w = openWith({});
    EXPECT_FALSE(w.useInch());
    store->edit([](AppState& s) { s.settings.unit = "inch"; });
    EXPECT_TRUE(w.useInch());
    store->edit([](AppState& s) { s.settings.unit = "Inch"; });
    EXPECT_FALSE(w.useInch());
}

// macText() and macLanguageSetting() take no workspace, so they depend on what setStore() has
// connected. Detaching the store puts the setting back to "system", which keeps one test's
// language from reaching the next.
TEST_F(WorkspaceState, DesktopTextsFollowTheStoreLanguage) {
    MacWS& w = openWith({});
    EXPECT_EQ(macText("取消", "Cancel"), "Cancel");
    store->edit([](AppState& s) { s.settings.language = "zh"; });
    EXPECT_EQ(macText("取消", "Cancel"), "取消");
    EXPECT_EQ(macLanguageSetting(), "zh");
    w.setStore(nullptr);
    EXPECT_EQ(macLanguageSetting(), "system");
}

TEST_F(WorkspaceState, ABatchSendsOneNotice) {
    MacWS& w = makeWorkspace();
    std::vector<WsChange> notices;
    Connection c = w.changed().connect([&](WsChange change) { notices.push_back(change); });
    {
        // The batch needs a name: it holds the notices back for as long as the object lives, and
        // the end of the block sends the single one. Its value joins the flags of the three
        // changes.
        auto batch = w.batch();
        w.setTool("pan");
        w.setSel({"el_a"});
        w.setScale(3);
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], WsChange::Tool | WsChange::Selection | WsChange::View);
    w.setScale(3);  // unchanged
    EXPECT_EQ(notices.size(), 1u);
}

}  // namespace
}  // namespace pelkor
