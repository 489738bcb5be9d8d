// theme_switch_test.cpp - Theme requests collapse into one deferred pass with the latest theme.
#include "i18n/theme_switch.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/virtual_executor.h"

namespace pelkor {
namespace {

// Drives a ThemeSwitch with a virtual executor, so a test decides when deferred work runs. A
// request only queues a pass; runReady runs it, and the callback records the applied style in a
// list. The tests compare that list to see how many passes took effect and with which style.
class ThemeSwitchTest : public ::testing::Test {
  protected:
    VirtualExecutor executor;
    std::vector<InterfaceStyle> applied;
    // Declared last, so it is built after the executor and list it uses and destroyed before them.
    ThemeSwitch themes{executor, [this](InterfaceStyle s) { applied.push_back(s); }};
};

TEST_F(ThemeSwitchTest, ARequestIsAppliedAfterTheCurrentWorkNotInline) {
    themes.request("dark");
    EXPECT_TRUE(applied.empty());
    executor.runReady();
    EXPECT_EQ(applied, std::vector<InterfaceStyle>{InterfaceStyle::Dark});
    EXPECT_EQ(themes.applied(), InterfaceStyle::Dark);
}

TEST_F(ThemeSwitchTest, RequestsInOnePassCollapseIntoOneApplicationOfTheLast) {
    themes.request("dark");
    themes.request("light");
    themes.request("dark");
    executor.runReady();
    EXPECT_EQ(applied, std::vector<InterfaceStyle>{InterfaceStyle::Dark});
}

TEST_F(ThemeSwitchTest, AStyleAlreadyInForceIsNotAppliedAgain) {
    themes.request("system");
    executor.runReady();
    EXPECT_TRUE(applied.empty()) << "the system style is in force from the start";

    themes.request("light");
    executor.runReady();
    themes.request("light");
    // Theme names are case-sensitive, and the next request replaces this one before the pass runs.
    themes.request("Dark");  // not a theme: follows the system
    themes.request("light");
    executor.runReady();
    // The second pass ends on the style already in force, so four requests for two passes leave
    // one entry.
    EXPECT_EQ(applied, std::vector<InterfaceStyle>{InterfaceStyle::Light});

    themes.request("");
    executor.runReady();
    EXPECT_EQ(applied,
              (std::vector<InterfaceStyle>{InterfaceStyle::Light, InterfaceStyle::Unspecified}));
}

TEST_F(ThemeSwitchTest, ARequestQueuedBeforeTheSwitchGoesDoesNothing) {
    auto owned =
        std::make_unique<ThemeSwitch>(executor, [this](InterfaceStyle s) { applied.push_back(s); });
    owned->request("dark");
    // The pass is still queued in the executor when its switch is destroyed, so running it must
    // not touch the switch.
    owned.reset();
    executor.runReady();
    EXPECT_TRUE(applied.empty());
}

}  // namespace
}  // namespace pelkor
