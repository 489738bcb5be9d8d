// settings_screen_test.cpp - The phone settings screen's writes, steppers, Max S, language
// rows and reset gate, and the precision page.
#include "phone/model/me/settings_screen.h"

#include <gtest/gtest.h>

#include "app/store_fixture.h"
#include "gcode/emit/precision_live.h"
#include "gcode/emit/precision_settings.h"
#include "phone/model/me/precision_page.h"

namespace pelkor {
namespace {

// Exercises the settings logic at three levels: free functions that need no store, a
// SettingsScreen over the fixture's store, and a PrecisionPage over the key-value storage. Edits
// through the store change its state at once but are saved only after a debounce, so tests read
// store->state() or savePending() straight away and the stored text after finishSaves(). Precision
// choices take another path, into keys of their own named by scope, and can be read back
// immediately.
TEST(SettingsScreen, AnUnknownLanguageShowsTheSystemEntry) {
    Settings settings;
    settings.language = "klingon";
    EXPECT_EQ(selectedLanguageCode(settings), "system");
    settings.language = "pt-BR";
    EXPECT_EQ(selectedLanguageCode(settings), "pt-BR");
    // Codes are matched exactly: the leading space is not trimmed, which makes this one unknown.
    settings.language = " de";
    EXPECT_EQ(selectedLanguageCode(settings), "system");
    EXPECT_EQ(precisionRowKey("standard"), "qStandard");
    EXPECT_EQ(precisionRowKey("bogus"), "qStandard");
    EXPECT_EQ(precisionRowKey("fine"), "qFine");
}

TEST(SettingsScreen, SteppersStopAtTheirEnds) {
    // The step is 0.5 and the lower end 0.1, so 0.5 - 0.5 = 0 is raised to 0.1. The next press up
    // adds to that end and gives 0.6; it does not return to 0.5.
    EXPECT_DOUBLE_EQ(stepperPress(0.5, kJogStepStepper, -1), 0.1);
    EXPECT_DOUBLE_EQ(stepperPress(0.1, kJogStepStepper, 1), 0.6);
    // 50 is the upper end of the jog step and 100 the lower end of the jog feed. Only the press
    // that would leave the range is disabled, so 100 can still go up.
    EXPECT_FALSE(stepperCanPress(50, kJogStepStepper, 1));
    EXPECT_FALSE(stepperCanPress(100, kJogFeedStepper, -1));
    EXPECT_TRUE(stepperCanPress(100, kJogFeedStepper, 1));
}

TEST(PrecisionStats, FiguresOfTheLevels) {
    struct Case {
        double mm;
        PrecisionStats stats;
    };
    // Resolution is 25.4 / mm rounded to a whole number: 25.4 / 0.06 = 423.3 gives 423. The time
    // factor is relative to 0.1 mm with one decimal: 0.1 / 0.06 = 1.67 gives 1.7, and 0.1 / 0.13 =
    // 0.77 gives 0.8.
    const Case cases[] = {
        {0.25, {"0.25 mm", "102 DPI", "\u00d70.4"}},
        {0.1, {"0.10 mm", "254 DPI", "\u00d71.0"}},
        {0.06, {"0.06 mm", "423 DPI", "\u00d71.7"}},
        {0.13, {"0.13 mm", "195 DPI", "\u00d70.8"}},
    };
    for (const Case& c : cases) {
        const PrecisionStats s = precisionStats(c.mm);
        EXPECT_EQ(s.interval, c.stats.interval);
        EXPECT_EQ(s.resolution, c.stats.resolution);
        EXPECT_EQ(s.timeFactor, c.stats.timeFactor);
    }
}

class SettingsStoreTest : public test::StoreTest {
  protected:
    // finishSaves() comes last so that the save caused by the language edit is done with;
    // otherwise the savePending() checks in the tests would see it instead of their own writes.
    SettingsStoreTest() {
        open();
        store->edit([](AppState& s) { s.settings.language = "en"; });
        screen = std::make_unique<SettingsScreen>(*store);
        finishSaves();
    }
    // The screen works on the fixture's store. As a member of the derived class it is destroyed
    // before the members of the base class.
    std::unique_ptr<SettingsScreen> screen;
};

TEST_F(SettingsStoreTest, DefaultsReadAsTheScreenShowsThem) {
    // The name stands between a left-to-right mark with an isolate and the isolate's end, which
    // keeps its order inside right-to-left text. The "System" entry below carries no such marks.
    EXPECT_EQ(screen->languageValue(), "\u200e\u2066English\u2069");
    store->edit([](AppState& s) { s.settings.language = "system"; });
    EXPECT_EQ(screen->languageValue(), "System");
    EXPECT_EQ(screen->precisionValue(), "Standard");
    EXPECT_TRUE(screen->smoothDraw());
    EXPECT_EQ(screen->jogStepLabel(), "Jog step 5.0 mm");
    EXPECT_EQ(screen->jogFeedLabel(), "Jog feed 3000");
    // Written past the screen, straight to storage: the screen has to read the value on each call
    // and not keep the one from its construction.
    setPrecisionQuality(kv, "fine");
    EXPECT_EQ(screen->precisionValue(), "Fine");
}

TEST_F(SettingsStoreTest, ATogglePairWithinTheDebounceSavesOnce) {
    const auto saved = storedText();
    screen->setShowGrid(false);
    executor.advance(Millis(200));
    screen->setShowGrid(true);
    EXPECT_TRUE(store->savePending());
    // Now 500 ms have passed since the first toggle but only 300 ms since the second. The second
    // toggle must have restarted the wait, or the first one's save could show up in the stored
    // text.
    executor.advance(Millis(300));
    executor.runReady();
    EXPECT_EQ(storedText(), saved) << "the first toggle's save was replaced by the second";
    finishSaves();
    EXPECT_TRUE(storedState()->settings.showGrid);
}

TEST_F(SettingsStoreTest, MaxSIsAtLeastOne) {
    // Zero and negative values are not refused but stored as 1.
    for (std::int64_t asked : {0, -5}) {
        screen->setMaxS(asked);
        EXPECT_EQ(store->state().settings.grblMaxS, 1) << asked;
    }
    screen->setMaxS(255);
    EXPECT_EQ(store->state().settings.grblMaxS, 255);
}

TEST_F(SettingsStoreTest, TheSmoothingSwitchWritesOnlyItsKey) {
    screen->setSmoothDraw(false);
    EXPECT_FALSE(screen->smoothDraw());
    // The switch bypasses the store's state, so no debounced save is scheduled.
    EXPECT_FALSE(store->savePending());
}

TEST_F(SettingsStoreTest, LanguageRowsMarkOneAndAChoiceIsSaved) {
    // With an unknown code the first row, the system entry, carries the mark, and the count below
    // makes sure that no other row does too.
    store->edit([](AppState& s) { s.settings.language = "xx"; });
    std::vector<LanguageRow> rows = screen->languageRows();
    ASSERT_EQ(rows.size(), 19u);
    EXPECT_TRUE(rows[0].chosen);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.chosen; }), 1);
    EXPECT_EQ(rows[4].name, "\u200e\u2066Deutsch(German)\u2069");
    screen->chooseLanguage("de");
    EXPECT_EQ(store->state().settings.language, "de");
    EXPECT_TRUE(store->savePending());
    // The rows are a snapshot taken at the call, so they are fetched again to see the new mark.
    rows = screen->languageRows();
    EXPECT_TRUE(rows[4].chosen);
    EXPECT_FALSE(rows[0].chosen);
}

TEST_F(SettingsStoreTest, ResetIsDisabledWhileItRuns) {
    EXPECT_TRUE(screen->resetEnabled());
    // The button is gated in two ways: by the store's flag, whoever sets it, and by a reset
    // started from this screen.
    store->setResetting(true);
    EXPECT_FALSE(screen->resetEnabled());
    store->setResetting(false);
    TaskHandle<void> running = screen->reset();
    // Checked before the executor runs anything: the gate closes as soon as reset() returns, which
    // leaves no moment for a second press.
    EXPECT_FALSE(screen->resetEnabled());
    ASSERT_TRUE(executor.runUntil([&] { return running.done(); }, Millis(10000)));
    EXPECT_TRUE(screen->resetEnabled());
}

class PrecisionPageTest : public test::StoreTest {};

TEST_F(PrecisionPageTest, EachValueIsWrittenOnlyWhenItChangesAndTheMirrorFollows) {
    // Declared before the page, which keeps a pointer to it, so that it outlives the page.
    PrecisionLive live(kv);
    PrecisionPage page(kv, &live);
    EXPECT_EQ(page.quality(), "standard");
    EXPECT_FALSE(page.customEnabled());
    EXPECT_FALSE(kv.get("pelkor.precision.v75.quality")) << "the first values write nothing";
    // Choosing the value already shown is no change, so the key stays absent.
    page.setQuality("standard");
    EXPECT_FALSE(kv.get("pelkor.precision.v75.quality"));
    page.setQuality("fine");
    EXPECT_EQ(live.quality(), "fine");
    EXPECT_EQ(precisionStats(page.effectiveInterval()).resolution, "423 DPI");
    page.setQuality("custom");
    EXPECT_TRUE(page.customEnabled());
    page.setCustom(0.13);
    EXPECT_DOUBLE_EQ(precisionCustomInterval(kv), 0.13);
    EXPECT_DOUBLE_EQ(live.customMm(), 0.13);
    // With "custom" chosen the effective interval is the custom one; under "fine" it was the
    // level's own 0.06 mm, hence 423 DPI.
    EXPECT_EQ(precisionStats(page.effectiveInterval()).interval, "0.13 mm");
    page.setCurve("low");
    EXPECT_EQ(std::get<std::string>(*kv.get("pelkor.precision.v75.curve")), "low");
}

TEST_F(PrecisionPageTest, ApplyAllLoadsTheOtherScopeAndStoresItsImpliedDefaults) {
    // The device type is set before the page is built, so the page opens in the v9 scope. The null
    // pointer shows that a page works without a live mirror.
    setPrecisionDeviceType(kv, "v9");
    PrecisionPage page(kv, nullptr);
    EXPECT_EQ(page.deviceTypeLabel(), "V9");
    page.setQuality("draft");
    page.setCurve("normal");
    EXPECT_TRUE(kv.get("pelkor.precision.v9.quality"));
    // The shared scope has nothing stored yet, so the page falls back to "standard" and "high".
    // Unlike opening a page, switching scope also writes these defaults.
    page.setApplyAll(true);
    EXPECT_EQ(page.quality(), "standard");
    EXPECT_EQ(page.curve(), "high");
    EXPECT_EQ(std::get<std::string>(*kv.get("pelkor.precision.all.quality")), "standard");
    EXPECT_EQ(std::get<std::string>(*kv.get("pelkor.precision.all.curve")), "high");
    EXPECT_EQ(std::get<std::string>(*kv.get("pelkor.precision.v9.quality")), "draft")
        << "nothing is copied between scopes";
    // Switching back loads the v9 keys again, so the earlier choices return untouched by the
    // shared scope.
    page.setApplyAll(false);
    EXPECT_EQ(page.quality(), "draft");
    EXPECT_EQ(page.curve(), "normal");
}

}  // namespace
}  // namespace pelkor
