// var_text_panel_view_test.cpp - The dock's variable-text panel offscreen: the empty state, the
// mode switch, typed numbers, Previous and Next as undo steps, a CSV file; its pictures.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include "desktop/dock/var_text_panel_view.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shot_file.h"
#include "desktop/style/theme_palette.h"
#include "desktop/tools/dlg_row_views.h"
#include "desktop/ui_fixture.h"
#include "desktop_model/workspace_fixture.h"
#include "platform/temp_dir.h"

namespace pelkor::test {
namespace {

using test::saveShot;

// Opens the variable-text panel on a small project and works it with mouse and keyboard, checking
// the widgets, the element in the store and the size of the undo stack against each other.
// openPanel() puts one text, "t", and one image, "img", into the project, selects the text and
// only then builds the panel, so every test starts with the editor filled in. Changes made in the
// panel end up in the element's text and its variable-text settings, which element() reads back
// from the store.
class VarTextPanelViewTest : public UiTest {
  protected:
    // The panel goes before the workspace it was built from is detached. The workspace is null if
    // a test stops before openPanel() has made it, hence the check.
    ~VarTextPanelViewTest() override {
        panel.reset();
        if (ws) {
            ws->setStore(nullptr);
        }
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        settle();
    }
    void openPanel(const std::string& language = "en", const std::string& theme = "light") {
        openWorkspaceStore(language, theme, [](Project& p) {
            DesignElement text = textAt("t", 20, 30, "Tag");
            text.fontFamily = "DejaVu Sans";
            p.elements = {text, imageAt("img", 100, 40, 30, 20)};
        });
        applyInterfaceStyle(theme == "dark" ? InterfaceStyle::Dark : InterfaceStyle::Light);
        ws = std::make_unique<MacWS>(kv, LaunchArguments{}, arrange);
        ws->setStore(store.get());
        ws->setSel({"t"});
        panel = std::make_unique<MacVarTextPanel>(*store, *ws, 1.0);
        panel->resize(360, 720);
        panel->show();
        // Typing needs a window that is really showing, so this waits for it. A failed ASSERT
        // leaves openPanel() but not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        settle();
    }
    // Searches the active project afresh on each call. The reference points into the store's
    // project, so use it at once and do not keep it across an edit. An unknown id throws, which
    // fails the test.
    const DesignElement& element(const std::string& id) const {
        for (const DesignElement& e : store->activeProject()->elements) {
            if (e.id == id) {
                return e;
            }
        }
        throw std::out_of_range(id);
    }
    // Selecting the old number first makes the typed digits replace it, and Return commits the
    // entry as a user would.
    void typeNumber(QSpinBox* field, const char* text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }

    MacArrange arrange{kv};
    std::unique_ptr<MacWS> ws;
    std::unique_ptr<MacVarTextPanel> panel;
    TempDir tmp;
};

TEST_F(VarTextPanelViewTest, EmptyUnlessOneTextIsSelected) {
    openPanel();
    EXPECT_TRUE(panel->editor()->isVisible());
    // One of the two selected elements is a text, but the panel wants exactly one element. The
    // image alone, further down, covers the other case: one element of the wrong kind.
    ws->setSel({"t", "img"});
    settle();
    EXPECT_TRUE(panel->emptyState()->isVisible());
    EXPECT_FALSE(panel->editor()->isVisible());
    saveShot(*panel, "var_text_panel_empty_en_light.png");
    ws->setSel({"img"});
    settle();
    EXPECT_TRUE(panel->emptyState()->isVisible());
}

TEST_F(VarTextPanelViewTest, SerialNumbersStepOneUndoAtATime) {
    openPanel();
    EXPECT_EQ(panel->templateField()->text(), QStringLiteral("Tag"));
    EXPECT_FALSE(panel->startField()->isVisible());
    QTest::mouseClick(panel->modeSegments()->button(1), Qt::LeftButton);
    settle();
    EXPECT_TRUE(panel->startField()->isVisible());
    // The template has no placeholder, so the number is added at its end, padded to three digits:
    // "Tag" and 1 give "Tag001".
    EXPECT_EQ(panel->previewLabel()->text(), QStringLiteral("Tag001"));
    // The count goes up to 9999 although numbers are padded to three digits, so the padding does
    // not limit the range.
    EXPECT_EQ(panel->countLabel()->text(), QStringLiteral("9999 values"));
    EXPECT_EQ(element("t").text, "Tag001");
    // The element's text now holds the result, while the template is kept apart and stays as
    // typed. Otherwise the next step would add a number to "Tag001".
    EXPECT_EQ(panel->templateField()->text(), QStringLiteral("Tag"));

    // 20 is over the limit for digits, and both the element and the field end up at 12.
    typeNumber(panel->digitsField(), "20");
    EXPECT_EQ(element("t").vt->digits, 12);
    EXPECT_EQ(panel->digitsField()->value(), 12);
    typeNumber(panel->digitsField(), "4");
    typeNumber(panel->currentField(), "1000");
    EXPECT_EQ(panel->currentField()->text(), QStringLiteral("1000"));  // no grouping
    // Taken after the typed numbers, so that only the button clicks below are counted.
    const std::size_t before = ws->undoStack().size();
    QTest::mouseClick(panel->nextButton(), Qt::LeftButton);
    EXPECT_EQ(element("t").text, "Tag1001");
    QTest::mouseClick(panel->previousButton(), Qt::LeftButton);
    // From 1000, Next gives 1001 and two Previous clicks give 1000 and then 999, which four-digit
    // padding writes as 0999. Each click adds its own undo step, three in all.
    QTest::mouseClick(panel->previousButton(), Qt::LeftButton);
    EXPECT_EQ(element("t").text, "Tag0999");
    EXPECT_EQ(ws->undoStack().size(), before + 3);
    // Undo takes back only the last click, from 0999 to 1000, and not the whole run of clicks.
    ws->undo();
    EXPECT_EQ(element("t").text, "Tag1000");
    saveShot(*panel, "var_text_panel_serial_en_light.png");

    QTest::mouseClick(panel->resetButton(), Qt::LeftButton);
    EXPECT_EQ(element("t").vt->current, 1);

    panel->templateField()->setFocus();
    // The template follows each key press, with no Return needed.
    QTest::keyClicks(panel->templateField(), "-");
    EXPECT_EQ(element("t").vt->templateText, "Tag-");
    EXPECT_EQ(ws->undoStack().size(), before + 3);  // three steps, one undone, Reset; typing none
}

TEST_F(VarTextPanelViewTest, CsvColumnsFromAChosenFile) {
    openPanel();
    const std::filesystem::path file = tmp.path() / "names.csv";
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the panel reads it. The first line names the columns, and semicolons
    // separate the fields.
    std::ofstream(file) << "name;city\nAnn;Oslo\nBob;Rome\n";
    // Stands in for the file dialog, which would wait for a user. The lambda refers to the local
    // file path, so it must not be called after the test body ends.
    panel->setChooseFile([&] { return QString::fromStdString(file.string()); });
    QTest::mouseClick(panel->modeSegments()->button(2), Qt::LeftButton);
    settle();
    panel->templateField()->setFocus();
    panel->templateField()->selectAll();
    // Uses both ways to name a column, by header and by position. Positions count from 0, so %1 is
    // the second column, city.
    QTest::keyClicks(panel->templateField(), "{name} from %1");
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("loadCsv")), Qt::LeftButton);
    settle();
    const std::vector<QLabel*> lines = panel->columnLabels();
    ASSERT_EQ(lines.size(), 2u);
    // Each line shows the position, the header name and the value in the current row.
    EXPECT_EQ(lines[0]->text(), QStringLiteral("%0  {name}  → Ann"));
    EXPECT_EQ(lines[1]->text(), QStringLiteral("%1  {city}  → Oslo"));
    // Rows count from 1 and leave out the header line, so row 1 is Ann and Next moves on to row 2,
    // Bob.
    EXPECT_EQ(panel->csvRowField()->value(), 1);
    EXPECT_EQ(element("t").text, "Ann from Oslo");
    QTest::mouseClick(panel->nextButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(panel->previewLabel()->text(), QStringLiteral("Bob from Rome"));
    EXPECT_EQ(panel->csvRowField()->value(), 2);
    saveShot(*panel, "var_text_panel_csv_en_light.png");
}

TEST_F(VarTextPanelViewTest, ChineseDark) {
    openPanel("zh", "dark");
    QTest::mouseClick(panel->modeSegments()->button(1), Qt::LeftButton);
    settle();
    // The same count as in the English test, here with the Chinese wording around it.
    EXPECT_EQ(panel->countLabel()->text(), QStringLiteral("共 9999 个"));
    saveShot(*panel, "var_text_panel_serial_zh_dark.png");
}

}  // namespace
}  // namespace pelkor::test
