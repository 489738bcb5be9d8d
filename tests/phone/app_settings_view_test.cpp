// app_settings_view_test.cpp - The settings screen as the tab view's sheet: rows write the
// settings, the language picker retitles the tabs, the precision page, the reset gate and
// pictures, offscreen.
#include "phone/me/app_settings_view.h"
#include "desktop/shot_file.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include "desktop/bars/bar_widgets.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "desktop/ui_fixture.h"
#include "gcode/emit/precision_settings.h"
#include "i18n/i18n.h"
#include "phone/main_tab_view.h"
#include "phone/me/precision_settings_view.h"
#include "phone/me/profile_view.h"
#include "phone/me/segmented_choice.h"

namespace pelkor::test {
namespace {

using test::saveShot;

// Runs the settings view alone over a real store. The view reports its closing through a callback,
// so the fixture counts the calls in `closes` where the tab view would take the sheet down.
class SettingsViewTest : public UiTest {
  protected:
    // Writes the settings before building the view, so the rows read them on first showing. A
    // theme other than "dark" is drawn light: "system" gives a light picture whatever the desktop
    // uses. The direction is set by hand because the view stands here without the tab view around
    // it.
    void show(const std::string& language, const std::string& theme) {
        open();
        store->edit([&](AppState& s) {
            s.settings.language = language;
            s.settings.theme = theme;
        });
        applyInterfaceStyle(theme == "dark" ? InterfaceStyle::Dark : InterfaceStyle::Light);
        view = std::make_unique<AppSettingsView>(*store, [this] { ++closes; });
        view->setLayoutDirection(language == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        view->resize(420, 980);
        view->show();
        settle();
    }
    // Drops the view before the style changes back, so no restyling reaches it. The style is set
    // without naming a widget and would otherwise carry over into the next test.
    ~SettingsViewTest() override {
        view.reset();
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        settle();
    }

    std::unique_ptr<AppSettingsView> view;
    int closes = 0;
};

TEST_F(SettingsViewTest, DefaultsShowAndEachRowWritesItsSetting) {
    show("en", "system");
    EXPECT_EQ(view->themeChoice()->selected(), 0);
    EXPECT_EQ(view->unitChoice()->selected(), 0);
    EXPECT_EQ(view->precisionValue()->text(), QStringLiteral("Standard"));
    EXPECT_TRUE(view->preferSdSwitch()->isOn());
    EXPECT_TRUE(view->gridSwitch()->isOn());
    EXPECT_TRUE(view->smoothSwitch()->isOn());
    EXPECT_EQ(view->maxSField()->value(), 1000);
    EXPECT_EQ(view->laserModeChoice()->currentText(), QStringLiteral("M4"));
    EXPECT_EQ(view->jogStepLabel()->text(), QStringLiteral("Jog step 5.0 mm"));
    EXPECT_EQ(view->jogFeedLabel()->text(), QStringLiteral("Jog feed 3000"));
    saveShot(*view, "settings_en_light.png");

    // Choices are addressed by position: theme 2 is dark, unit 1 is inch. The two switches start
    // on, so one click each turns them off.
    QTest::mouseClick(view->themeChoice()->button(2), Qt::LeftButton);
    QTest::mouseClick(view->unitChoice()->button(1), Qt::LeftButton);
    QTest::mouseClick(view->gridSwitch(), Qt::LeftButton);
    QTest::mouseClick(view->smoothSwitch(), Qt::LeftButton);
    const Settings& s = store->state().settings;
    EXPECT_EQ(s.theme, "dark");
    EXPECT_EQ(s.unit, "inch");
    EXPECT_FALSE(s.showGrid);
    EXPECT_FALSE(view->smoothSwitch()->isOn());
    EXPECT_EQ(view->themeChoice()->selected(), 2);

    view->maxSField()->setValue(0);  // the field itself stops at 1
    EXPECT_EQ(store->state().settings.grblMaxS, 1);

    // Starts at 0.5 so that one click down meets the lower limit: the result is 0.1, not 0. The
    // click up then adds 0.5 to that limit and gives 0.6; the value isn't pulled back to a
    // multiple of 0.5.
    store->edit([](AppState& st) { st.settings.jogStepMm = 0.5; });
    settle();
    QTest::mouseClick(view->jogStepButton(-1), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(store->state().settings.jogStepMm, 0.1);
    EXPECT_FALSE(view->jogStepButton(-1)->isEnabled());
    QTest::mouseClick(view->jogStepButton(1), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(store->state().settings.jogStepMm, 0.6);
    // A feed of 100 is the bottom of its range, so the minus button has to be disabled without a
    // click having led there.
    store->edit([](AppState& st) { st.settings.jogFeed = 100; });
    settle();
    EXPECT_FALSE(view->jogFeedButton(-1)->isEnabled());

    QTest::mouseClick(view->saveButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
}

TEST_F(SettingsViewTest, AStoredValueWithoutAnOptionSelectsNone) {
    open();
    // These values must be in the store before the view exists, because the test is about how the
    // rows take up a value they have no option for.
    store->edit([](AppState& s) {
        s.settings.theme = "sepia";
        s.settings.laserMode = "M7";
        s.settings.language = "xx";
    });
    view = std::make_unique<AppSettingsView>(*store, [this] { ++closes; });
    EXPECT_EQ(view->themeChoice()->selected(), -1);
    EXPECT_EQ(view->laserModeChoice()->currentIndex(), -1);
    // Showing no selection must not write back: a row that replaced the unknown theme with its
    // first option would lose the stored value just by being opened.
    EXPECT_EQ(store->state().settings.theme, "sepia");
}

TEST_F(SettingsViewTest, ThePrecisionPageShowsAndWritesTheStoredQuality) {
    show("en", "light");
    // The precision quality is kept in the key-value store and not in `Settings`, so it's set
    // through its own function instead of `store->edit`.
    setPrecisionQuality(kv, "fine");
    settle();
    QTest::mouseClick(view->precisionRow(), Qt::LeftButton);
    settle();
    PrecisionSettingsView* page = view->precisionPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(page->tile(2)->selected());
    EXPECT_EQ(page->stat(0)->text(), QStringLiteral("0.06 mm"));
    // The density follows from the interval: 25.4 / 0.06 = 423.3, shown as 423.
    EXPECT_EQ(page->stat(1)->text(), QStringLiteral("423 DPI"));
    EXPECT_EQ(page->stat(2)->text(), QStringLiteral("×1.7"));
    EXPECT_FALSE(page->customSlider()->isEnabled());
    EXPECT_TRUE(page->footer()->text().contains(QStringLiteral("(current: V75)")));
    saveShot(*view, "precision_en_light.png");

    // Button 3 is the custom quality, and choosing it is what enables the slider.
    QTest::mouseClick(page->qualityChoice()->button(3), Qt::LeftButton);
    EXPECT_TRUE(page->customSlider()->isEnabled());
    // The slider counts hundredths of a millimetre, so 13 is stored as 0.13. The figures follow at
    // once: 25.4 / 0.13 = 195.4, shown as 195 DPI.
    page->customSlider()->setValue(13);
    EXPECT_DOUBLE_EQ(precisionCustomInterval(kv), 0.13);
    EXPECT_EQ(page->stat(1)->text(), QStringLiteral("195 DPI"));
    // A tile works from the custom state too and writes its own quality over it.
    QTest::mouseClick(page->tile(0), Qt::LeftButton);
    EXPECT_EQ(precisionQuality(kv), "draft");
    // After this click the view no longer holds the page, so `page` isn't used again; the last
    // checks ask the view itself.
    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(view->precisionPage(), nullptr);
    EXPECT_EQ(view->precisionValue()->text(), QStringLiteral("Draft"));
}

TEST_F(SettingsViewTest, ResetAsksFirstAndIsDisabledWhileItRuns) {
    show("en", "light");
    QTest::mouseClick(view->resetRow(), Qt::LeftButton);
    QMessageBox* alert = view->resetAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), phoneText(*store, "resetAppMessage"));
    // The alert's buttons are taken by position, and the first one is expected to cancel. If their
    // order changed, this click would confirm the reset, and the check on `resetting()` below is
    // there to notice.
    QAbstractButton* cancel = alert->buttons().front();
    QTest::mouseClick(cancel, Qt::LeftButton);
    settle();
    EXPECT_FALSE(store->resetting());

    // Sets the flag directly, so the row's disabled state is tested without a real reset wiping
    // the store.
    store->setResetting(true);
    settle();
    EXPECT_FALSE(view->resetRow()->isEnabled());
    store->setResetting(false);
    settle();
    EXPECT_TRUE(view->resetRow()->isEnabled());
}

TEST_F(SettingsViewTest, PictureInArabicDark) {
    show("ar", "dark");
    EXPECT_EQ(view->languageValue()->text(),
              QString::fromStdString(languageDisplayName("ar", "ar")));
    saveShot(*view, "settings_ar_dark.png");
}

// Puts the settings view where the app shows it, as a sheet of the whole tab view, because a
// language change has to reach widgets outside the settings screen.
class SettingsSheetTest : public UiTest {
  protected:
    SettingsSheetTest() {
        open();
        // Fixes English before the tabs are built. The last test compares the new tab title with
        // "Me", which says something only if the titles began in English.
        store->edit([](AppState& s) { s.settings.language = "en"; });
        view = std::make_unique<MainTabView>(*store);
        view->show();
        settle();
    }
    ~SettingsSheetTest() override {
        view.reset();
        settle();
    }
    std::unique_ptr<MainTabView> view;
};

TEST_F(SettingsSheetTest, ALanguagePickRetitlesTheTabsAndReturnsToTheScreen) {
    view->tabs()->setCurrentIndex(3);
    QTest::mouseClick(view->profile()->settingsButton(), Qt::LeftButton);
    settle();
    // The tab view hands out the dialog around the screen, so the settings view is looked up among
    // its children.
    QDialog* sheet = view->sheet(MainTabPresentation::Settings);
    ASSERT_NE(sheet, nullptr);
    auto* settings = sheet->findChild<AppSettingsView*>();
    ASSERT_NE(settings, nullptr);
    QTest::mouseClick(settings->languageRow(), Qt::LeftButton);
    settle();
    QListWidget* list = settings->languageList();
    ASSERT_NE(list, nullptr);
    // Stops the test on another count, since the rows below are addressed by number: 4 is German,
    // 6 is English. `item()` returns null for a row that doesn't exist.
    ASSERT_EQ(list->count(), 19);
    EXPECT_TRUE(list->item(6)->data(Qt::AccessibleDescriptionRole).toBool()) << "English marked";
    saveShot(*settings, "languages_en_light.png");
    QListWidgetItem* german = list->item(4);
    // The click goes to the viewport because `visualItemRect` gives viewport coordinates; sent to
    // the list itself, it would be off by the frame.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(german).center());
    settle();
    EXPECT_EQ(store->state().settings.language, "de");
    EXPECT_TRUE(store->savePending());
    EXPECT_EQ(settings->pages()->currentIndex(), 0) << "back on the settings screen";
    EXPECT_EQ(view->tabs()->tabText(3), QString::fromStdString(I18n::text("me", "de")));
    // Guards the check above it: if the German text were missing and the lookup gave English, both
    // sides there would be equal and the fault would pass.
    EXPECT_NE(view->tabs()->tabText(3), QStringLiteral("Me"));
    EXPECT_TRUE(settings->languageValue()->text().contains(QStringLiteral("Deutsch")));
}

}  // namespace
}  // namespace pelkor::test
