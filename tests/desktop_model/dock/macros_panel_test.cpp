// macros_panel_test.cpp - The Macros tab's list and editor over a store and a fake session:
// add, edit, save and delete, what is stored, the preview and when Run may be pressed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop/model/dock/macros_panel.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/model/machine/macro_run.h"
#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;
using test::FakeDeviceSession;

class MacrosPanelTest : public test::WorkspaceTest {
  protected:
    // The project is opened first because MacMove works on the workspace. The panel comes after
    // the move and the runner, as it is built on both. The cast is unchecked and relies on the
    // fixture's store holding a fake session.
    MacrosPanelTest() {
        openWith({});
        move = std::make_unique<MacMove>(kv, *ws);
        runner = std::make_unique<MacroRunner>(*store);
        panel = std::make_unique<MacrosPanelModel>(*store, *move, *runner);
        session = static_cast<FakeDeviceSession*>(&store->device());
        machine(true, "Idle", 0, 0);
    }
    // Takes the objects down in reverse order, so the panel is gone before the runner and the move
    // it was built on.
    ~MacrosPanelTest() override {
        panel.reset();
        runner.reset();
        move.reset();
    }
    // The list as a fresh start reads it back from the store.
    std::vector<std::string> storedNames() {
        // A second MacMove over the same storage knows only what was written there, so a change
        // held in memory alone does not show up.
        MacMove reread(kv, *ws);
        std::vector<std::string> names;
        for (const MacMacro& m : reread.macros()) {
            names.push_back(m.name);
        }
        return names;
    }
    void addSaved(const std::string& gcode) {
        panel->add();
        panel->setGcode(gcode);
        ASSERT_TRUE(panel->save());
    }

    std::unique_ptr<MacMove> move;
    std::unique_ptr<MacroRunner> runner;
    std::unique_ptr<MacrosPanelModel> panel;
    // Points to the store's own device and is not owned here.
    FakeDeviceSession* session = nullptr;
};

TEST_F(MacrosPanelTest, ANewMacroEntersTheListOnlyOnSave) {
    panel->add();
    ASSERT_TRUE(panel->editing());
    EXPECT_EQ(panel->editing()->name, "Macro 1");
    // The id exists as soon as the macro is added, before any save.
    EXPECT_EQ(panel->editing()->id.size(), 36u);
    panel->cancel();
    EXPECT_FALSE(panel->editing());
    EXPECT_TRUE(move->macros().empty());
    EXPECT_TRUE(storedNames().empty());

    // The cancelled macro used up no number, so the first one saved is again Macro 1.
    addSaved("G0 X0");
    addSaved("M5");
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Macro 1", "Macro 2"}));
    EXPECT_FALSE(panel->editing());
}

TEST_F(MacrosPanelTest, EditingKeepsThePlaceAndDeletingStoresAtOnce) {
    addSaved("A");
    addSaved("B");
    addSaved("C");
    // Keeps the id as a copy, because the list changes below and positions shift with it.
    const std::string second = move->macros()[1].id;
    panel->edit(second);
    panel->setName("Focus");
    EXPECT_EQ(move->macros()[1].name, "Macro 2") << "the editor works on a copy";
    ASSERT_TRUE(panel->save());
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Macro 1", "Focus", "Macro 3"}));

    // Removing writes the list at once, with no save call in between.
    panel->remove(second);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Macro 1", "Macro 3"}));
    // The number counts the list, not the names.
    panel->add();
    // Two macros are left, so the new one is offered as 2 + 1 = 3, although a Macro 3 already
    // exists. Names may repeat, and macros are told apart by id.
    EXPECT_EQ(panel->editing()->name, "Macro 3");
}

TEST_F(MacrosPanelTest, ThePreviewShowsTheLinesOnOneLine) {
    // Each line break becomes a middle dot with a space on either side.
    EXPECT_EQ(macroPreview("G0 X0\nM5"), "G0 X0 \u00B7 M5");
    addSaved("G0 X0\nM5");
    EXPECT_EQ(panel->rows().front().preview, "G0 X0 \u00B7 M5");
}

TEST_F(MacrosPanelTest, RunNeedsAMachineAndNoStreamingJob) {
    // Mixed line ends, blank lines, a comment and stray spaces or tabs are put in on purpose. Only
    // G0 X0 and M5 may reach the machine, trimmed.
    addSaved("G0 X0\r\n\r\n  ;c\r\n\tM5  \n");
    EXPECT_TRUE(panel->runEnabled());
    store->setJobStreaming(true);
    EXPECT_FALSE(panel->runEnabled());
    store->setJobStreaming(false);
    machine(false, "", 0, 0);
    EXPECT_FALSE(panel->runEnabled());
    // Run is called although its button would be disabled, so the call itself must refuse. The
    // second that passes gives a delayed line time to show up.
    panel->run(move->macros().front().id);
    executor.advance(1s);
    EXPECT_TRUE(session->sentTexts.empty());

    machine(true, "Idle", 0, 0);
    panel->run(move->macros().front().id);
    executor.runReady();
    EXPECT_EQ(session->sentTexts, (std::vector<std::string>{"G0 X0"}));
    // The first line goes out at once and the next one 120 ms later. Nothing may be sent after 119
    // ms, and the last millisecond releases M5.
    executor.advance(119ms);
    EXPECT_EQ(session->sentTexts.size(), 1u);
    executor.advance(1ms);
    EXPECT_EQ(session->sentTexts, (std::vector<std::string>{"G0 X0", "M5"}));
}

}  // namespace
}  // namespace pelkor
