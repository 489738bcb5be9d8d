// main_tab_model_test.cpp - The phone-style shell's tabs, open presentations and action routing.
#include "app/views/main_tab_model.h"

#include <gtest/gtest.h>

#include <map>

#include "store_fixture.h"

namespace pelkor::test {
namespace {

using P = MainTabPresentation;

// Checks the state behind the tab shell: one selected tab and a separate open flag for each
// presentation. The tests call an action on a model built over the fixture's store, then compare
// the tab and the whole map of flags, so a presentation opened by mistake shows as well. Where
// notifications matter, a counter is connected to changed() before the action.
class MainTabModelTest : public StoreTest {
  protected:
    MainTabModelTest() { tabs = std::make_unique<MainTabModel>(open()); }

    std::map<P, bool> openFlags() const {
        std::map<P, bool> flags;
        for (P p : kMainTabPresentations) {
            flags[p] = tabs->isOpen(p);
        }
        return flags;
    }
    // Sets each presentation to false before marking the listed ones, so the map has the same keys
    // as openFlags() and the two can be compared directly. onlyOpen({}) is therefore a map of
    // false flags, not an empty map.
    static std::map<P, bool> onlyOpen(std::initializer_list<P> open) {
        std::map<P, bool> flags;
        for (P p : kMainTabPresentations) {
            flags[p] = false;
        }
        for (P p : open) {
            flags[p] = true;
        }
        return flags;
    }

    std::unique_ptr<MainTabModel> tabs;
};

TEST_F(MainTabModelTest, StartsOnHomeWithNothingOpen) {
    EXPECT_EQ(tabs->tab(), MainTab::Home);
    EXPECT_EQ(openFlags(), onlyOpen({}));
}

TEST_F(MainTabModelTest, EachActionSelectsItsTabOrOpensOnlyItsOwnPresentation) {
    struct Case {
        const char* name;
        void (MainTabModel::*action)();
        MainTab tab;
        std::map<P, bool> open;
    };
    const Case cases[] = {
        {"open editor", &MainTabModel::openEditor, MainTab::Home, onlyOpen({P::Editor})},
        {"create tab", &MainTabModel::goToCreateTab, MainTab::Create, onlyOpen({})},
        {"device tab", &MainTabModel::goToDeviceTab, MainTab::Device, onlyOpen({})},
        {"connect", &MainTabModel::openConnect, MainTab::Home, onlyOpen({P::Connect})},
        {"monitor", &MainTabModel::openMonitor, MainTab::Home, onlyOpen({P::Monitor})},
        {"console", &MainTabModel::openConsole, MainTab::Home, onlyOpen({P::Console})},
        {"settings", &MainTabModel::openSettings, MainTab::Home, onlyOpen({P::Settings})},
        {"history", &MainTabModel::openHistory, MainTab::Home, onlyOpen({P::History})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Flags and the tab stay set until something changes them, so each case needs a new model;
        // otherwise the editor opened by the first case would still be open in the second.
        tabs = std::make_unique<MainTabModel>(*store);
        int notified = 0;
        Connection connection = tabs->changed().connect([&] { ++notified; });
        ((*tabs).*c.action)();
        EXPECT_EQ(tabs->tab(), c.tab);
        EXPECT_EQ(openFlags(), c.open);
        EXPECT_EQ(notified, 1);
    }
    // Checked after the loop, so it covers the actions of the whole table.
    EXPECT_EQ(sessionsMade, 0) << "no action but the simulator reaches the device session";
}

TEST_F(MainTabModelTest, ActionsOnlySetTheirOwnFlagAndLeaveOthersOpen) {
    tabs->openConnect();
    tabs->openConsole();
    tabs->goToDeviceTab();
    EXPECT_EQ(openFlags(), onlyOpen({P::Connect, P::Console}));
    EXPECT_EQ(tabs->tab(), MainTab::Device);
}

TEST_F(MainTabModelTest, TheSimulatorShowsTheDeviceTabAtOnceWhileItConnects) {
    tabs->useSimulator();
    // Stops the test here when no session was made, before the next line dereferences it.
    ASSERT_NE(session(), nullptr);
    EXPECT_EQ(session()->simulatorConnects, 1);
    EXPECT_EQ(tabs->tab(), MainTab::Device);
    EXPECT_EQ(openFlags(), onlyOpen({}));
}

TEST_F(MainTabModelTest, TheEditorHandsOverToTheMonitorAndClosingItReturnsToTheTab) {
    // Create is chosen because a new model starts on Home: ending on Create shows that the tab was
    // kept and not reset.
    tabs->selectTab(MainTab::Create);
    tabs->openEditor();
    tabs->editorOpensMonitor();
    // The hand-over is one call that both closes the editor and opens the monitor; comparing the
    // whole map proves both halves.
    EXPECT_EQ(openFlags(), onlyOpen({P::Monitor}));
    tabs->setOpen(P::Monitor, false);
    EXPECT_EQ(openFlags(), onlyOpen({}));
    EXPECT_EQ(tabs->tab(), MainTab::Create);
}

TEST_F(MainTabModelTest, RepeatingAStateSendsNothing) {
    int notified = 0;
    Connection connection = tabs->changed().connect([&] { ++notified; });
    // Home is the starting tab and Presets starts closed, so these two calls repeat the present
    // state. Of the two openings below only the first is a change, which leaves the count at 1.
    tabs->selectTab(MainTab::Home);
    tabs->setOpen(P::Presets, false);
    EXPECT_EQ(notified, 0);
    tabs->setOpen(P::Presets, true);
    tabs->setOpen(P::Presets, true);
    EXPECT_EQ(notified, 1);
}

TEST_F(MainTabModelTest, LabelsFollowTheSettingsLanguage) {
    // Asks the model for its labels at each call, so the second comparison shows that the same
    // model follows a language edit without being rebuilt.
    const auto labels = [this] {
        std::vector<std::string> all;
        for (MainTab tab : kMainTabs) {
            all.push_back(tabs->tabLabel(tab));
        }
        return all;
    };
    store->edit([](AppState& s) { s.settings.language = "en"; });
    EXPECT_EQ(labels(), (std::vector<std::string>{"Home", "Create", "Device", "Me"}));
    store->edit([](AppState& s) { s.settings.language = "zh"; });
    EXPECT_EQ(labels(), (std::vector<std::string>{"首页", "创建", "设备", "我的"}));
}

}  // namespace
}  // namespace pelkor::test
