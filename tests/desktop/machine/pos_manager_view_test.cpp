// pos_manager_view_test.cpp - The saved-positions manager as a window: opened by the Move tab's
// Manage, Escape drops the edits, Return stores them, clicks on rows, and its pictures.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "desktop/house/lb_num.h"
#include "desktop/house/lb_switch.h"
#include "desktop/machine/move_panel_view.h"
#include "desktop/machine/pos_manager_view.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/machine/mac_jog.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/model/machine/pos_manager.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shot_file.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "desktop/ui_fixture.h"

namespace pelkor {
namespace {

using test::saveShot;

// Tests the saved-positions dialog by clicking and typing in it, then comparing three places: the
// dialog's draft, the list held by the fixture's MacMove, and what a fresh MacMove reads from the
// same key-value store. Edits stay in the draft until Return accepts the dialog; Escape rejects it
// and leaves the other two untouched. A test opens the dialog through openManager() and deletes it
// before opening the next, because the fixture tracks only one at a time.
class PosManagerViewTest : public test::UiTest {
  protected:
    PosManagerViewTest() {
        open();
        ws.setStore(store.get());
        ws.ensureProject();
        store->edit([](AppState& s) {
            s.settings.language = "en";
            // A position added in the dialog starts from the machine's place, so the 42 turns up
            // again in the X field.
            s.device.mposX = 42;
            s.device.mposY = 17.5;
        });
        EXPECT_TRUE(move.savePositions({MacSavedPos{"a", "Left corner", 0, 0, 0, false},
                                        MacSavedPos{"b", "Right", 300, 10, 2, true}}));
    }
    ~PosManagerViewTest() override {
        // The dialog refers to the store and to the move model, so it goes first. The QPointer is
        // null if a test has already deleted it, and deleting null does nothing.
        delete manager.data();
        ws.setStore(nullptr);
        // Palette and layout direction belong to the whole application, so they are put back or
        // the next test would inherit them.
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        applyLanguageDirection("en");
        settle();
    }
    // The QPointer does not own the dialog. A second call without a delete in between would lose
    // track of the first one.
    MacPosManager& openManager() {
        manager = new MacPosManager(*store, move);
        manager->show();
        manager->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(manager));
        settle();
        return *manager;
    }
    void clickRow(std::size_t i) {
        QTest::mouseClick(manager->rows().at(i), Qt::LeftButton);
        settle();
    }
    // Reads through a new MacMove over the same key-value store, so it counts what was stored and
    // not what the fixture's own move still holds in memory.
    std::size_t storedCount() {
        MacMove reread(kv, ws);
        return reread.positions().size();
    }

    MacArrange arrange{kv};
    MacWS ws{kv, LaunchArguments{}, arrange};
    MacMove move{kv, ws};
    QPointer<MacPosManager> manager;
};

TEST_F(PosManagerViewTest, EscapeDropsTheEditsAndReturnStoresThem) {
    openManager();
    EXPECT_EQ(manager->size(), QSize(640, 400));
    // Two saved positions make three rows: row 0 is not one of them, and row 1 selects "a".
    ASSERT_EQ(manager->rows().size(), 3u);
    EXPECT_FALSE(manager->deleteButton()->isEnabled());
    EXPECT_FALSE(manager->nameField()->isVisible()) << "the none text stands instead";

    clickRow(1);
    EXPECT_EQ(manager->model().selectedId(), "a");
    EXPECT_TRUE(manager->nameField()->isVisible());
    EXPECT_EQ(manager->nameField()->text(), QStringLiteral("Left corner"));
    QTest::mouseClick(manager->deleteButton(), Qt::LeftButton);
    settle();
    // The deletion shows in the rows at once but is only in the draft: after Escape both the model
    // and the store still count 2.
    EXPECT_EQ(manager->rows().size(), 2u);
    QTest::keyClick(manager, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(manager->isVisible());
    EXPECT_EQ(manager->result(), QDialog::Rejected);
    delete manager.data();
    EXPECT_EQ(move.positions().size(), 2u);
    EXPECT_EQ(storedCount(), 2u);

    openManager();
    clickRow(1);
    QTest::mouseClick(manager->deleteButton(), Qt::LeftButton);
    settle();
    QTest::mouseClick(manager->addButton(), Qt::LeftButton);
    settle();
    // After the deletion the draft holds one position, and the added one comes up as "Pos 2".
    EXPECT_EQ(manager->nameField()->text(), QStringLiteral("Pos 2"));
    EXPECT_EQ(manager->xField()->value(), 42);
    manager->nameField()->setFocus();
    manager->nameField()->selectAll();
    QTest::keyClicks(manager->nameField(), "Window");
    QTest::keyClick(manager->nameField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(manager->result(), QDialog::Accepted);
    // One deleted and one added leaves 2 again, the same count as after Escape, so the names have
    // to tell the two outcomes apart.
    ASSERT_EQ(move.positions().size(), 2u);
    EXPECT_EQ(move.positions()[0].name, "Right");
    EXPECT_EQ(move.positions()[1].name, "Window");
    EXPECT_EQ(move.positions()[1].x, 42);
    EXPECT_EQ(storedCount(), 2u);
}

TEST_F(PosManagerViewTest, TheMoveTabsManageButtonOpensIt) {
    MacJog jog{ws, move};
    MacMovePanel panel(*store, ws, jog, 1.0);
    panel.show();
    settle();
    ASSERT_NE(panel.manageButton(), nullptr);
    EXPECT_EQ(panel.manageButton()->text(), QStringLiteral("Manage"));
    QTest::mouseClick(panel.manageButton(), Qt::LeftButton);
    settle();
    ASSERT_NE(panel.manager(), nullptr);
    EXPECT_TRUE(panel.manager()->isVisible());
    // The draft holds just the two saved positions, without the extra row the list shows.
    EXPECT_EQ(panel.manager()->model().draft().size(), 2u);
    // This dialog was opened by the panel and is not in the fixture's pointer, so the fixture
    // would not delete it. It goes while the panel and the jog model still exist.
    delete panel.manager();
}

TEST_F(PosManagerViewTest, PicturesInEnglishLightChineseDarkAndArabicDark) {
    openManager();
    clickRow(2);
    saveShot(*manager, "pos_manager_en_light.png");
    delete manager.data();

    for (const char* language : {"zh", "ar"}) {
        store->edit([&](AppState& s) {
            s.settings.language = language;
            s.settings.theme = "dark";
        });
        // The palette and the direction are set by hand in addition to the stored settings, and
        // before the window is built.
        applyInterfaceStyle(InterfaceStyle::Dark);
        applyLanguageDirection(language);
        openManager();
        clickRow(1);
        if (std::string(language) == "zh") {
            EXPECT_EQ(manager->deleteButton()->text(), QStringLiteral("删除"));
            saveShot(*manager, "pos_manager_zh_dark.png");
        } else {
            EXPECT_EQ(manager->layoutDirection(), Qt::RightToLeft);
            saveShot(*manager, "pos_manager_ar_dark.png");
        }
        // Deleted in each pass, as openManager() overwrites the pointer.
        delete manager.data();
    }
}

}  // namespace
}  // namespace pelkor
