// root_view_model_test.cpp - The root view's content, direction, banner timing and launch
// reconnect.
#include "app/views/root_view_model.h"

#include <gtest/gtest.h>

#include "i18n/scoped_env.h"
#include "store_fixture.h"

namespace pelkor::test {
namespace {

using namespace std::chrono_literals;

// Checks what a RootViewModel shows and does for a given store state: the launch reconnect, the
// wizard, the text direction and the banner's timed end. Tests put state into the store before
// opening it, through openWith, or afterwards with edit and setFlash, and then ask the view model.
// Time moves through executor.advance, so the banner's waits are checked to the millisecond
// without sleeping. The store has to be open before the view model is built on it.
class RootViewModelTest : public StoreTest {
  protected:
    // The state is stored before the store opens, so the change counts as what an earlier run left
    // behind, not as an edit made while running.
    AppStore& openWith(const std::function<void(AppState&)>& change) {
        AppState state;
        change(state);
        storeState(state);
        return open();
    }
};

TEST_F(RootViewModelTest, LaunchReconnectFollowsTheSettingsAndTheRememberedMachines) {
    struct Case {
        const char* name;
        bool onboarded;
        bool autoReconnect;
        int boundDevices;
        const char* lastTransport;
        bool reconnects;
    };
    // One remembered machine is enough to reconnect, whatever the last link was. With none, only a
    // last link of usb or sta does so. Unfinished onboarding or the setting turned off rules it
    // out in each case.
    const Case cases[] = {
        {"fresh installation, whatever the settings", false, true, 1, "wifi", false},
        {"no machine, last link usb", true, true, 0, "usb", true},
        {"no machine, last link wifi station", true, true, 0, "sta", true},
        {"no machine, last link simulator", true, true, 0, "simulator", false},
        {"no machine, no last link", true, true, 0, "", false},
        {"one machine, last link simulator", true, true, 1, "simulator", true},
        {"one machine, no last link", true, true, 1, "", true},
        {"auto-reconnect off, one machine", true, false, 1, "usb", false},
        {"auto-reconnect off, no machine", true, false, 0, "usb", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openWith([&c](AppState& s) {
            s.onboardingDone = c.onboarded;
            s.settings.autoReconnect = c.autoReconnect;
            s.settings.lastTransport = c.lastTransport;
            for (int i = 0; i < c.boundDevices; ++i) {
                BoundDevice device;
                device.name = "V75";
                s.boundDevices.push_back(device);
            }
        });
        RootViewModel root(*store);
        root.contentAppeared();
        // A case that does not reconnect has no session at all, so a null session counts as zero
        // reconnects.
        const int reconnects = session() ? session()->reconnects : 0;
        EXPECT_EQ(reconnects, c.reconnects ? 1 : 0);
        EXPECT_EQ(session() != nullptr, c.reconnects) << "the session is made only to reconnect";
    }
}

TEST_F(RootViewModelTest, AConnectedMachineIsNotReconnectedAndEachAppearanceAsksAgain) {
    openWith([](AppState& s) {
        s.onboardingDone = true;
        s.settings.lastTransport = "usb";
    });
    RootViewModel root(*store);
    root.contentAppeared();
    root.contentAppeared();
    ASSERT_NE(session(), nullptr);
    EXPECT_EQ(session()->reconnects, 2);

    // The connection is set through the store, and the third appearance must leave the count at 2.
    store->edit([](AppState& s) { s.device.connected = true; });
    root.contentAppeared();
    EXPECT_EQ(session()->reconnects, 2);
}

TEST_F(RootViewModelTest, TheWizardShowsUntilOnboardingIsDone) {
    open();  // the first-run state
    RootViewModel root(*store);
    EXPECT_TRUE(root.showsWizard());
    int notified = 0;
    Connection c = root.changed().connect([&](StoreChange) { ++notified; });
    store->edit([](AppState& s) { s.onboardingDone = true; });
    EXPECT_FALSE(root.showsWizard());
    // One edit gives exactly one notification, so a view that redraws on each does so once.
    EXPECT_EQ(notified, 1);
}

TEST_F(RootViewModelTest, ArabicLaysOutRightToLeftAlsoThroughTheSystemLanguage) {
    ScopedEnv env;
    env.setLang("ar_EG.UTF-8");
    open();
    RootViewModel root(*store);
    struct Case {
        const char* language;
        bool rightToLeft;
    };
    // The environment stays Arabic throughout, so system and the unlisted he both come out right
    // to left, while en and fr override it.
    for (const Case& c :
         {Case{"ar", true}, Case{"en", false}, Case{"system", true},
          Case{"he", true} /* not listed: the system's Arabic */, Case{"fr", false}}) {
        SCOPED_TRACE(c.language);
        store->edit([&c](AppState& s) { s.settings.language = c.language; });
        EXPECT_EQ(root.rightToLeft(), c.rightToLeft);
    }
    // The environment changes while the store is open. Going from fr back to system must then pick
    // up German, not the Arabic found at the start.
    env.setLang("de_DE.UTF-8");
    store->edit([](AppState& s) { s.settings.language = "system"; });
    EXPECT_FALSE(root.rightToLeft());
}

TEST_F(RootViewModelTest, TheBannerClearsItself2400MillisecondsAfterItAppears) {
    open();
    RootViewModel root(*store);
    store->setFlash("Saved");
    EXPECT_EQ(root.banner(), "Saved");
    executor.advance(RootViewModel::kBannerTime - 1ms);
    EXPECT_EQ(root.banner(), "Saved");
    executor.advance(1ms);
    EXPECT_EQ(root.banner(), std::nullopt);
}

TEST_F(RootViewModelTest, ANewTextStartsTheWaitAgainAndTheFirstTimerEndsWithoutEffect) {
    open();
    RootViewModel root(*store);
    store->setFlash("First");
    executor.advance(1000ms);
    store->setFlash("Second");
    // The second text appeared at 1000 ms, so it is due at 3400. The checks fall at 2400, where
    // the first timer ends, then at 3399 and 3400.
    executor.advance(1400ms);  // the first text's 2.4 s are over
    EXPECT_EQ(root.banner(), "Second");
    executor.advance(999ms);
    EXPECT_EQ(root.banner(), "Second");
    executor.advance(1ms);
    EXPECT_EQ(root.banner(), std::nullopt);
}

TEST_F(RootViewModelTest, TheSameTextAgainKeepsTheFirstWait) {
    open();
    RootViewModel root(*store);
    store->setFlash("Saved");
    executor.advance(1000ms);
    store->setFlash("Saved");
    // 1000 and 1400 ms make 2400 since the first flash. Setting an equal text in between did not
    // restart the wait.
    executor.advance(1400ms);
    EXPECT_EQ(root.banner(), std::nullopt);
}

TEST_F(RootViewModelTest, ABannerClearedAndShownAgainWaitsAFullSpan) {
    open();
    RootViewModel root(*store);
    store->setFlash("Saved");
    executor.advance(2000ms);
    // Clearing in between is what makes the same text count as new. It is shown again at 2000 ms,
    // so it must outlive the old end at 2400, still stand at 4000 and go at 4400.
    store->setFlash(std::nullopt);
    store->setFlash("Saved");
    executor.advance(2000ms);
    EXPECT_EQ(root.banner(), "Saved");
    executor.advance(400ms);
    EXPECT_EQ(root.banner(), std::nullopt);
}

TEST_F(RootViewModelTest, AFlashSetBeforeTheViewIsTimedFromTheViewsStart) {
    open();
    store->setFlash("Loaded");
    executor.advance(5000ms);
    EXPECT_EQ(store->flash(), "Loaded") << "no root view, no banner, no timer";
    // Building the view model starts the wait for a flash that is already there; the 5000 ms
    // before it do not count.
    RootViewModel root(*store);
    executor.advance(RootViewModel::kBannerTime);
    EXPECT_EQ(store->flash(), std::nullopt);
}

TEST_F(RootViewModelTest, TheBannerTimerEndsWithTheView) {
    open();
    // The pointer allows the view model to be destroyed in mid-test while the store and the
    // executor live on.
    auto root = std::make_unique<RootViewModel>(*store);
    store->setFlash("Saved");
    root.reset();
    executor.advance(RootViewModel::kBannerTime);
    // The flash is still there after the full wait, so the pending timer ended with the view model
    // and did not act on the store later.
    EXPECT_EQ(store->flash(), "Saved");
}

}  // namespace
}  // namespace pelkor::test
