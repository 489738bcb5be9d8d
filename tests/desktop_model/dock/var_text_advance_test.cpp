// var_text_advance_test.cpp - Variable text: the stored record, manual and automatic advances,
// their ends and undo steps, and the job-done hook.
#include <gtest/gtest.h>

#include "desktop/model/dock/var_text_advance.h"
#include "desktop_model/workspace_fixture.h"
#include "geometry/text/text_measure.h"

namespace pelkor {
namespace {

using test::textAt;
using test::WorkspaceTest;

// Builds a text element whose content comes from the record: "SN{n}" with two digits turns 3 into
// SN03, and the "x" is a placeholder. The range may run backwards, with start above end.
DesignElement serialText(std::string id, std::int64_t start, std::int64_t end, std::int64_t current,
                         bool autoAdvance = true) {
    DesignElement e = textAt(std::move(id), 0, 0, "x");
    VarText vt;
    vt.mode = "serial";
    vt.templateText = "SN{n}";
    vt.start = start;
    vt.end = end;
    vt.current = current;
    vt.digits = 2;
    vt.autoAdvance = autoAdvance;
    storeVarText(e, vt);
    return e;
}

// Rows count from zero, so row 1 is "bob", the last one, and a step forward from there has nowhere
// to go. The template "%0" takes the first column.
DesignElement csvText(std::string id, std::int64_t row) {
    DesignElement e = textAt(std::move(id), 0, 0, "x");
    VarText vt;
    vt.mode = "csv";
    vt.templateText = "%0";
    vt.csvRows = {{"ann"}, {"bob"}};
    vt.csvRow = row;
    storeVarText(e, vt);
    return e;
}

class VarTextTest : public WorkspaceTest {
  protected:
    // Gives an empty string when no message is set, so a comparison fails with readable text
    // instead of reading an empty optional.
    std::string flash() const { return store->flash().value_or(""); }
};

TEST_F(VarTextTest, EditingGivesTheDefaultRecordAndLaysTheTextOut) {
    MacWS& w = openWithElements({textAt("el_t", 10, 10, "Tag")});
    w.editVarText(true, "el_t", [](VarText& vt) { vt.mode = "serial"; });
    const DesignElement& e = element("el_t");
    ASSERT_TRUE(e.vt);
    EXPECT_EQ(e.vt->templateText, "Tag");
    // The template "Tag" has no number token, so the number is added at the end, with three digits
    // by default.
    EXPECT_EQ(e.text, "Tag001");
    EXPECT_EQ(e.vt->valueCount(), 9999);
    DesignElement laidOut = textAt("el_t", 10, 10, "Tag001");
    // Fits a second element with the same final text and compares widths, so the test needs no
    // fixed font measurement.
    Gcode::refitTextBox(laidOut);
    EXPECT_DOUBLE_EQ(e.w, laidOut.w);

    // Works on a local copy of the project, passing it straight to the template function without
    // going through the workspace.
    Project p = active();
    setVarTextTemplate(p, "el_t", "No.{n}");
    EXPECT_EQ(p.elements.front().text, "No.001");
    setVarTextTemplate(p, "el_missing", "x");  // no element: no change
}

TEST_F(VarTextTest, ManualStepsAreOneUndoEachAndStopAtTheEnds) {
    MacWS& w = openWithElements({serialText("el_s", 1, 3, 2, false), csvText("el_c", 1)});
    // Automatic advance is off for this element, yet it moves from 2 to 3, because false marks a
    // step by hand.
    advanceVariableText(w, false, 1, IdSet{"el_s"});
    EXPECT_EQ(element("el_s").text, "SN03");
    EXPECT_EQ(w.undoStack().size(), 1u);

    advanceVariableText(w, false, 1, IdSet{"el_s"});
    EXPECT_EQ(element("el_s").text, "SN03");
    EXPECT_EQ(flash(), "Variable text reached the end");

    // Clears the message so that the next check cannot pass on the one left by the step before.
    store->setFlash(std::nullopt);
    advanceVariableText(w, false, 1, IdSet{"el_c"});  // on the last row already
    EXPECT_EQ(element("el_c").text, "bob");
    EXPECT_EQ(flash(), "Variable text reached the end");

    store->setFlash(std::nullopt);
    advanceVariableText(w, false, -1, IdSet{"el_c"});
    EXPECT_EQ(element("el_c").text, "ann");
    advanceVariableText(w, false, -1, IdSet{"el_c"});
    EXPECT_EQ(element("el_c").vt->csvRow, 0);
    EXPECT_EQ(flash(), "Variable text reached the end");

    // Five steps were asked for and two changed something: el_s from 2 to 3 and el_c from "bob" to
    // "ann". The three refused ones show a message but add nothing to undo.
    EXPECT_EQ(w.undoStack().size(), 2u);  // refused steps leave no undo step
    w.undo();
    EXPECT_EQ(element("el_c").text, "bob");

    advanceVariableText(w, false, 1, IdSet{});  // an empty set matches nothing
    EXPECT_EQ(element("el_c").text, "bob");
    EXPECT_EQ(w.undoStack().size(), 1u);
}

TEST_F(VarTextTest, ReversedRangesAndValuesNearTheLimitsStepSafely) {
    MacWS& w = openWithElements({serialText("el_r", 10, 1, 10),
                                 serialText("el_big", -1'000'000'000, 1'000'000'000, 999'999'999)});
    w.editVarText(true, "el_r", [](VarText& vt) { vt.increment = 3; });
    // The range runs from 10 down to 1, but an increment of 3 leads away from the end, so 10 is
    // its one value. Stepping forward is refused at 13, while stepping back gives 10 - 3 = 7,
    // which lies inside the range.
    EXPECT_EQ(element("el_r").vt->valueCount(), 1);
    advanceVariableText(w, false, 1, IdSet{"el_r"});
    EXPECT_EQ(element("el_r").vt->current, 10);
    advanceVariableText(w, false, -1, IdSet{"el_r"});
    EXPECT_EQ(element("el_r").vt->current, 7);

    // Forward would give 1,999,999,999, past the end, so the value stays. Backward gives
    // 999,999,999 - 1,000,000,000 = -1, which is in range.
    w.editVarText(true, "el_big", [](VarText& vt) { vt.increment = 1'000'000'000; });
    advanceVariableText(w, false, 1, IdSet{"el_big"});
    EXPECT_EQ(element("el_big").vt->current, 999'999'999);
    advanceVariableText(w, false, -1, IdSet{"el_big"});
    EXPECT_EQ(element("el_big").vt->current, -1);
}

TEST_F(VarTextTest, JobDoneAdvancesOnceWithoutAnUndoStep) {
    MacWS& w = openWithElements(
        {serialText("el_auto", 1, 99, 1), serialText("el_manual", 1, 99, 1, false)});
    // The rows are played in order on one workspace, so each expected value builds on the row
    // before. The value goes up when the status becomes "done" from anything else, even from no
    // status at all. Staying done, leaving done or ending in an error changes nothing.
    const struct {
        std::optional<std::string> from;
        std::optional<std::string> to;
        std::int64_t current;
    } steps[] = {{"running", "done", 2}, {"done", "done", 2},       {"done", "running", 2},
                 {"running", "done", 3}, {std::nullopt, "done", 4}, {"done", std::nullopt, 4},
                 {"paused", "error", 4}};
    for (const auto& s : steps) {
        advanceVarTextOnJobDone(w, s.from, s.to);
        EXPECT_EQ(element("el_auto").vt->current, s.current);
    }
    EXPECT_EQ(element("el_manual").vt->current, 1);
    // Three automatic advances have happened by now, and none of them may be something the user
    // has to undo.
    EXPECT_TRUE(w.undoStack().empty());

    advanceVariableText(w, false, 1, IdSet{"el_manual"});  // by hand it advances all the same
    EXPECT_EQ(element("el_manual").vt->current, 2);
}

}  // namespace
}  // namespace pelkor
