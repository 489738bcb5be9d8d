// device_settings_view_test.cpp - The device settings dialog and the Edit Text sheet, offscreen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "desktop/dialogs/device_settings_pages.h"
#include "desktop/dialogs/mac_device_settings_view.h"
#include "desktop/dialogs/mac_dialogs.h"
#include "desktop/dialogs/mac_text_dialog.h"
#include "desktop/dialogs/scan_offset_table.h"
#include "desktop/house/lb_dialog_body.h"
#include "desktop/house/lb_footer.h"
#include "desktop/house/lb_tabs.h"
#include "desktop/house/locale_number.h"
#include "desktop/model/dialogs/device_settings.h"
#include "desktop/model/prefs/mac_prefs.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/window_registry.h"
#include "desktop/shot_file.h"
#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"
#include "geometry/text/text_measure.h"

namespace pelkor::test {
namespace {

using test::saveShot;

// Exercises the device settings dialog and the Edit Text sheet inside a running application with
// one project open. start() must come first, as it creates the store and the application that the
// other helpers use. Edits travel from a widget into the dialog's profile, and OK carries them on
// to storage and the open project; the tests check both ends. The chosen tab lives in the
// preferences, so it is tested from a click to the preference and from the preference back to an
// open dialog.
class DeviceSettingsViewTest : public UiTest {
  protected:
    ~DeviceSettingsViewTest() override {
        app.reset();
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        settle();
    }
    // The application in `language` and `theme` with a project on a 300 × 200 bed.
    void start(const std::string& language = "en", const std::string& theme = "light") {
        // The bed size is set while the project is being made, so it is in the store before the
        // application opens it. The dialog later shows it as the profile's width and height.
        const std::string id = openWorkspaceStore(language, theme, [](Project& p) {
            p.bedW = 300;
            p.bedH = 200;
        });
        app = std::make_unique<PELKORApp>(*store);
        app->workspace().openProject(id);
    }
    MacDeviceSettingsView& openDevice() {
        QWidget* window = app->dialogs().open("device");
        // EXPECT is used because ASSERT can only stand in a function that returns nothing, and
        // this one returns the view.
        EXPECT_NE(window, nullptr);
        auto* view = dynamic_cast<MacDeviceSettingsView*>(window);
        EXPECT_NE(view, nullptr) << "the window is the dialog itself";
        // A fixed size above the dialog's minimum keeps the pictures comparable and gives the
        // pages a known height.
        window->resize(980, 640);
        settle();
        return *view;
    }
    void clickTab(MacDeviceSettingsView& view, const std::string& id) {
        QTest::mouseClick(view.tabs()->tabButton(id), Qt::LeftButton);
        settle();
    }

    std::unique_ptr<PELKORApp> app;
};

TEST_F(DeviceSettingsViewTest, TheFourTabsByClicks) {
    start();
    MacDeviceSettingsView& view = openDevice();
    EXPECT_GE(view.frame()->minimumWidth(), 820);
    EXPECT_GE(view.frame()->minimumHeight(), 420);
    for (const char* tab : {"dims", "basic", "gcode", "more"}) {
        SCOPED_TRACE(tab);
        clickTab(view, tab);
        EXPECT_EQ(app->prefs().deviceTab(), tab);
        EXPECT_EQ(view.body()->key(), std::string("device.") + tab);
        saveShot(view, std::string("device-settings-") + tab + "-en-light.png");
    }
    // The GCode editors follow the height offered to the page.
    clickTab(view, "gcode");
    // Converted to a whole number because widget heights are integers, and an exact comparison
    // with a fraction would fail.
    const int e = static_cast<int>(DeviceSettings::gcodeEditorHeight(view.body()->visibleHeight()));
    for (QPlainTextEdit* editor : view.pages().scriptEditors()) {
        EXPECT_EQ(editor->height(), e);
    }
    EXPECT_EQ(view.model().profile().width, 300) << "the open bed's size";
    // The button belongs to the "more" page alone, so it is null while the script page is shown.
    EXPECT_EQ(view.pages().readButton(), nullptr);
    clickTab(view, "more");
    ASSERT_NE(view.pages().readButton(), nullptr);
    EXPECT_EQ(view.pages().readButton()->text(), QStringLiteral("Read From Controller"));
    // With no device connected, the press ends in a message asking for one.
    QTest::mouseClick(view.pages().readButton(), Qt::LeftButton);
    EXPECT_EQ(store->flash(), "Connect a device first (Device → Connect / Simulator).");
}

TEST_F(DeviceSettingsViewTest, AnOpenDialogFollowsTheStoredTab) {
    start();
    MacDeviceSettingsView& view = openDevice();
    for (const char* tab : {"basic", "gcode", "more", "dims"}) {
        SCOPED_TRACE(tab);
        // The reverse of clicking: the preference is written from outside and the open dialog has
        // to move by itself.
        app->prefs().setDeviceTab(tab);
        settle();
        EXPECT_EQ(view.body()->key(), std::string("device.") + tab);
    }
    saveShot(view, "device-settings-followed-dims-en-light.png");
}

TEST_F(DeviceSettingsViewTest, ACellEditedACsvImportedAndOkSaves) {
    start();
    MacDeviceSettingsView& view = openDevice();
    clickTab(view, "basic");
    ScanOffsetTable* table = view.pages().scanTable();
    ASSERT_NE(table, nullptr);
    // The profile is emptied behind the table's back, so the table must be rebuilt before it shows
    // no rows. One press of "Add" then gives exactly one line.
    view.model().profile().scan.clear();
    table->rebuild();
    const QList<QPushButton*> add = view.findChildren<QPushButton*>();
    QPushButton* addButton = nullptr;
    for (QPushButton* b : add) {
        if (b->text() == QStringLiteral("Add")) {
            addButton = b;
        }
    }
    ASSERT_NE(addButton, nullptr);
    QTest::mouseClick(addButton, Qt::LeftButton);
    settle();
    ASSERT_EQ(table->lineCount(), 1u);
    // Row 0, column 1 is the shift, as the profile check below confirms.
    QLineEdit* shift = table->cell(0, 1);
    ASSERT_NE(shift, nullptr);
    view.activateWindow();
    // Commits depend on keyboard focus moving between widgets, and that needs an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // Typed text commits when the cell loses the keyboard.
    shift->setFocus();
    shift->selectAll();
    QTest::keyClicks(shift, "0.4");
    QTest::keyClick(shift, Qt::Key_Tab);
    EXPECT_EQ(view.model().profile().scan[0].shift, 0.4);
    shift->setFocus();
    shift->selectAll();
    // The text is refused when the cell is left: the profile keeps 0.4 and the cell goes back to
    // showing it.
    QTest::keyClicks(shift, "inf");
    QTest::keyClick(shift, Qt::Key_Tab);
    EXPECT_EQ(view.model().profile().scan[0].shift, 0.4) << "not a finite number";
    EXPECT_EQ(shift->text(), QStringLiteral("0.4"));

    const std::filesystem::path csv = temp.path() / "scan-offsets.csv";
    // The temporary stream is destroyed at the end of this statement, so the file is written out
    // and closed before the import reads it.
    std::ofstream(csv) << "speed,lineShift,initialOffset\n100,0.2\n200,0.25,1\n";
    view.importScanCsvFrom(csv);
    settle();
    // The import replaces the rows already there: one line plus two imported ones would otherwise
    // make three.
    EXPECT_EQ(table->lineCount(), 2u);
    EXPECT_EQ(table->cell(1, 1)->text(), QStringLiteral("0.25"));
    saveShot(view, "device-settings-basic-imported-en-light.png");

    QTest::mouseClick(view.body()->footer()->okButton(), Qt::LeftButton);
    settle();
    // Read back from storage, so this proves that OK saved the profile and did not merely change
    // the dialog's copy.
    const DeviceProfile stored = DeviceProfile::load(kv, "v75");
    ASSERT_EQ(stored.scan.size(), 2u);
    EXPECT_EQ(stored.scan[1].initial, 1);
    // OK also closes the dialog, so the registry no longer has a window under this name.
    EXPECT_EQ(app->windows().find(kDialogWindowGroup, "device"), nullptr);
}

TEST_F(DeviceSettingsViewTest, TheChecklistPopupEditsTheChecklist) {
    start();
    MacDeviceSettingsView& view = openDevice();
    clickTab(view, "basic");
    QPushButton* edit = nullptr;
    for (QPushButton* b : view.findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Edit")) {
            edit = b;
        }
    }
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton);
    settle();
    QWidget* popup = view.pages().checklistPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->windowType(), Qt::Popup);
    auto* editor = popup->findChild<QPlainTextEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "Lens clean");
    // The text reaches the profile as it is typed, with no need to leave the editor or press OK,
    // unlike the cells of the scan table.
    EXPECT_EQ(view.model().profile().checklist, "Lens clean");
    popup->close();
}

TEST_F(DeviceSettingsViewTest, BasicSettingsInChineseAndArabicDark) {
    for (const char* language : {"zh", "ar"}) {
        SCOPED_TRACE(language);
        // The old application still refers to the store that start() is about to replace, so it
        // has to go first. On the first pass there is none and this does nothing.
        app.reset();
        start(language, "dark");
        // Set before opening, so the dialog comes up on this tab without a click.
        app->prefs().setDeviceTab("basic");
        MacDeviceSettingsView& view = openDevice();
        EXPECT_EQ(view.body()->key(), "device.basic");
        EXPECT_EQ(view.layoutDirection(),
                  std::string(language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        saveShot(view, std::string("device-settings-basic-") + language + "-dark.png");
        app->dialogs().close("device");
        settle();
    }
}

TEST_F(DeviceSettingsViewTest, TheSheetHostClosesWithTheSheet) {
    start();
    MacWS& ws = app->workspace();
    app->dialogs().setWorkspace(&ws);
    ws.setSheet("device");
    // Guarded because the sheet deletes itself on OK, and the null pointer is how the test sees
    // that.
    QPointer<QDialog> sheet =
        makeDeviceSettingsSheet(*store, app->prefs(), ws, app->dialogs(), nullptr);
    sheet->show();
    settle();
    auto* view = sheet->findChild<MacDeviceSettingsView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model().profile().height, 200);
    // Starts from the bed's 200, changed in the dialog's profile only. OK then writes the 250 to
    // the project's bed height.
    view->model().profile().height = 250;
    QTest::mouseClick(view->body()->footer()->okButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_EQ(ws.sheet(), std::nullopt);
    EXPECT_EQ(ws.project()->bedH, 250);
    app->dialogs().setWorkspace(nullptr);
}

TEST(LocaleNumber, CellsInTheUsersLocale) {
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(parseLocaleNumber(german, "0,4"), 0.4);
    // In German the dot groups thousands, so this is one thousand two hundred and not 1.2.
    EXPECT_EQ(parseLocaleNumber(german, "1.200"), 1200);
    EXPECT_EQ(parseLocaleNumber(german, "abc"), std::nullopt);
    EXPECT_EQ(formatLocaleNumber(german, 0.4, 3), QStringLiteral("0,4"));
    EXPECT_EQ(formatLocaleNumber(german, 1200, 3), QStringLiteral("1.200"));
    // The last argument is an upper limit on decimals: 0.12345 is cut to three places, while 0.4
    // above is not padded with zeros.
    EXPECT_EQ(formatLocaleNumber(german, 0.12345, 3), QStringLiteral("0,123"));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(formatGroupedInteger(english, 115200), QStringLiteral("115,200"));
    // The value is beyond the range of a double, so it counts as no number instead of becoming
    // infinity.
    EXPECT_EQ(parseLocaleNumber(english, "1e400"), std::nullopt);
}

TEST_F(DeviceSettingsViewTest, EditTextOkRetypesTheElement) {
    start();
    MacWS& ws = app->workspace();
    DesignElement text;
    text.id = "t";
    text.type = "text";
    text.x = 20;
    text.y = 30;
    text.text = "Hi";
    text.fontSize = 10;
    // The box is measured from the text and font size, so the element starts with its true height
    // and the position check at the end has a sound base.
    const Gcode::TextSize size = Gcode::measureText(text);
    text.w = size.width;
    text.h = size.height;
    ws.addElement(false, text);
    // The dialog takes its element and starting text from the preferences, so both are set before
    // it is constructed.
    app->prefs().setTextDialogId("t");
    app->prefs().setTextDialogDraft("Hi");
    ws.setSheet("textdlg");

    MacTextDialog dialog(*store, app->prefs(), ws);
    dialog.show();
    settle();
    EXPECT_EQ(dialog.size(), QSize(460, 300));
    EXPECT_EQ(dialog.editor()->toPlainText(), QStringLiteral("Hi"));
    // New text goes in at the cursor, so it is moved behind "Hi" first. Return adds a line here
    // and does not press OK.
    dialog.editor()->moveCursor(QTextCursor::End);
    QTest::keyClick(dialog.editor(), Qt::Key_Return);
    QTest::keyClicks(dialog.editor(), "there");
    saveShot(dialog, "edit-text-en-light.png");
    QTest::mouseClick(dialog.footer()->okButton(), Qt::LeftButton);
    settle();
    const DesignElement& after =
        *std::find_if(ws.project()->elements.begin(), ws.project()->elements.end(),
                      [](const DesignElement& e) { return e.id == "t"; });
    EXPECT_EQ(after.text, "Hi\nthere");
    EXPECT_EQ(after.x, 20);
    // The sum y + h is kept when the text grows. If the height went from 10 to 25, y would move
    // from 30 to 15, and the sum would stay 40.
    EXPECT_NEAR(after.y + after.h, 30 + size.height, 1e-9);
    EXPECT_EQ(ws.sheet(), std::nullopt);
    // Closing clears the element's id along with the sheet, so no finished edit is left behind in
    // the preferences.
    EXPECT_EQ(app->prefs().textDialogId(), std::nullopt);
}

}  // namespace
}  // namespace pelkor::test
