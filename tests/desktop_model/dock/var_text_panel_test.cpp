// var_text_panel_test.cpp - The variable-text panel's model: the element it edits, the rows'
// changes and their clamps, CSV files with and without a header, caps and bad bytes.
#include <gtest/gtest.h>

#include <fstream>

#include "desktop/model/dock/var_text_panel.h"
#include "desktop_model/workspace_fixture.h"
#include "platform/temp_dir.h"

namespace pelkor {
namespace {

using test::textAt;
using test::WorkspaceTest;

// Each test edits a selected text element through the panel model and checks both the panel's
// record and the element in the workspace. The image in the project is there for selections the
// panel must turn down.
class VarTextPanelTest : public WorkspaceTest {
  protected:
    MacWS& openText(std::string text = "Tag") {
        MacWS& w = openWithElements(
            {textAt("el_t", 10, 10, std::move(text)), test::imageAt("el_img", 50, 50, 10, 10)});
        w.setSel({"el_t"});
        return w;
    }
    std::filesystem::path write(const std::string& name, const std::string& bytes) {
        const std::filesystem::path file = tmp.path() / name;
        // Binary mode keeps line ends such as \r\n exactly as given on each platform. The stream
        // is a temporary, so the file is closed and complete before the path is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    test::TempDir tmp;
};

TEST_F(VarTextPanelTest, OnlyOneSelectedTextIsEdited) {
    MacWS& w = openText();
    VarTextPanelModel panel(w);
    ASSERT_TRUE(panel.element());
    // A plain text without a stored record still gives one: mode "normal", with the element's text
    // as the template.
    EXPECT_EQ(panel.record().mode, "normal");
    EXPECT_EQ(panel.record().templateText, "Tag");
    w.setSel({"el_t", "el_img"});
    EXPECT_FALSE(panel.element());
    w.setSel({"el_img"});
    EXPECT_FALSE(panel.element());
    // With no editable element the call does nothing, so it must not leave an undo step either.
    panel.setMode("serial");  // nothing to edit
    EXPECT_TRUE(w.undoStack().empty());
}

TEST_F(VarTextPanelTest, SerialRowsAreOneUndoEachWithClamps) {
    MacWS& w = openText();
    VarTextPanelModel panel(w);
    panel.setMode("serial");
    EXPECT_EQ(element("el_t").text, "Tag001");
    EXPECT_EQ(panel.record().templateText, "Tag");
    EXPECT_EQ(panel.preview(), "Tag001");
    EXPECT_EQ(panel.valueCountText(), "9999 values");

    panel.setTemplate("No.{n}");
    panel.setDigits(4);
    panel.setCurrent(7);
    EXPECT_EQ(panel.preview(), "No.0007");
    // The sign does not count as a digit: -7 with four digits becomes -0007.
    panel.setCurrent(-7);
    EXPECT_EQ(panel.preview(), "No.-0007");
    panel.setTemplate("No.%n");
    EXPECT_EQ(element("el_t").text, "No.-0007");
    EXPECT_EQ(w.undoStack().size(), 4u);  // mode, digits and two currents; templates none

    panel.setDigits(20);
    // Digits are held between 0 and 12, so 20 becomes 12 and -1 becomes 0.
    EXPECT_EQ(panel.record().digits, 12);
    panel.setDigits(-1);
    EXPECT_EQ(panel.record().digits, 0);
    panel.setStart(100);
    // The current value was -7. Setting the start to 100 takes it along.
    EXPECT_EQ(panel.record().current, 100);
    // The most extreme 64-bit values are cut to the number limit on both sides, which keeps later
    // sums of start, end and increment far from overflow.
    panel.setStart(INT64_MIN);
    panel.setEnd(INT64_MAX);
    panel.setIncrement(INT64_MIN);
    EXPECT_EQ(panel.record().start, -kVarTextNumberLimit);
    EXPECT_EQ(panel.record().end, kVarTextNumberLimit);
    EXPECT_EQ(panel.record().increment, -kVarTextNumberLimit);
    // Start is below end but the increment is negative, so no step leads towards the end and the
    // start is the one value left.
    EXPECT_EQ(panel.valueCountText(), "1 values");
    panel.setIncrement(1);
    // From -1,000,000,000 to 1,000,000,000 in steps of one, both ends included, makes
    // 2,000,000,001 values.
    EXPECT_EQ(panel.valueCountText(), "2000000001 values");

    panel.setStart(1);
    panel.setEnd(3);
    panel.setCurrent(3);
    // Taken before the two steps: the refused one at the end value 3 must add nothing, and the one
    // back to 2 adds a single undo step.
    const std::size_t steps = w.undoStack().size();
    panel.step(1);
    EXPECT_EQ(store->flash(), "Variable text reached the end");
    EXPECT_EQ(panel.record().current, 3);
    panel.step(-1);
    EXPECT_EQ(panel.record().current, 2);
    EXPECT_EQ(w.undoStack().size(), steps + 1);
    panel.reset();
    EXPECT_EQ(panel.record().current, 1);
    panel.setAutoAdvance(false);
    EXPECT_FALSE(panel.record().autoAdvance);

    panel.setMode("normal");  // other fields survive a mode switch
    // "normal" hides the serial fields but does not clear them, so the end value 3 set earlier is
    // there again.
    panel.setMode("serial");
    EXPECT_EQ(panel.record().end, 3);
}

TEST_F(VarTextPanelTest, EmptyingTheTemplateKeepsTheLastText) {
    MacWS& w = openText();
    VarTextPanelModel panel(w);
    panel.setTemplate("Hello");
    EXPECT_EQ(element("el_t").text, "Hello");
    panel.setTemplate("");
    // An empty template would leave an element with nothing to see, so the text from the last
    // template stays. Template edits add no undo step, which is why the stack is empty.
    EXPECT_EQ(element("el_t").text, "Hello");
    EXPECT_TRUE(w.undoStack().empty());
}

TEST_F(VarTextPanelTest, CsvWithAndWithoutTheHeader) {
    MacWS& w = openText("%0");
    VarTextPanelModel panel(w);
    panel.setMode("csv");
    const std::filesystem::path file = write("ab.csv", "a;b\r\n1;2\r\n");
    panel.loadCsv(file);
    VarText vt = panel.record();
    EXPECT_EQ(vt.csvName, "ab.csv");
    EXPECT_EQ(vt.csvHeader, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(vt.csvRows.size(), 1u);
    // Each line shows the column's token, its header name in braces if there is one, and the value
    // in the current row.
    EXPECT_EQ(panel.columnLines(),
              (std::vector<std::string>{"%0  {a}  \u2192 1", "%1  {b}  \u2192 2"}));
    EXPECT_EQ(panel.csvRowShown(), 1);
    EXPECT_EQ(panel.csvInfo(), "ab.csv · 1 rows");
    EXPECT_EQ(element("el_t").text, "1");

    panel.setCsvHasHeader(false);
    // The same file is loaded again under the new setting. Its first line now counts as data,
    // which gives two rows and leaves the header empty.
    panel.loadCsv(file);
    EXPECT_TRUE(panel.record().csvHeader.empty());
    EXPECT_EQ(panel.columnLines(), (std::vector<std::string>{"%0  \u2192 a", "%1  \u2192 b"}));
    EXPECT_EQ(panel.valueCountText(), "2 values");
    // The shown row counts from one and the stored row from zero. 99 is held at the last row,
    // index 1, and the smallest integer ends at index 0, so the shift by one must not overflow.
    panel.setCsvRowShown(99);
    EXPECT_EQ(panel.record().csvRow, 1);
    panel.setCsvRowShown(INT64_MIN);
    EXPECT_EQ(panel.record().csvRow, 0);

    // The line holds one comma and one semicolon. The comma is taken as the separator, and the
    // semicolon stays inside the second value.
    panel.loadCsv(write("comma.csv", "x,y;z\n"));
    EXPECT_EQ(panel.record().csvRows.front(), (std::vector<std::string>{"x", "y;z"}));
}

// Every edit keeps the element as it was for undo: the rows must be held once, not per copy.
TEST_F(VarTextPanelTest, EditsAndUndoShareTheRowsInsteadOfCopyingThem) {
    MacWS& w = openText("%0");
    VarTextPanelModel panel(w);
    panel.setMode("csv");
    panel.setCsvHasHeader(false);
    panel.loadCsv(write("abc.csv", "a\nb\nc\n"));
    // The tests below compare this address, not the text. An equal address means the same storage,
    // whereas a copy of the rows would hold equal strings elsewhere.
    const std::string* first = &element("el_t").vt->csvRows[0][0];

    panel.setCsvRowShown(2);
    panel.setDigits(5);
    panel.step(1);
    ASSERT_GE(w.undoStack().size(), 2u);
    // Shown row 2 is "b", and one step forward leads to "c".
    EXPECT_EQ(element("el_t").text, "c");
    EXPECT_EQ(&element("el_t").vt->csvRows[0][0], first);
    EXPECT_EQ(&panel.record().csvRows[0][0], first);
    for (const SharedProject& snapshot : w.undoStack()) {
        const DesignElement& before = snapshot->elements.front();
        // Versions from before the file was loaded have no rows and are skipped.
        if (before.vt && !before.vt->csvRows.empty()) {
            EXPECT_EQ(&before.vt->csvRows[0][0], first);
        }
    }

    // Goes back to the state just after loading, when the first row was shown. The check for an
    // empty stack ends the loop if that text does not turn up.
    while (!w.undoStack().empty() && element("el_t").text != "a") {
        w.undo();
    }
    ASSERT_EQ(element("el_t").text, "a");
    EXPECT_EQ(&element("el_t").vt->csvRows[0][0], first);

    // A new file replaces the rows of this version only; the older versions keep theirs.
    panel.loadCsv(write("xy.csv", "x\ny\n"));
    EXPECT_EQ(element("el_t").text, "x");
    // The three old rows must come back, which they can only do if loading the new file gave the
    // element new rows and left the shared ones alone.
    w.undo();
    EXPECT_EQ(element("el_t").vt->csvRows.size(), 3u);
    EXPECT_EQ(element("el_t").vt->csvRows[2].front(), "c");
}

TEST_F(VarTextPanelTest, BadBytesBigFilesAndMissingFiles) {
    MacWS& w = openText();
    VarTextPanelModel panel(w);
    panel.setMode("csv");
    panel.setCsvHasHeader(false);
    panel.loadCsv(write("latin1.csv", "caf\xE9,ok\n"));
    // The byte E9 is not valid UTF-8 before a comma. It becomes the replacement character, and the
    // rest of the line is still read.
    EXPECT_EQ(panel.record().csvRows.front().front(), "caf\uFFFD");

    const std::size_t steps = w.undoStack().size();
    // One byte above the limit is enough to be refused.
    panel.loadCsv(write("big.csv", std::string(kMaxCsvBytes + 1, 'x')));
    EXPECT_EQ(store->flash(), "The CSV file is larger than 8 MB");
    panel.loadCsv(tmp.path() / "missing.csv");
    panel.loadCsv(tmp.path());  // a folder
    // Three failed loads, one too big, one missing and one a folder, leave both the undo stack and
    // the earlier record as they were.
    EXPECT_EQ(w.undoStack().size(), steps);
    EXPECT_EQ(panel.record().csvName, "latin1.csv");

    // A complete four-byte character passes unchanged, while a lead byte with nothing after it is
    // replaced. The literal is split because a hex escape takes in as many hex digits as follow,
    // and "b" is one.
    EXPECT_EQ(utf8WithReplacement("a\xF0\x9F\x98\x80"
                                  "b\xC3"),
              "a\xF0\x9F\x98\x80"
              "b\uFFFD");
}

}  // namespace
}  // namespace pelkor
