// root_view_test.cpp - The root view's content, direction, banner and launch reconnect as widgets.
#include "desktop/shell/root_view.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include "desktop/shell/flash_banner_view.h"
#include "desktop/ui_fixture.h"
#include "onboarding/first_connect_view.h"

namespace pelkor::test {
namespace {

using namespace std::chrono_literals;

// Drives a real root view over the fixture's store and checks what it shows, which way it reads,
// how its banner behaves and when it reconnects. A test first opens the store, since makeView()
// dereferences it, then builds the view and steers it by editing the store or clicking its
// widgets. settle() lets pending work finish before results are read, and the fixture's session
// counts its reconnects and cancels. The banner test moves the executor's clock instead of
// waiting.
class RootViewTest : public UiTest {
  protected:
    // The change runs after the defaults, so it can override them, as "ar" replaces "en" in the
    // first test.
    void openOnboarded(const std::function<void(AppState&)>& change = {}) {
        AppState state;
        state.onboardingDone = true;
        state.settings.language = "en";
        if (change) {
            change(state);
        }
        storeState(state);
        open();
    }
    std::unique_ptr<RootView> makeView() {
        auto view = std::make_unique<RootView>(
            *store,
            [this](std::string_view id, const std::optional<std::string>& value) {
                opened.emplace_back(std::string(id), value);
            },
            RootView::WorkspaceMaker{},
            [this](QWidget* parent) {
                return new FirstConnectView(*store, temp.path() / "config", parent);
            });
        view->resize(1200, 800);
        return view;
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> opened;
};

TEST_F(RootViewTest, ArabicMirrorsTheContentAndOtherLanguagesDoNot) {
    openOnboarded([](AppState& s) { s.settings.language = "ar"; });
    auto view = makeView();
    EXPECT_EQ(view->content()->layoutDirection(), Qt::RightToLeft);
    // Starting from Arabic, "en" must flip the direction, "zh" must leave it left to right and
    // "ar" must flip it back, so both transitions are covered on one live view.
    for (const char* language : {"en", "zh", "ar"}) {
        SCOPED_TRACE(language);
        store->edit([language](AppState& s) { s.settings.language = language; });
        EXPECT_EQ(view->content()->layoutDirection(),
                  std::string(language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    }
}

TEST_F(RootViewTest, AFreshInstallationShowsTheWizardAndItsAddLaterOpensTheWorkspace) {
    open();
    // The fixed language makes the button text below predictable. The remembered transport gives a
    // reconnect something to use, so zero sessions under the wizard comes from the onboarding
    // state and not from a missing transport.
    store->edit([](AppState& s) {
        s.settings.language = "en";
        s.settings.lastTransport = "usb";
    });
    auto view = makeView();
    view->show();
    settle();
    ASSERT_TRUE(view->showsWizard());
    auto* wizard = dynamic_cast<FirstConnectView*>(view->content());
    ASSERT_NE(wizard, nullptr);
    auto* addLater = wizard->findChild<QPushButton*>(QStringLiteral("fcSkipLater"));
    ASSERT_NE(addLater, nullptr);
    EXPECT_EQ(addLater->text(), QStringLiteral("Add later"));
    EXPECT_EQ(sessionsMade, 0) << "no reconnect before onboarding";

    addLater->click();
    EXPECT_FALSE(store->flash()) << "no \"Connect cancelled\" banner";
    settle();
    EXPECT_TRUE(store->state().onboardingDone);
    EXPECT_FALSE(view->showsWizard());
    EXPECT_NE(view->content(), nullptr);
    ASSERT_NE(session(), nullptr);
    EXPECT_EQ(session()->reconnects, 1) << "the workspace appearing runs the launch rule";
    EXPECT_EQ(session()->cancels, 0) << "nothing was started, so nothing is cancelled";
    EXPECT_FALSE(view->banner()->isVisible());
    // The check above read the state in memory; pending saves must finish before the stored copy
    // can be compared.
    finishSaves();
    EXPECT_TRUE(storedState()->onboardingDone);
}

TEST_F(RootViewTest, ShowingTheViewRunsTheLaunchReconnectOnce) {
    openOnboarded([](AppState& s) { s.settings.lastTransport = "wifi"; });
    auto view = makeView();
    EXPECT_EQ(sessionsMade, 0) << "not before the view appears";
    view->show();
    settle();
    ASSERT_NE(session(), nullptr);
    EXPECT_EQ(session()->reconnects, 1);
    // A second show must not count as another launch, so the total stays at 1.
    view->hide();
    view->show();
    settle();
    EXPECT_EQ(session()->reconnects, 1);
}

TEST_F(RootViewTest, TheBannerHangsBelowTheTopLetsClicksThroughAndClearsItself) {
    openOnboarded();
    auto view = makeView();
    view->show();
    settle();
    const FlashBannerView* banner = view->banner();
    EXPECT_FALSE(banner->isVisible());

    store->setFlash("Project saved");
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->text(), QStringLiteral("Project saved"));
    EXPECT_EQ(banner->geometry().top(), FlashBannerView::kTopOffset);
    // The tolerance absorbs integer rounding: in a view 1200 wide, a banner 300 wide spans 450 to
    // 749 and QRect gives its centre as 599, not 600.
    EXPECT_NEAR(banner->geometry().center().x(), view->width() / 2, 2);
    EXPECT_TRUE(banner->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Clicks go to the widget under a point, which skips the banner.
    QWidget* under = view->childAt(banner->geometry().center());
    ASSERT_NE(under, nullptr);
    EXPECT_TRUE(under == view->content() || view->content()->isAncestorOf(under));

    // The two advances add up to exactly kBannerTime, which pins the moment of hiding to the
    // millisecond.
    executor.advance(RootViewModel::kBannerTime - 1ms);
    EXPECT_TRUE(banner->isVisible());
    executor.advance(1ms);
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(RootViewTest, TheWorkspaceComesFromItsMakerAndReportsEachAppearance) {
    openOnboarded();
    QWidget* made = nullptr;
    RootView view(
        *store, [](std::string_view, const std::optional<std::string>&) {},
        [&made](QWidget* parent, std::function<void()> appeared) {
            made = new QWidget(parent);
            // The maker's widget runs `appeared` as it shows; this one on the spot.
            appeared();
            return made;
        });
    int appearances = 0;
    view.setOnWorkspaceAppear([&] { ++appearances; });
    EXPECT_EQ(view.content(), made);
    EXPECT_EQ(appearances, 0) << "made before the hook was set";
    // Leaving and re-entering onboarding makes the view ask for a workspace again. The pointer
    // comparison would also hold for the first widget, so the count of 1 is what proves the second
    // call.
    store->edit([](AppState& s) { s.onboardingDone = false; });
    store->edit([](AppState& s) { s.onboardingDone = true; });
    EXPECT_EQ(view.content(), made) << "made again";
    EXPECT_EQ(appearances, 1);
}

}  // namespace
}  // namespace pelkor::test
