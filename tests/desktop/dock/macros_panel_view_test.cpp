// macros_panel_view_test.cpp - The Macros tab and its editor as widgets: add through the editor,
// run, edit, cancel, delete, and pictures of the panel and the editor.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "desktop/dock/macro_editor_view.h"
#include "desktop/dock/macros_panel_view.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/dock/macros_panel.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/model/machine/macro_run.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shot_file.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "desktop/ui_fixture.h"

namespace pelkor {
namespace {

using test::saveShot;

using namespace std::chrono_literals;

// Drives the macros panel and the editor it opens with mouse clicks and key presses, then reads
// the outcome from the widgets, the macro list in the move model and the texts the fake device
// session was sent. Each test begins with show(), which writes language, theme and machine state
// into the store and then builds workspace, move model, runner and panel in that order, later ones
// from earlier ones. Teardown lets go of them from the panel backwards. Delayed sends run on the
// fixture's executor, so a test moves time on by hand.
class MacrosPanelViewTest : public test::UiTest {
  protected:
    MacrosPanelViewTest() { open(); }
    // The panel goes first because it was built from the runner and the move model, and the move
    // model from the workspace. The workspace is only detached from the store here and is
    // destroyed afterwards as a member. Style and language direction are not set on the panel
    // itself, so they are put back for the next test.
    ~MacrosPanelViewTest() override {
        panel.reset();
        runner.reset();
        move.reset();
        if (ws) {
            ws->setStore(nullptr);
        }
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        applyLanguageDirection("en");
        settle();
    }
    void show(const std::string& language, const std::string& theme) {
        store->edit([&](AppState& s) {
            s.settings.language = language;
            s.settings.theme = theme;
            s.device.connected = true;
            s.device.state = "Idle";
        });
        applyInterfaceStyle(theme == "dark" ? InterfaceStyle::Dark : InterfaceStyle::Light);
        applyLanguageDirection(language);
        ws = std::make_unique<MacWS>(kv, LaunchArguments{}, arrange);
        ws->setStore(store.get());
        move = std::make_unique<MacMove>(kv, *ws);
        runner = std::make_unique<MacroRunner>(*store);
        panel = std::make_unique<MacMacrosPanel>(*store, *move, *runner, 1.0);
        panel->resize(380, 420);
        panel->show();
        settle();
    }
    // The cast is unchecked, so it holds only while the fixture's store runs on a
    // FakeDeviceSession.
    test::FakeDeviceSession& session() {
        return *static_cast<test::FakeDeviceSession*>(&store->device());
    }
    // Looks a widget up by its object name and gives null when there is none, which the tests use
    // to prove that a widget is gone.
    template <class T>
    T* child(const char* name) {
        return panel->findChild<T*>(QString::fromLatin1(name));
    }
    // A failed ASSERT here leaves only this helper, and the calling test goes on. settle() follows
    // so that widgets changed by the click are up to date before the next lookup.
    void click(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    // Declared before the workspace that is built from it, so it is also destroyed after it.
    MacArrange arrange{kv};
    std::unique_ptr<MacWS> ws;
    std::unique_ptr<MacMove> move;
    std::unique_ptr<MacroRunner> runner;
    std::unique_ptr<MacMacrosPanel> panel;
};

TEST_F(MacrosPanelViewTest, AMacroIsAddedInTheEditorRunEditedAndDeleted) {
    show("en", "light");
    EXPECT_NE(child<QLabel>("macrosEmpty"), nullptr);
    EXPECT_EQ(panel->addButton()->toolTip(), QStringLiteral("Add macro"));

    click(panel->addButton());
    MacMacroEditor* editor = panel->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Macro 1"));
    EXPECT_TRUE(move->macros().empty()) << "only Save adds it";
    // With the whole default name selected, typing replaces "Macro 1" instead of adding to it.
    editor->nameField()->selectAll();
    QTest::keyClicks(editor->nameField(), "Corner");
    editor->gcodeField()->setFocus();
    QTest::keyClicks(editor->gcodeField(), "G0 X0");
    QTest::keyClick(editor->gcodeField(), Qt::Key_Return);
    QTest::keyClicks(editor->gcodeField(), "M5");
    saveShot(*editor, "macro_editor_en_light.png");
    click(editor->saveButton());
    ASSERT_EQ(move->macros().size(), 1u);
    EXPECT_EQ(move->macros()[0].name, "Corner");
    EXPECT_EQ(move->macros()[0].gcode, "G0 X0\nM5");
    EXPECT_EQ(panel->editor(), nullptr);
    EXPECT_EQ(child<QLabel>("macrosEmpty"), nullptr);
    // The preview puts a macro on one line, so the line break between "G0 X0" and "M5" shows as a
    // middle dot.
    EXPECT_EQ(child<QLabel>("macroPreview")->toolTip(), QStringLiteral("G0 X0 \u00B7 M5"));

    // Run: the lines go out 120 ms apart.
    click(child<QPushButton>("macroRun"));
    EXPECT_EQ(session().sentTexts, (std::vector<std::string>{"G0 X0"}));
    executor.advance(120ms);
    EXPECT_EQ(session().sentTexts, (std::vector<std::string>{"G0 X0", "M5"}));

    // Edit then Cancel changes nothing.
    click(child<QPushButton>("macroEdit"));
    ASSERT_NE(panel->editor(), nullptr);
    QTest::keyClicks(panel->editor()->nameField(), " 2");
    click(panel->editor()->cancelButton());
    EXPECT_EQ(move->macros()[0].name, "Corner");

    // No machine: Run is disabled.
    store->edit([](AppState& s) { s.device.connected = false; });
    // The button follows the store only after pending work has run.
    settle();
    EXPECT_FALSE(child<QPushButton>("macroRun")->isEnabled());

    // The machine is still disconnected here, so this also shows that deleting needs no
    // connection.
    click(child<QToolButton>("macroDelete"));
    EXPECT_TRUE(move->macros().empty());
    EXPECT_NE(child<QLabel>("macrosEmpty"), nullptr);
}

TEST_F(MacrosPanelViewTest, PicturesInEnglishLightAndChineseDark) {
    const auto fill = [this] {
        move->saveMacros({MacMacro{"m1", "Frame corner", "G0 X0 Y0\nG0 X100"},
                          MacMacro{"m2", "Air off", "M9"},
                          MacMacro{"m3", "Home and unlock", "$H\n$X\nG90 ; absolute"}});
        settle();
    };
    show("en", "light");
    fill();
    EXPECT_EQ(panel->findChildren<QPushButton*>(QStringLiteral("macroRun")).size(), 3);
    saveShot(*panel, "macros_panel_en_light.png");

    // The second show() replaces the workspace, move model and runner, so the panel built from the
    // old ones has to go first.
    panel.reset();
    show("zh", "dark");
    // fill() is not called again: the macros saved above have to reach the new move model by
    // themselves, or this lookup would give null.
    EXPECT_EQ(child<QPushButton>("macroRun")->text(), QStringLiteral("运行"));
    saveShot(*panel, "macros_panel_zh_dark.png");
}

}  // namespace
}  // namespace pelkor
