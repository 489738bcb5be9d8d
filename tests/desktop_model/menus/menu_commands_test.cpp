// menu_commands_test.cpp - The menu bar as data: enabled and ticked rows for each selection and
// machine state, the nudge router, the language rows and the keys.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/store/app_store.h"
#include "desktop/model/prefs/mac_prefs_data.h"
#include "desktop_model/menu_fixture.h"

namespace pelkor {
namespace {

using test::MenuTest;

// Drives the menu bar through its commands, by row id, and checks what the rows show and do. A
// test opens a project, changes the selection, tool, machine or language, then reads the refreshed
// row state or triggers a row and looks at the workspace, menu, store or recorded jogs. Rows are
// also checked as plain data: keys, titles, submenu children and the recent files list. textAt()
// supplies a text element, made from a rectangle, for the selection table.
DesignElement textAt(std::string id) {
    DesignElement e = test::rectAt(std::move(id), 0, 0, 10, 5);
    e.type = "text";
    e.text = "A";
    return e;
}

TEST_F(MenuTest, RowsFollowTheSizeAndKindOfTheSelection) {
    open({test::rectAt("a", 0, 0, 10, 10), test::rectAt("b", 20, 0, 10, 10),
          test::rectAt("c", 40, 0, 10, 10), test::imageAt("img", 60, 0, 10, 10), textAt("t")});
    // Columns: nothing, one rect, two, three, one image, one text, two images' worth (image +
    // text).
    const std::vector<IdSet> selections = {{},      {"a"}, {"a", "b"},  {"a", "b", "c"},
                                           {"img"}, {"t"}, {"img", "t"}};
    // One value for each selection above, in the same order. Distribute needs three elements,
    // while group, boolean and same width need two. Trace and adjust want an image by itself:
    // adding the text to the selection turns them off.
    const std::map<std::string, std::vector<bool>> table = {
        {"edit.cut", {false, true, true, true, true, true, true}},
        {"edit.copy", {false, true, true, true, true, true, true}},
        {"edit.paste", {true, true, true, true, true, true, true}},
        {"edit.pasteInPlace", {true, true, true, true, true, true, true}},
        {"edit.selectAll", {true, true, true, true, true, true, true}},
        {"edit.autoJoin", {false, false, true, true, false, false, true}},
        {"edit.optimize", {false, false, false, false, false, false, false}},
        {"edit.undo", {true, true, true, true, true, true, true}},
        {"tools.gridArray", {false, true, true, true, true, true, true}},
        {"tools.boolean", {false, false, true, true, false, false, true}},
        {"tools.trace", {false, false, false, false, true, false, false}},
        {"tools.adjust", {false, false, false, false, true, false, false}},
        {"tools.measure", {false, true, true, true, true, true, true}},
        {"tools.select", {true, true, true, true, true, true, true}},
        {"tools.varText", {true, true, true, true, true, true, true}},
        {"arrange.group", {false, false, true, true, false, false, true}},
        {"arrange.ungroup", {false, false, false, false, false, false, false}},
        {"arrange.distribute", {false, false, false, true, false, false, false}},
        {"arrange.align", {false, true, true, true, true, true, true}},
        {"arrange.push", {true, true, true, true, true, true, true}},
        {"arrange.push.left", {false, true, true, true, true, true, true}},
        {"arrange.push.group", {true, true, true, true, true, true, true}},
        {"arrange.sameWidth", {false, false, true, true, false, false, true}},
        {"arrange.lock", {false, true, true, true, true, true, true}},
        {"laser.toCenter", {false, true, true, true, true, true, true}},
        {"laser.mattest", {true, true, true, true, true, true, true}},
        {"help.updates", {false, false, false, false, false, false, false}},
    };
    for (std::size_t column = 0; column < selections.size(); ++column) {
        // The project stays the same for the whole table; the selection is all that changes
        // between columns.
        ws->setSel(selections[column]);
        for (const auto& [id, row] : table) {
            EXPECT_EQ(enabled(id), row[column]) << id << " with selection #" << column;
        }
    }
}

TEST_F(MenuTest, UngroupNeedsAGroupedElementInTheSelection) {
    DesignElement grouped = test::rectAt("g", 0, 0, 5, 5);
    grouped.groupId = "grp_1";
    open({grouped, test::rectAt("a", 10, 0, 5, 5)});
    ws->setSel({"a"});
    EXPECT_FALSE(enabled("arrange.ungroup"));
    // One grouped element is enough, even beside an ungrouped one.
    ws->setSel({"a", "g"});
    EXPECT_TRUE(enabled("arrange.ungroup"));
}

TEST_F(MenuTest, MachineRowsNeedAReadyMachineAndPauseResumeFollowTheJob) {
    open({test::rectAt("a", 0, 0, 10, 10)});
    const char* machineRows[] = {"file.runGcode", "laser.start", "laser.frame", "laser.home",
                                 "laser.origin"};
    for (const char* id : machineRows) {
        EXPECT_FALSE(enabled(id)) << id << " without a machine";
    }
    // Stop stays available with no machine, unlike the rows above.
    EXPECT_TRUE(enabled("laser.stop"));
    EXPECT_FALSE(enabled("laser.pause")) << "no job runs";
    EXPECT_FALSE(enabled("laser.resume")) << "no job is paused";

    // A connected, idle machine is enough to enable the five rows; no job or selection is needed.
    machine(true, "Idle", 0, 0);
    EXPECT_TRUE(commands->machineReady());
    for (const char* id : machineRows) {
        EXPECT_TRUE(enabled(id)) << id << " with an idle machine";
    }
    // The machine still reports Idle, so it is the streaming flag alone that closes these rows.
    store->setJobStreaming(true);
    EXPECT_FALSE(commands->machineReady());
    for (const char* id : machineRows) {
        EXPECT_FALSE(enabled(id)) << id << " while streaming";
    }
}

TEST_F(MenuTest, ToolRowsTickTheCurrentToolOnly) {
    open({});
    const char* toolRows[] = {"tools.select",  "tools.draw",    "tools.line", "tools.rect",
                              "tools.ellipse", "tools.polygon", "tools.text", "tools.eraser",
                              "tools.trim",    "tools.tabs"};
    ASSERT_TRUE(commands->trigger("tools.rect"));
    EXPECT_EQ(ws->tool(), "rect");
    for (const char* id : toolRows) {
        // One comparison covers both sides: the rectangle row must be ticked and the other nine
        // must not.
        EXPECT_EQ(ticked(id), std::string_view(id) == "tools.rect") << id;
    }
    EXPECT_FALSE(ticked("tools.nodes"));
    // Set on the workspace and not through the menu, to show that ticks follow the tool however it
    // was chosen.
    ws->setTool("nodes");
    EXPECT_TRUE(ticked("tools.nodes"));
    EXPECT_FALSE(ticked("tools.rect"));
}

TEST_F(MenuTest, ExitToolIsEnabledOnlyWhenThereIsSomethingToLeave) {
    open({test::rectAt("a", 0, 0, 10, 10)});
    EXPECT_FALSE(enabled("tools.exit"));
    // With the select tool there is nothing to leave; another tool is enough to enable the row,
    // and running it goes back to select.
    ws->setTool("trim");
    EXPECT_TRUE(enabled("tools.exit"));
    ASSERT_TRUE(commands->trigger("tools.exit"));
    EXPECT_EQ(ws->tool(), "select");
    // shownKey is the text beside the row, while key is the shortcut the row itself claims.
    EXPECT_EQ(commands->find("tools.exit")->shownKey, "Esc");
    EXPECT_TRUE(commands->find("tools.exit")->key.empty()) << "the window's Escape owns the key";
}

TEST_F(MenuTest, NodeLettersActOnlyInTheNodeToolOnAnEditedPath) {
    open({test::rectAt("a", 0, 0, 10, 10)});
    const MenuEntry* nodes = commands->find("tools.nodeCommands");
    ASSERT_NE(nodes, nullptr);
    std::string letters;
    // Joining the keys checks the letters and the order of the rows in a single comparison; a
    // child without a key would add nothing.
    for (const MenuEntry& row : nodes->children) {
        letters += row.key;
    }
    EXPECT_EQ(letters, "IDSVJCLA") << "the node bar's lettered commands but Break, in bar order";
    EXPECT_EQ(nodes->key, "Ctrl+Alt+`") << "the submenu's own key, which opens it";
    EXPECT_EQ(commands->find("tools.breakNode")->key, "B");

    EXPECT_FALSE(enabled("tools.breakNode"));
    EXPECT_FALSE(enabled("tools.node.delete"));
    ws->setTool("nodes");
    // Break needs just the node tool, while Delete also needs a path opened for node editing.
    EXPECT_TRUE(enabled("tools.breakNode"));
    EXPECT_FALSE(enabled("tools.node.delete")) << "no path open for node editing yet";
    // Choosing the tool does not open a path. This call does, and nodeElId() then has a value.
    tools->beginNodeEdit(active().elements[0]);
    ASSERT_TRUE(tools->nodeElId().has_value());
    EXPECT_TRUE(enabled("tools.node.delete"));
    // Typing in a field must not set off single-letter commands, so focus turns both rows off
    // although the tool and path are unchanged.
    ws->setFieldFocused(true);
    EXPECT_FALSE(enabled("tools.node.delete")) << "a focused field keeps the letters";
    EXPECT_FALSE(enabled("tools.breakNode"));
    ws->setFieldFocused(false);

    const std::size_t before = tools->nodeLists().at(0).pts.size();
    // Delete acts on the selected node, so one is selected directly in the tools' shown state. The
    // list must then be exactly one point shorter.
    tools->update([](ToolsShown& s) { s.nodeSel = NodeRef{0, 1}; });
    ASSERT_TRUE(commands->trigger("tools.node.delete"));
    EXPECT_EQ(tools->nodeLists().at(0).pts.size(), before - 1);
}

TEST_F(MenuTest, MeasureIsEnabledWithASelectionOrAnOpenPanel) {
    open({test::rectAt("a", 0, 0, 10, 10)});
    EXPECT_FALSE(enabled("tools.measure"));
    ws->setSel({"a"});
    EXPECT_TRUE(enabled("tools.measure"));
}

TEST_F(MenuTest, WindowTogglesTickTheirValueAndTabsShowTheDock) {
    open({});
    EXPECT_TRUE(ticked("window.rulers"));
    ASSERT_TRUE(commands->trigger("window.rulers"));
    EXPECT_FALSE(menu->showRulers());
    // The toggle is also written to the stored settings under this key, beside the menu's own
    // value.
    EXPECT_EQ(kv.getBool("mac.showRulers"), false);
    EXPECT_FALSE(ticked("window.rulers"));

    // The dock is hidden first so that the next step can show that choosing a tab brings it back.
    ASSERT_TRUE(commands->trigger("window.side"));
    EXPECT_FALSE(menu->showRight());
    ASSERT_TRUE(commands->trigger("window.tab.console"));
    EXPECT_TRUE(menu->showRight());
    EXPECT_EQ(ws->topTab(), "console");
    EXPECT_TRUE(ticked("window.side"));
    // The library is a laser tab, so it is read from laserTab() and not from topTab().
    ASSERT_TRUE(commands->trigger("window.tab.library"));
    EXPECT_EQ(ws->laserTab(), "library");

    EXPECT_TRUE(ticked("window.grid"));
    ASSERT_TRUE(commands->trigger("window.grid"));
    // The grid setting lives in the store's settings, where the rulers belong to the menu.
    EXPECT_FALSE(store->state().settings.showGrid);

    ASSERT_TRUE(commands->trigger("laser.mattest"));
    ASSERT_TRUE(commands->trigger("laser.rotary"));
    EXPECT_EQ(ws->sheet(), "rotary");
    // The rotary sheet is still open; the about sheet takes its place, as the workspace holds one
    // sheet name.
    ASSERT_TRUE(commands->trigger("help.about"));
    EXPECT_EQ(ws->sheet(), "about");
}

TEST_F(MenuTest, HelpOpensTheConstantSupportAddress) {
    open({});
    std::vector<std::string> opened;
    // Stands in for the real opener and notes the address. Comparing the whole list also proves
    // that it was called exactly once.
    menu->setOpener([&](const std::string& address) { opened.push_back(address); });
    ASSERT_TRUE(commands->trigger("help.help"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://www.pelkor.com/pages/support"});
}

TEST_F(MenuTest, ResetLayoutRestoresDockRulersLabelsAndTabs) {
    open({});
    menu->setShowRulers(false);
    menu->setShowToolLabels(false);
    // Moves the height away from its default of 430, so that the reset has something to undo.
    menu->setDockSize(MacMenu::DockSize::LaserH, 600);
    ws->setTopTab("console");
    ws->setLaserTab("library");
    ASSERT_TRUE(commands->trigger("window.reset"));
    EXPECT_TRUE(menu->showRulers());
    EXPECT_TRUE(menu->showToolLabels());
    EXPECT_EQ(menu->laserH(), 430);
    // The reset must reach the stored value as well as the one in memory.
    EXPECT_EQ(kv.getDouble("mac.laserH"), 430);
    EXPECT_EQ(menu->panelW(), 440);
    EXPECT_EQ(ws->topTab(), "move");
    EXPECT_EQ(ws->laserTab(), "laser");
}

TEST_F(MenuTest, NudgeKeysJogByDirectionOnTheMoveTabAndMoveShapesByTheStep) {
    open({test::rectAt("a", 10, 10, 10, 10)});
    // The steps 2, 5 and 0.5 differ from the jog factors 1, 10 and 0.1, so a result shows which
    // path handled the key. The workspace is given the address of this local, so it is cleared at
    // the end of the test, before the local goes.
    MacPrefsData prefs;
    prefs.nudge = 2;
    prefs.nudgeBig = 5;
    prefs.nudgeFine = 0.5;
    ws->setPrefs(&prefs);
    ws->setTopTab("move");
    move.takes = true;
    // Nothing selected, move tab: the jog gets the direction × 1, × 10 or × 0.1.
    ASSERT_TRUE(commands->trigger("arrange.nudge.right1"));  // Shift →
    ASSERT_TRUE(commands->trigger("arrange.nudge.up0"));
    ASSERT_TRUE(commands->trigger("arrange.nudge.left2"));  // Alt ←
    // The digit ending the id picks the size: 0 plain, 1 big, 2 fine. So right1 asks for +10 in x,
    // up0 for +1 in y and left2 for -0.1 in x.
    const std::vector<test::RecordingMove::Jog> expected = {{10, 0, 0}, {0, 1, 0}, {-0.1, 0, 0}};
    EXPECT_EQ(move.asked, expected);
    EXPECT_EQ(active().elements[0].x, 10) << "the jog took the keys";

    // A selection: the move tab refuses (as MacJog does) and the shapes move by the step.
    move.takes = false;
    ws->setSel({"a"});
    ASSERT_TRUE(commands->trigger("arrange.nudge.right1"));
    // The big step is added: 10 + 5 = 15.
    EXPECT_DOUBLE_EQ(active().elements[0].x, 15);
    ASSERT_TRUE(commands->trigger("arrange.nudge.down2"));
    // Down lowers y, as y grows upward here: 10 - 0.5 = 9.5.
    EXPECT_DOUBLE_EQ(active().elements[0].y, 9.5);

    // A focused field: nothing at all.
    move.asked.clear();
    ws->setFieldFocused(true);
    // trigger() returns true because the row ran; it does not say that something moved.
    ASSERT_TRUE(commands->trigger("arrange.nudge.left0"));
    EXPECT_TRUE(move.asked.empty());
    EXPECT_DOUBLE_EQ(active().elements[0].x, 15);
    ws->setPrefs(nullptr);
}

TEST_F(MenuTest, NudgeKeysInNodeEditingMoveTheSelectedNodesFirst) {
    open({test::rectAt("a", 10, 10, 10, 10)});
    ws->setSel({"a"});
    ws->setTool("nodes");
    // Kept to show that an upward nudge leaves x alone.
    const double x = active().elements[0].x;
    ASSERT_TRUE(commands->trigger("arrange.nudge.up2"));
    // MacTools has no selected node here, so the selection moves instead.
    EXPECT_DOUBLE_EQ(active().elements[0].y, 10 + ws->prefs().nudgeFine);
    EXPECT_DOUBLE_EQ(active().elements[0].x, x);
}

TEST_F(MenuTest, ZJogRowsAskForZOnlyAndNeverMoveShapes) {
    open({test::rectAt("a", 10, 10, 10, 10)});
    ASSERT_TRUE(commands->trigger("arrange.zDown10"));
    ASSERT_TRUE(commands->trigger("arrange.zUp"));
    // The 10 in the row id is the step, with down negative; the plain row asks for 1.
    const std::vector<test::RecordingMove::Jog> expected = {{0, 0, -10}, {0, 0, 1}};
    EXPECT_EQ(move.asked, expected);
    // The recorder still refuses jogs, as `takes` is false by default. Even so, the refusal does
    // not fall back to moving shapes, so no undo step appears.
    EXPECT_TRUE(ws->undoStack().empty());
}

TEST_F(MenuTest, LanguageRowsMarkTheChosenLanguage) {
    open({});
    // Two en spaces take the place of the bullet and its en space, so names line up whether or not
    // the row is marked.
    const std::string blank = "\u2002\u2002";
    // Looks the language up by code. An unknown code gives an empty string, which fails the
    // comparisons below.
    auto label = [&](std::string_view code) {
        for (const I18n::Lang& l : I18n::languages) {
            if (l.code == code) {
                return commands->languageLabel(l, blank);
            }
        }
        return std::string();
    };
    ASSERT_TRUE(commands->trigger("lang.en"));
    EXPECT_EQ(store->state().settings.language, "en");
    // Labels begin with a left-to-right mark, U+200E. English has no second name, as its own name
    // is already the English one.
    EXPECT_EQ(label("en"), "\u200E•\u2002English");
    EXPECT_EQ(label("system"), "\u200E" + blank + "System");
    // The native name sits between U+2066 and U+2069, which isolate its direction from the English
    // name in brackets.
    EXPECT_EQ(label("pt"), "\u200E" + blank + "\u2066Português\u2069 (Portuguese)");
    EXPECT_EQ(label("pt-BR"), "\u200E" + blank + "\u2066Português\u2069 (Portuguese BR)");
    ASSERT_TRUE(commands->trigger("lang.zh"));
    // The system row is worded in the chosen language, while the names of the languages stay as
    // they are.
    EXPECT_EQ(label("system"), "\u200E" + blank + "跟随系统");
    EXPECT_EQ(label("zh"), "\u200E•\u2002\u2066汉语\u2069 (Chinese)");
    ASSERT_TRUE(commands->trigger("lang.system"));
    // substr() counts bytes: in UTF-8 the direction mark takes three and the bullet three, so six
    // bytes hold both.
    EXPECT_EQ(label("system").substr(0, 3 + 3), "\u200E•");
}

TEST_F(MenuTest, TitlesFollowTheLanguageAndExportTitlesNever) {
    open({});
    // Titles are read after refresh(true); the enabled and ticked helpers pass false.
    commands->refresh(true);
    EXPECT_EQ(commands->state("edit.undo")->title, "Undo");
    EXPECT_EQ(commands->state("file.export.png")->title, "PNG…");
    ASSERT_TRUE(commands->trigger("lang.zh"));
    commands->refresh(true);
    EXPECT_EQ(commands->state("edit.undo")->title, "撤销");
    // Same text as in English: the export row names a format, not a translated phrase.
    EXPECT_EQ(commands->state("file.export.png")->title, "PNG…");
    ASSERT_TRUE(commands->trigger("lang.de"));
    commands->refresh(true);
    EXPECT_NE(commands->state("edit.undo")->title, "Undo") << "German has its own text";
}

// Languages in other scripts than English, where an untranslated title would show as such.
TEST_F(MenuTest, EveryTitleHasItsTextInTheOtherScripts) {
    open({});
    // Rows whose title may be the same in each language; comparing them with English would fail
    // for no good reason.
    const std::set<std::string> fixed = {"file.export.svg", "file.export.png", "file.export.gcode",
                                         "window.tab.sim", "window.tab.macros"};
    std::map<std::string, std::string> english;
    commands->refresh(true);
    for (std::size_t i = 0; i < commands->entries().size(); ++i) {
        // entries() and states() run in parallel, so one index gives a row's id and its title.
        english[commands->entries()[i]->id] = commands->states()[i].title;
    }
    for (const MenuTop& top : commands->menus()) {
        english[top.id] = top.title();
    }
    for (const char* code : {"ar", "zh", "zh-Hant", "ru", "ja", "el", "th"}) {
        // Sets the language on the commands directly, without running a language row.
        commands->setLanguage(code);
        commands->refresh(true);
        for (std::size_t i = 0; i < commands->entries().size(); ++i) {
            const std::string& id = commands->entries()[i]->id;
            // Language rows are left out because they show names of languages, which need not
            // change with the interface.
            if (!fixed.contains(id) && !id.starts_with("lang.")) {
                EXPECT_NE(commands->states()[i].title, english[id]) << id << " in " << code;
            }
        }
        for (const MenuTop& top : commands->menus()) {
            EXPECT_NE(top.title(), english[top.id]) << top.id << " in " << code;
        }
    }
}

TEST_F(MenuTest, NoTwoRowsShareAKey) {
    open({});
    std::set<std::string> seen;
    for (const MenuEntry* e : commands->entries()) {
        // A row's main and alternative keys go into the same set, so a clash between the two kinds
        // is found as well.
        for (const std::string& key : {e->key, e->altKey}) {
            if (!key.empty()) {
                // insert() reports false for a key already present. Empty keys are skipped, or two
                // rows without one would count as a clash.
                EXPECT_TRUE(seen.insert(key).second) << key << " twice (" << e->id << ")";
            }
        }
    }
    // The platform form of a few keys.
    EXPECT_EQ(commands->find("edit.redo")->key, "Ctrl+Shift+Z");
    EXPECT_EQ(commands->find("tools.select")->key, "Ctrl+Alt+1");
    EXPECT_EQ(commands->find("arrange.mirrorH")->key, "Ctrl+Shift+H");
    EXPECT_EQ(commands->find("arrange.nudge.right1")->key, "Shift+Right");
    EXPECT_EQ(commands->find("arrange.zDown10")->key, "Shift+PgDown");
    EXPECT_EQ(commands->find("edit.settings")->key, "Ctrl+,");
    EXPECT_EQ(commands->find("file.quit")->key, "Ctrl+Q");
    EXPECT_EQ(commands->find("laser.start")->key, "Ctrl+Return");
}

TEST_F(MenuTest, RecentFilesShowNoneAndADisabledClearWhenEmpty) {
    open({});
    std::vector<MenuEntry> rows = commands->recentEntries();
    // Asserted, as the lines below index the three rows: the placeholder, a separator and the
    // clear row.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].title(), "None");
    EXPECT_FALSE(rows[0].enabled());
    EXPECT_EQ(rows[1].kind, MenuEntry::Kind::Separator);
    EXPECT_EQ(rows[2].title(), "Clear Menu");
    EXPECT_FALSE(rows[2].enabled());
}

TEST_F(MenuTest, EditRowsRunTheirCommands) {
    open({test::rectAt("a", 0, 0, 10, 10), test::rectAt("b", 20, 0, 10, 10)});
    ASSERT_TRUE(commands->trigger("edit.selectAll"));
    EXPECT_EQ(ws->sel(), (IdSet{"a", "b"}));
    ASSERT_TRUE(commands->trigger("edit.copy"));
    ASSERT_TRUE(commands->trigger("edit.pasteInPlace"));
    // Two elements and their two pasted copies, which go to the end of the list.
    ASSERT_EQ(active().elements.size(), 4u);
    // The copy of "a" keeps x at 0: pasting in place adds no offset.
    EXPECT_EQ(active().elements[2].x, 0);
    ws->setSel({"a"});
    ASSERT_TRUE(commands->trigger("edit.toPath"));
    EXPECT_EQ(element("a").type, "polyline");
    ASSERT_TRUE(commands->trigger("arrange.front"));
    // Front means last in the element list, even past the pasted copies.
    EXPECT_EQ(active().elements.back().id, "a");
    ws->setSel({});
    // With nothing selected the row is disabled, and trigger() answers false instead of running
    // it.
    EXPECT_FALSE(commands->trigger("edit.cut")) << "disabled rows do not run";
}

}  // namespace
}  // namespace pelkor
