// settings_dialog_test.cpp - The Settings dialog offscreen, in its window and as the workspace's
// sheet: tabs, typing, OK and Cancel, and a picture of each page.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <filesystem>

#include "desktop/dialogs/mac_dialogs.h"
#include "desktop/dialogs/settings_view.h"
#include "desktop/house/house_text.h"
#include "desktop/house/lb_dialog_body.h"
#include "desktop/house/lb_footer.h"
#include "desktop/house/lb_num.h"
#include "desktop/house/lb_radio.h"
#include "desktop/house/lb_switch.h"
#include "desktop/house/lb_tabs.h"
#include "desktop/model/dialogs/dialog_geometry.h"
#include "desktop/model/dialogs/dialog_height.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "desktop/ui_fixture.h"

namespace pelkor::test {
namespace {

// The first widget of type T under `root`.
template <class T>
T* findUnder(const QObject* root) {
    for (QObject* child : root->findChildren<QObject*>()) {
        if (auto* found = dynamic_cast<T*>(child)) {
            return found;
        }
    }
    return nullptr;
}

// The house control of type T whose text is `text`.
template <class T>
T* controlNamed(const QWidget* root, const QString& text) {
    for (T* control : root->findChildren<T*>()) {
        if (control->text() == text) {
            return control;
        }
    }
    return nullptr;
}

LBNum* numberLabelled(const QWidget* root, const QString& label) {
    for (QObject* child : root->findChildren<QObject*>()) {
        auto* number = dynamic_cast<LBNum*>(child);
        if (number != nullptr && number->label() != nullptr && number->label()->text() == label) {
            return number;
        }
    }
    return nullptr;
}

class SettingsDialogUiTest : public UiTest {
  protected:
    SettingsDialogUiTest() {
        open();
        store->edit([](AppState& s) { s.settings.language = "en"; });
        app = std::make_unique<PELKORApp>(*store);
    }
    ~SettingsDialogUiTest() override {
        app.reset();
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        applyLanguageDirection("en");
    }

    MacSettingsView* openWindow() {
        auto* view = dynamic_cast<MacSettingsView*>(app->dialogs().open("settings"));
        EXPECT_NE(view, nullptr) << "the window is the dialog itself";
        if (view == nullptr) {
            return nullptr;
        }
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view));
        settle();
        return view;
    }
    bool windowOpen() const {
        return app->windows().find(kDialogWindowGroup, "settings") != nullptr;
    }
    void clickTab(MacSettingsView& view, const std::string& id) {
        QAbstractButton* tab = view.tabs()->tabButton(id);
        ASSERT_NE(tab, nullptr) << id;
        QTest::mouseClick(tab, Qt::LeftButton);
        settle();
    }
    // Types into the field and leaves it (Return would also press OK).
    void typeInto(LBNum& number, const QString& text) {
        number.field()->setFocus();
        number.field()->selectAll();
        QTest::keyClicks(number.field(), text);
        number.field()->clearFocus();
        settle();
    }
    // The opening size follows the (small) offscreen screen; pictures show the size the
    // dialog opens at on a common desktop.
    void shoot(QWidget& widget, const std::string& file) {
        widget.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        widget.resize(1200, 720);
        settle();
        const std::filesystem::path shot = std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) / file;
        EXPECT_TRUE(widget.grab().save(QString::fromStdString(shot.string()), "PNG")) << shot;
    }

    std::unique_ptr<PELKORApp> app;
};

TEST_F(SettingsDialogUiTest, TabsSwitchWithClicksAndEachPageShows) {
    MacSettingsView* view = openWindow();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->page()->objectName(), QStringLiteral("editor"));
    // The dialog is the window: it opens at the size the dialog rules give for this screen.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const WindowSize opened =
        dialogOpeningSize("settings", 0, {double(screen.width()), double(screen.height())});
    EXPECT_EQ(view->minimumSize(), QSize(int(opened.width), int(opened.height)));
    EXPECT_GE(view->minimumHeight(), 420);
    EXPECT_EQ(lastDialogHeight(), view->height());
    for (const char* id : {"editor", "units", "display", "import", "camera"}) {
        SCOPED_TRACE(id);
        clickTab(*view, id);
        EXPECT_EQ(app->prefs().settingsTab(), id);
        EXPECT_EQ(view->page()->objectName(), QString::fromUtf8(id));
        EXPECT_EQ(view->body()->key(), "settings." + std::string(id));
        EXPECT_TRUE(view->tabs()->selected() == id);
        shoot(*view->window(), std::string("settings-") + id + "-en-light.png");
    }
}

TEST_F(SettingsDialogUiTest, TypedValuesAndClicksAreWrittenByOkWhichClosesTheWindow) {
    MacSettingsView* view = openWindow();
    ASSERT_NE(view, nullptr);
    clickTab(*view, "units");
    LBNum* snap = numberLabelled(view, QStringLiteral("Grid Snap Distance"));
    ASSERT_NE(snap, nullptr);
    typeInto(*snap, QStringLiteral("0"));
    EXPECT_EQ(snap->field()->text(), QStringLiteral("0.01"));
    EXPECT_TRUE(windowOpen());
    LBRadio* inches = controlNamed<LBRadio>(view, QStringLiteral("Inches"));
    ASSERT_NE(inches, nullptr);
    QTest::mouseClick(inches, Qt::LeftButton);
    EXPECT_TRUE(inches->isSelected());
    EXPECT_FALSE(controlNamed<LBRadio>(view, QStringLiteral("Millimeters"))->isSelected());

    clickTab(*view, "editor");
    LBSwitch* beginner =
        controlNamed<LBSwitch>(view, QStringLiteral("Beginner Mode (Simpler Interface)"));
    ASSERT_NE(beginner, nullptr);
    EXPECT_FALSE(beginner->isEnabled());
    EXPECT_EQ(beginner->toolTip(), QStringLiteral("Not available in this version"));
    QTest::mouseClick(beginner, Qt::LeftButton);
    EXPECT_FALSE(beginner->isOn());
    LBNum* height = numberLabelled(view, QStringLiteral("Default Height"));
    ASSERT_NE(height, nullptr);
    typeInto(*height, QStringLiteral("12,5"));

    clickTab(*view, "import");
    LBNum* tolerance = numberLabelled(view, QStringLiteral("Curve Tolerance (mm)"));
    ASSERT_NE(tolerance, nullptr);
    EXPECT_EQ(tolerance->field()->text(), QStringLiteral("0.020"));
    // Return takes the typed value, then presses OK.
    tolerance->field()->setFocus();
    tolerance->field()->selectAll();
    QTest::keyClicks(tolerance->field(), QStringLiteral("0,03"));
    QTest::keyClick(tolerance->field(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(windowOpen());
    EXPECT_DOUBLE_EQ(app->prefs().d().gridSnap, 0.01);
    EXPECT_FALSE(app->prefs().d().beginner);
    EXPECT_EQ(store->state().settings.unit, "inch");
    EXPECT_DOUBLE_EQ(app->workspace().textSize(), 12.5);
    EXPECT_EQ(store->keyValueStore().getDouble("pelkor.precision.v75.curveTolMm"), 0.03);
}

TEST_F(SettingsDialogUiTest, CancelWritesNothingAndReopeningShowsTheLastTab) {
    MacSettingsView* view = openWindow();
    ASSERT_NE(view, nullptr);
    clickTab(*view, "display");
    LBSwitch* dark = controlNamed<LBSwitch>(view, QStringLiteral("Use Dark Background"));
    ASSERT_NE(dark, nullptr);
    QTest::mouseClick(dark, Qt::LeftButton);
    EXPECT_TRUE(dark->isOn());
    clickTab(*view, "units");
    QTest::mouseClick(controlNamed<LBRadio>(view, QStringLiteral("Inches")), Qt::LeftButton);
    QTest::mouseClick(view->body()->footer()->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(windowOpen());
    EXPECT_FALSE(app->prefs().d().darkBg);
    EXPECT_EQ(store->state().settings.unit, "mm");
    EXPECT_FALSE(store->keyValueStore().has(MacPrefs::kStorageKey));

    MacSettingsView* again = openWindow();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->page()->objectName(), QStringLiteral("units"));
    EXPECT_TRUE(controlNamed<LBRadio>(again, QStringLiteral("Millimeters"))->isSelected());
}

// Ctrl+, asks the workspace for its "settings" sheet, which the workspace window shows as the
// Settings dialog window; OK there writes and closes it.
TEST_F(SettingsDialogUiTest, CtrlCommaOpensTheSettingsWindowFromTheWorkspace) {
    store->edit([](AppState& s) { s.onboardingDone = true; });
    MainWindow& main = app->showMainWindow();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_Comma, Qt::ControlModifier);
    settle();
    EXPECT_EQ(app->workspace().sheet(), std::nullopt) << "the name never reaches a sheet";
    ASSERT_TRUE(windowOpen());
    EXPECT_EQ(findUnder<QDialog>(&main), nullptr);
    auto* view =
        dynamic_cast<MacSettingsView*>(app->windows().find(kDialogWindowGroup, "settings"));
    ASSERT_NE(view, nullptr);
    clickTab(*view, "display");
    QTest::mouseClick(controlNamed<LBSwitch>(view, QStringLiteral("Show Work Area Center Cross")),
                      Qt::LeftButton);
    QTest::mouseClick(view->body()->footer()->okButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(windowOpen());
    EXPECT_TRUE(app->prefs().d().centerCross);
}

struct ShotCase {
    const char* language;
    InterfaceStyle style;
    const char* tab;
    const char* file;
};

TEST_F(SettingsDialogUiTest, PagesInOtherLanguagesAndTheDarkTheme) {
    for (const ShotCase& c :
         {ShotCase{"de", InterfaceStyle::Dark, "editor", "settings-editor-de-dark.png"},
          ShotCase{"zh", InterfaceStyle::Dark, "units", "settings-units-zh-dark.png"},
          ShotCase{"ar", InterfaceStyle::Light, "display", "settings-display-ar-light.png"}}) {
        SCOPED_TRACE(c.file);
        store->edit([&c](AppState& s) { s.settings.language = c.language; });
        applyInterfaceStyle(c.style);
        app->prefs().setSettingsTab(c.tab);
        MacSettingsView* view = openWindow();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->layoutDirection(),
                  std::string(c.language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_NE(view->tabs()->tabButton("units")->text(), QStringLiteral("Units and Grids"));
        shoot(*view->window(), c.file);
        app->dialogs().close("settings");
        settle();
    }
}

}  // namespace
}  // namespace pelkor::test
