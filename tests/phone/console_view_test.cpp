// console_view_test.cpp - The console sheet over the live session: Send hands the line over and
// empties the field, the session's refusals show as banners, Return does nothing, newest first.
#include "phone/device/console_view.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "desktop/ui_fixture.h"
#include "device/session_fixture.h"
#include "phone/main_tab_view.h"

namespace pelkor {
namespace {

// Puts the console view on a store with a session behind it, so a sent line travels to the machine
// and its reply comes back through the store's log.
class ConsoleViewTest : public test::SessionTest {
  protected:
    ConsoleViewTest() {
        // Qt needs its application object before the first widget is constructed, and the session
        // fixture isn't a widget test by itself.
        test::qtApp();
        view = std::make_unique<ConsoleView>(*store, [this] { ++closes; });
        view->resize(400, 560);
        view->show();
        settleUi();
    }
    // The view goes first, so whatever stopping the session still changes in the store finds no
    // widget listening.
    ~ConsoleViewTest() override {
        view.reset();
        stopSession();
    }
    void settleUi() { test::settleQt(executor); }
    // Sends real key events, so the field needs the focus first. The text is read as Latin-1,
    // which is enough for G-code.
    void type(const char* text) {
        view->field()->setFocus();
        QTest::keyClicks(view->field(), QString::fromLatin1(text));
    }
    void send() {
        QTest::mouseClick(view->sendButton(), Qt::LeftButton);
        settleUi();
    }

    std::unique_ptr<ConsoleView> view;
    int closes = 0;
};

TEST_F(ConsoleViewTest, WithoutAMachineSendAsksToConnectAndEmptiesTheField) {
    EXPECT_EQ(view->field()->placeholderText(), QStringLiteral("Send GRBL commands…"));
    type("G90");
    send();
    EXPECT_EQ(store->flash(), "Connect device first");
    EXPECT_TRUE(view->field()->text().isEmpty());
    QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
}

TEST_F(ConsoleViewTest, ReturnDoesNothingAndABlankSendIsRefused) {
    connectSimulator();
    settleUi();
    // Connecting may log lines of its own. Clearing them makes the empty log below prove that
    // Return sent nothing.
    clearConsole();
    type("G91");
    QTest::keyClick(view->field(), Qt::Key_Return);
    settleUi();
    EXPECT_EQ(view->field()->text(), QStringLiteral("G91"));
    EXPECT_TRUE(store->state().consoleLog.empty());

    // "G91" is still in the field, so it's cleared to make a blank send. The old flash is dropped
    // too, so the message checked next must come from this click.
    view->field()->clear();
    store->setFlash(std::nullopt);
    send();
    EXPECT_EQ(store->flash(), "Invalid command");

    type("G90");
    send();
    EXPECT_TRUE(view->field()->text().isEmpty());
    // The reply arrives later than the click. The command at index 1 means that something newer
    // already stands at index 0; the size is tested first so the index is valid.
    ASSERT_TRUE(settle([&] {
        const auto& log = store->state().consoleLog;
        return log.size() >= 2 && log[1] == "> G90";
    }));
    settleUi();
    // Newest first: the reply above the command.
    const QStringList lines = view->logView()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("< ok"));
    EXPECT_EQ(lines[1], QStringLiteral("> G90"));

    const std::filesystem::path file =
        std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) / "console_sheet_en_light.png";
    EXPECT_TRUE(view->grab().save(QString::fromStdString(file.string()), "PNG"));
}

TEST_F(ConsoleViewTest, TheTabViewsConsoleSheetIsTheConsole) {
    // Removes the fixture's own console, leaving the one in the sheet as the single console on
    // this store.
    view.reset();
    MainTabView tabs(*store);
    tabs.model().openConsole();
    settleUi();
    QDialog* sheet = tabs.sheet(MainTabPresentation::Console);
    ASSERT_NE(sheet, nullptr);
    // Looks the panel up by object name, and checks that the placeholder isn't there in its place.
    EXPECT_NE(sheet->findChild<QWidget*>(QStringLiteral("consoleSheet")), nullptr);
    EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("panelPlaceholder")), nullptr);
}

}  // namespace
}  // namespace pelkor
