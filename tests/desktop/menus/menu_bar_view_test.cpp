// menu_bar_view_test.cpp - The main window's menu bar over the simulated machine: keys and rows
// reach the workspace, Run GCode asks to start, Escape and Home reach the machine, the grid
// prompt, the About sheet and the hover card; screenshots of each.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "desktop/bars/mac_tool_strip_view.h"
#include "desktop/bars/mac_toolbar_view.h"
#include "desktop/bars/node_bar_view.h"
#include "desktop/bars/num_field.h"
#include "desktop/menus/mac_menu_bar.h"
#include "desktop/menus/mac_menu_host.h"
#include "desktop/menus/mac_tip_view.h"
#include "desktop/model/bars/mac_tool_strip.h"
#include "desktop/model/files/gcode_doc.h"
#include "desktop/shell/mac_about_view.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/root_view.h"
#include "desktop/shot_file.h"
#include "desktop/ui_fixture.h"
#include "device/session_fixture.h"
#include "i18n/mac_i18n.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;
using test::saveShot;

// Runs the whole application window over a simulated machine and works its menu bar by key
// presses, triggered actions and dialogs, reading the outcome from the workspace, the store, the
// console log and the tip model. Menu state is refreshed after changes and not during them, so
// tests settle the event loop, or flush the bar, before they look at an action. Hover cards depend
// on time, which the tests advance by hand on the executor. The template helper finds the window's
// menu bar, menu host and tip overlay by dynamic_cast over direct children, taking the first
// match.
template <class T>
T* ownedBy(QObject& parent) {
    for (QObject* child : parent.children()) {
        if (auto* found = dynamic_cast<T*>(child)) {
            return found;
        }
    }
    return nullptr;
}

class MenuBarViewTest : public test::SessionTest {
  protected:
    MenuBarViewTest() {
        test::qtApp();
        store->edit([](AppState& s) {
            s.onboardingDone = true;
            // Language and theme are fixed because the tests compare English texts and name their
            // pictures after both.
            s.settings.language = "en";
            s.settings.theme = "light";
        });
        const SharedProject project = store->createProject("Menus");
        // One 10 by 10 square at (20, 20) with the id "sq" is the starting point the tests count
        // and measure from.
        store->editProject(project->id, [](Project& p) {
            DesignElement square;
            square.id = "sq";
            square.type = "rect";
            square.x = 20;
            square.y = 20;
            square.w = 10;
            square.h = 10;
            p.elements = {square};
        });
        app = std::make_unique<PELKORApp>(*store);
        main = &app->showMainWindow();
        main->resize(1400, 900);
        main->show();
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main));
        settleUi();
    }
    ~MenuBarViewTest() override {
        // The window belongs to the application, so the main pointer must not be used after this.
        app.reset();
        settleUi();
        stopSession();
    }
    void settleUi() { test::settleQt(executor); }
    MacMenuBar& bar() { return *ownedBy<MacMenuBar>(*main); }
    MacMenuHost& host() { return *ownedBy<MacMenuHost>(*main); }
    QAction* action(const char* id) {
        QAction* a = bar().action(id);
        EXPECT_NE(a, nullptr) << id;
        return a;
    }
    // The menu opened under its title, drawn into a picture.
    void shootMenu(const char* id, const std::string& file) {
        QMenu* menu = bar().menu(id);
        ASSERT_NE(menu, nullptr);
        // popup() returns at once, unlike exec(), so the menu can be drawn while it is open.
        menu->popup(main->mapToGlobal(QPoint(10, 30)));
        settleUi();
        saveShot(*menu, file);
        menu->hide();
        settleUi();
    }

    std::unique_ptr<PELKORApp> app;
    MainWindow* main = nullptr;
};

TEST_F(MenuBarViewTest, KeysAndRowsReachTheWorkspace) {
    MacWS& ws = app->workspace();
    ASSERT_NE(main->menuBar()->findChild<QMenu*>(QStringLiteral("menu.file")), nullptr);
    EXPECT_EQ(main->menuBar()->findChild<QMenu*>(QStringLiteral("menu.view")), nullptr);

    QTest::keyClick(main, Qt::Key_A, Qt::ControlModifier);
    settleUi();
    EXPECT_EQ(ws.sel(), IdSet{"sq"});
    // Brings the actions up to date with the selection at once, so that isEnabled() answers for
    // the present state.
    bar().flush();
    EXPECT_TRUE(action("edit.copy")->isEnabled());

    QTest::keyClick(main, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(main, Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    settleUi();
    const Project& p = *store->activeProject();
    ASSERT_EQ(p.elements.size(), 2u);
    // The copy keeps the original's x of 20; a paste with an offset would move it.
    EXPECT_EQ(p.elements[1].x, 20) << "pasted in place";
    EXPECT_EQ(ws.sel().size(), 1u);

    // One trigger has to change three things: the menu model, the stored preference and the check
    // mark.
    action("window.rulers")->trigger();
    settleUi();
    EXPECT_FALSE(app->menu().showRulers());
    EXPECT_EQ(store->keyValueStore().getBool("mac.showRulers"), false);
    EXPECT_FALSE(action("window.rulers")->isChecked());

    // Many changes in one turn: one refresh.
    const int before = bar().refreshes();
    for (int i = 0; i < 50; ++i) {
        // Alternates between empty and "sq", so each of the 50 calls is a real change. They must
        // still merge into a single refresh.
        ws.setSel(i % 2 == 0 ? IdSet{} : IdSet{"sq"});
    }
    settleUi();
    EXPECT_EQ(bar().refreshes(), before + 1);
    saveShot(*main, "menu-bar-window-en-light.png");
    shootMenu("file", "menu-file-en-light.png");
    shootMenu("tools", "menu-tools-en-light.png");
}

TEST_F(MenuBarViewTest, ArrowAndPageKeysGoToAFocusedFieldNotToTheMenu) {
    MacWS& ws = app->workspace();
    ws.setSel({"sq"});
    settleUi();
    // Reads the element from the active project anew on each call and returns a copy, so values
    // from before and after an edit can be compared.
    const auto square = [this] { return store->activeProject()->elements.at(0); };
    // Without a field in focus Up nudges the selection through the menu.
    main->setFocus();
    settleUi();
    QTest::keyClick(main, Qt::Key_Up);
    settleUi();
    // Shows first that Up does reach the menu when no field has the focus; otherwise the checks
    // below would pass even with a dead shortcut. Up makes y larger, so y grows upward in the
    // project.
    ASSERT_GT(square().y, 20);
    const DesignElement before = square();

    // The property bar's first number field, the X position.
    QLineEdit* field = nullptr;
    // NumField has no meta-object of its own: findChildren<NumField*> would match any widget.
    for (QWidget* w : main->findChildren<QWidget*>()) {
        auto* num = dynamic_cast<NumField*>(w);
        // Skips hidden and read-only fields, as the test needs one that can take the focus and the
        // keys.
        if (num && num->isVisible() && !num->field()->isReadOnly()) {
            field = num->field();
            break;
        }
    }
    ASSERT_NE(field, nullptr);
    field->setFocus();
    settleUi();
    // If the focus had not moved, the keys below would test the wrong widget.
    ASSERT_EQ(QApplication::focusWidget(), field);
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown}) {
        QTest::keyClick(field, key);
        QTest::keyClick(field, key, Qt::ShiftModifier);
    }
    settleUi();
    EXPECT_EQ(square().y, before.y) << "the menu nudged the selection";

    // A list takes its keys too: Down moves its current row, not the selection.
    QComboBox* box = nullptr;
    for (auto* combo : main->findChildren<QComboBox*>()) {
        // Down needs a further row to go to, so a list with a single entry will not do.
        if (combo->isVisible() && combo->isEnabled() && combo->count() > 1) {
            box = combo;
            break;
        }
    }
    ASSERT_NE(box, nullptr);
    // Starts at row 0 so that one Down must give exactly row 1.
    box->setCurrentIndex(0);
    box->setFocus();
    settleUi();
    QTest::keyClick(box, Qt::Key_Down);
    settleUi();
    EXPECT_EQ(box->currentIndex(), 1);
    EXPECT_EQ(square().y, before.y);
}

TEST_F(MenuBarViewTest, ALanguageRenamesTheMenusRightToLeftInArabic) {
    action("lang.ar")->trigger();
    settleUi();
    EXPECT_EQ(store->state().settings.language, "ar");
    EXPECT_EQ(bar().menu("file")->title(), QStringLiteral("ملف"));
    EXPECT_EQ(action("edit.undo")->text().isEmpty(), false);
    // The Arabic wording is left open: the text must exist and must no longer be the English one.
    EXPECT_NE(action("edit.undo")->text(), QStringLiteral("Undo"));
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    // The dot marks the language in use.
    EXPECT_TRUE(action("lang.ar")->text().contains(QStringLiteral("•")));
    shootMenu("languages", "menu-languages-ar-light.png");
    // Switching back shows that the same menu is renamed in both directions, not just once.
    action("lang.en")->trigger();
    settleUi();
    EXPECT_EQ(bar().menu("file")->title(), QStringLiteral("File"));
}

TEST_F(MenuBarViewTest, RunGcodeImportsTheFileAndAsksToStart) {
    bar().flush();
    // Checked before connecting, so the enabled state further down is known to come from the
    // machine.
    EXPECT_FALSE(action("file.runGcode")->isEnabled()) << "no machine";
    connectSimulator();
    settleUi();
    ASSERT_TRUE(action("file.runGcode")->isEnabled());
    const std::filesystem::path file = temp.path() / "square.gcode";
    GcodeDoc{"G21\nG90\nG1 X10 Y10 F600\nM5\n"}.write(file);
    action("file.runGcode")->trigger();
    settleUi();
    // The dialog does not block: trigger() has returned, and the host hands out the open dialog.
    QFileDialog* dialog = host().runDialog();
    ASSERT_NE(dialog, nullptr);
    // Typed into the focused name field (selectFile leaves a focused field alone).
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(file.string()));
    // accept() is protected in QFileDialog but public in QDialog. The call through the base is
    // virtual and still runs the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept();
    // The import goes on after the dialog has closed, so the executor runs until the workspace
    // asks to confirm the start.
    ASSERT_TRUE(executor.runUntil([&] { return app->workspace().confirmStart(); }));
    settleUi();
    EXPECT_TRUE(app->workspace().sel().empty());
    EXPECT_FALSE(app->menu().showRunGcode());
}

TEST_F(MenuBarViewTest, EscapeCancelsTheJogAndHomeSendsDollarH) {
    connectSimulator();
    // Exit Tool needs a tool to leave, so another one than "select" is chosen first.
    app->workspace().setTool("trim");
    settleUi();
    clearConsole();
    bar().flush();
    EXPECT_TRUE(action("tools.exit")->isEnabled());
    // Qt draws the text after a tab in the shortcut column of the menu.
    EXPECT_TRUE(action("tools.exit")->text().endsWith(QStringLiteral("\tEsc")));
    QTest::keyClick(main, Qt::Key_Escape);
    EXPECT_TRUE(settle([&] { return consoleHas("> jog cancel (0x85)"); }));
    settleUi();
    // The same key press that cancelled the jog has also left the tool.
    EXPECT_EQ(app->workspace().tool(), "select");

    ASSERT_TRUE(action("laser.home")->isEnabled());
    // $H is the controller's homing command.
    action("laser.home")->trigger();
    EXPECT_TRUE(settle([&] { return consoleHas("> $H"); }));
}

TEST_F(MenuBarViewTest, TheGridPromptCopiesTheSelection) {
    app->workspace().setSel({"sq"});
    settleUi();
    ASSERT_TRUE(action("tools.gridArray")->isEnabled());
    action("tools.gridArray")->trigger();
    settleUi();
    QDialog* prompt = host().gridPrompt();
    ASSERT_NE(prompt, nullptr);
    // The prompt is accepted with its defaults: 3 columns and a total of 6 elements make 2 rows,
    // the original included.
    EXPECT_EQ(prompt->findChild<QLineEdit*>(QStringLiteral("gridCols"))->text(), "3");
    saveShot(*prompt, "menu-grid-prompt-en-light.png");
    prompt->accept();
    settleUi();
    EXPECT_EQ(store->activeProject()->elements.size(), 6u);
    // The original stays selected along with its 5 copies.
    EXPECT_EQ(app->workspace().sel().size(), 6u);
    EXPECT_FALSE(app->menu().showGrid());
}

TEST_F(MenuBarViewTest, AboutShowsNameAndVersionInTheDarkTheme) {
    // Changes only the stored setting; the running application has to pick up the dark theme from
    // there.
    store->edit([](AppState& s) { s.settings.theme = "dark"; });
    settleUi();
    action("help.about")->trigger();
    settleUi();
    MacAboutView* about = nullptr;
    // The About view sits inside a top-level window of its own, so the visible ones are searched.
    // Once a view is found, the null check keeps it.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        for (QWidget* child : w->findChildren<QWidget*>()) {
            if (about == nullptr && w->isVisible()) {
                about = dynamic_cast<MacAboutView*>(child);
            }
        }
    }
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("aboutTitle"))->text(), "PELKOR Studio");
    EXPECT_TRUE(about->findChild<QLabel*>(QStringLiteral("aboutVersion"))
                    ->text()
                    .startsWith(QStringLiteral("Version ")));
    saveShot(*about->window(), "menu-about-en-dark.png");
}

TEST_F(MenuBarViewTest, ATipCardShowsAfterHalfASecond) {
    auto* view = dynamic_cast<MacWorkspaceView*>(main->rootView()->content());
    ASSERT_NE(view, nullptr);
    ToolbarButton* undo = nullptr;
    // Buttons are told apart by the tip id of their item, which does not change with the language.
    for (ToolbarButton* b : view->toolbar()->findChildren<ToolbarButton*>()) {
        if (b->item().tipId == "undo") {
            undo = b;
        }
    }
    ASSERT_NE(undo, nullptr);
    // The events are sent straight to the button, so the test does not depend on where the real
    // pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(undo, &enter);
    // Two advances bracket the delay: nothing at 400 ms, the card at 400 + 100 = 500 ms.
    executor.advance(400ms);
    settleUi();
    EXPECT_FALSE(app->tip().info());
    executor.advance(100ms);
    settleUi();
    ASSERT_TRUE(app->tip().info());
    EXPECT_EQ(app->tip().info()->key, "Ctrl+Z");
    EXPECT_EQ(app->tip().info()->detail, "Undo the last change");
    auto* card = ownedBy<MacTipOverlay>(*main);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    // The card is a child of the main window, so a grab of the window's corner includes it.
    saveShot(main->grab(QRect(0, 0, 500, 200)).toImage(), "menu-tip-card-en-light.png");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(undo, &leave);
    // The card may outlast the leave event for a moment, but has to be gone after 120 ms.
    executor.advance(120ms);
    settleUi();
    EXPECT_FALSE(card->isVisible());
}

// A submenu takes no key in Qt: the Nodes submenu's key opens the Tools menu with the submenu
// open in it, where its rows' letters work.
TEST_F(MenuBarViewTest, TheNodesKeyOpensTheNodesSubmenu) {
    QMenu* tools = bar().menu("tools");
    QMenu* nodes = bar().menu("tools.nodeCommands");
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(nodes, nullptr);
    EXPECT_FALSE(nodes->isVisible());
    // The key is Ctrl+Alt and the backquote.
    QTest::keyClick(main, Qt::Key_QuoteLeft, Qt::ControlModifier | Qt::AltModifier);
    settleUi();
    EXPECT_TRUE(tools->isVisible());
    // Polls while running the event loop, as the submenu may open later than the menu that holds
    // it.
    QTRY_VERIFY_WITH_TIMEOUT(nodes->isVisible(), test::kHangGuardMs);
    // The Nodes row must be the current one in Tools, as if the user had opened it from there.
    EXPECT_EQ(tools->activeAction(), nodes->menuAction());
    EXPECT_EQ(nodes->actions().front()->objectName(), QStringLiteral("tools.node.insert"));
    saveShot(*nodes, "menu-nodes-opened-en-light.png");
    // Closed from the inside out: Escape goes to the submenu first, then to the menu under it.
    QTest::keyClick(nodes, Qt::Key_Escape);
    QTest::keyClick(tools, Qt::Key_Escape);
    settleUi();
    EXPECT_FALSE(nodes->isVisible());
}

TEST_F(MenuBarViewTest, TheNodeBarsCardsNameTheCommandAndItsLetter) {
    auto* view = dynamic_cast<MacWorkspaceView*>(main->rootView()->content());
    ASSERT_NE(view, nullptr);
    auto* bar = dynamic_cast<MacNodeBar*>(view->nodeBar());
    ASSERT_NE(bar, nullptr);
    QAbstractButton* insert = bar->button("insert");
    ASSERT_NE(insert, nullptr);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(insert, &enter);
    executor.advance(500ms);
    settleUi();
    ASSERT_TRUE(app->tip().info());
    EXPECT_EQ(app->tip().info()->title, "Insert Node");
    // The card shows a bare letter with no modifier, unlike the "Ctrl+Z" of the toolbar's card.
    EXPECT_EQ(app->tip().info()->key, "I");
    EXPECT_FALSE(app->tip().info()->detail.empty());
    EXPECT_TRUE(app->tip().info()->side) << "beside the column, as for the tool strip";
}

// At 1366 x 768 the tool strip scrolls; a wheel turned over a resting pointer moves another
// tool under it, and the card names that tool.
TEST_F(MenuBarViewTest, AfterTheToolStripScrollsTheCardNamesTheToolUnderThePointer) {
    main->resize(1366, 768);
    settleUi();
    auto* view = dynamic_cast<MacWorkspaceView*>(main->rootView()->content());
    ASSERT_NE(view, nullptr);
    auto* scroll = view->toolStrip()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // The rest needs a strip too tall for the window; without a scroll range the wheel would move
    // nothing.
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the strip does not scroll";
    std::vector<std::pair<std::string, QAbstractButton*>> tools;
    for (const ToolStripEntry& e : toolStripEntries()) {
        // Entries without a button are left out, so the indexes below count buttons and not
        // entries.
        if (QAbstractButton* b = view->toolStrip()->button(e.id)) {
            tools.emplace_back(e.id, b);
        }
    }
    // Finds the tool whose button covers a screen point, or gives an empty string if the point
    // falls between buttons.
    const auto underPointer = [&](QPoint global) -> std::string {
        for (const auto& [id, b] : tools) {
            if (b->isVisible() && b->rect().contains(b->mapFromGlobal(global))) {
                return id;
            }
        }
        return {};
    };
    QAbstractButton* first = tools.at(1).second;
    // The point is kept in screen coordinates from before the scroll, so it stays put while the
    // buttons move beneath it.
    const QPoint pointer = first->mapToGlobal(first->rect().center());
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(first, &enter);
    executor.advance(500ms);
    settleUi();
    ASSERT_TRUE(app->tip().info());
    EXPECT_EQ(app->tip().info()->title, macWorkspaceText(tools.at(1).first));

    // An angle of 120 is one wheel notch, so -360 is three notches, and the sign scrolls toward
    // the end of the strip.
    QWheelEvent wheel(QPointF(first->mapFromGlobal(pointer)), QPointF(pointer), QPoint(),
                      QPoint(0, -360), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(first, &wheel);
    // A sent wheel event does not climb to the parents as a real one does: hand it on to the
    // strip's viewport as the button leaves it.
    QWidget* viewport = scroll->viewport();
    QWheelEvent onViewport(QPointF(viewport->mapFromGlobal(pointer)), QPointF(pointer), QPoint(),
                           QPoint(0, -360), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &onViewport);
    settleUi();
    ASSERT_GT(scroll->verticalScrollBar()->value(), 0);
    const std::string now = underPointer(pointer);
    ASSERT_FALSE(now.empty());
    // Another tool must have come under the pointer, or an unchanged card would pass the title
    // check.
    ASSERT_NE(now, tools.at(1).first);
    // No new enter event is sent: the card has to follow the scroll by itself, within 60 ms and
    // not after another full hover delay.
    executor.advance(60ms);
    settleUi();
    ASSERT_TRUE(app->tip().info());
    EXPECT_EQ(app->tip().info()->title, macWorkspaceText(now));
    // The tip's rectangle is in window coordinates, so the pointer is mapped into the window
    // before the two are compared.
    const QPoint corner = tools.at(0).second->window()->mapFromGlobal(pointer);
    EXPECT_TRUE(QRectF(app->tip().info()->rect.x, app->tip().info()->rect.y,
                       app->tip().info()->rect.width, app->tip().info()->rect.height)
                    .contains(corner))
        << "the card stands beside the tool now under the pointer";
    saveShot(main->grab(QRect(0, 0, 500, 768)).toImage(), "tool-strip-scrolled-card-en-light.png");
}

}  // namespace
}  // namespace pelkor
