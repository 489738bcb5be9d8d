// tool_dialogs_test.cpp - The tool dialogs' rows and host: number text and clamping, which
// dialog an id shows, closing, the OK actions and the job watcher.
#include <gtest/gtest.h>

#include "desktop/model/dock/var_text_advance.h"
#include "desktop/model/tools/dlg_rows.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/tools/tool_dialogs.h"
#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

using test::rectAt;
using test::textAt;
using test::WorkspaceTest;

// Checks the number formatting and clamping of the dialog rows as plain functions, then the
// dialogs on a real workspace. The host tests open a dialog through MacTools, change its
// parameters in the shown state, and let an apply function act on the selection and close the
// dialog. The last test drives a JobDoneWatch through changes of the job status in the store.
TEST(DlgRows, NumbersShowWithoutTrailingZerosInTheLocale) {
    // -1.25 and 1234.5 lie exactly halfway and go to the even digit, giving -1.2 and 1234. -0.001
    // rounds to zero and must lose its minus sign as well.
    const struct {
        double value;
        int digits;
        const char* point;
        const char* text;
    } cases[] = {{2, 2, ".", "2"},         {0.5, 2, ".", "0.5"},     {0.5, 2, ",", "0,5"},
                 {-1.25, 1, ".", "-1.2"},  {1234.5, 0, ".", "1234"}, {-0.001, 2, ".", "0"},
                 {12.345, 2, ",", "12,35"}};  // rounding after printf
    for (const auto& c : cases) {
        EXPECT_EQ(dlgNumText(c.value, c.digits, c.point), c.text) << c.value;
    }
    EXPECT_EQ(dlgNumParse("0,5", ","), 0.5);
    EXPECT_EQ(dlgNumParse("150", "."), 150);
    EXPECT_EQ(dlgNumParse("abc", "."), std::nullopt);
    // Slider text keeps its fixed number of digits, unlike dlgNumText, which would shorten this to
    // 1.
    EXPECT_EQ(dlgSliderText(1, 1), "1.0");
    EXPECT_EQ(dlgSliderText(127.6, 0), "128");
    EXPECT_EQ(fillInOrder("%d contours · %d×%d samples", "%d", {"3", "900", "450"}),
              "3 contours · 900×450 samples");
    // Values are used up from left to right, and a placeholder without a value stays in the text.
    EXPECT_EQ(fillInOrder("%d and %d", "%d", {"1"}), "1 and %d");
}

TEST(DlgRows, ReturnClampsAndTheStepperStaysInside) {
    const DlgRange range{-100, 100};
    EXPECT_EQ(dlgClamp(150, range), 100);
    EXPECT_EQ(dlgClamp(-250, range), -100);
    EXPECT_EQ(dlgClamp(12.5, range), 12.5);
    // 99.8 + 0.5 would be 100.3, so the step stops at the limit.
    EXPECT_EQ(dlgStep(99.8, 0.5, 1, range), 100);
    EXPECT_EQ(dlgStep(-100, 0.5, -1, range), -100);
    EXPECT_EQ(dlgStep(2, 0.5, -1, range), 1.5);
}

class HostTest : public WorkspaceTest {
  protected:
    MacWS& openTools(std::vector<DesignElement> elements) {
        MacWS& w = openWithElements(std::move(elements));
        tools = std::make_unique<MacTools>(w, arrange);
        return w;
    }
    // Sets the status through the store, as the watcher sees it. An absent status removes the job
    // altogether, and a later one creates it anew.
    void jobStatus(std::optional<std::string> status) {
        store->edit([&](AppState& s) {
            if (!status) {
                s.job.reset();
                return;
            }
            if (!s.job) {
                s.job.emplace();
            }
            s.job->status = *status;
        });
    }
    std::unique_ptr<MacTools> tools;
};

TEST_F(HostTest, IdsNameTheirDialogsAndClosingClearsThePreview) {
    EXPECT_EQ(toolDialogKind("offset"), ToolDialogKind::Offset);
    EXPECT_EQ(toolDialogKind("circArray"), ToolDialogKind::CircArray);
    EXPECT_EQ(toolDialogKind("trace"), ToolDialogKind::Trace);
    EXPECT_EQ(toolDialogKind("adjustImg"), ToolDialogKind::AdjustImage);
    EXPECT_EQ(toolDialogKind("tabs"), ToolDialogKind::Tabs);
    EXPECT_EQ(toolDialogKind("whatever"), ToolDialogKind::Empty);

    openTools({});
    tools->update([](ToolsShown& s) {
        s.dialog = "trace";
        s.tracePreview = {{{0, 0}, {1, 1}}};
        s.ofDist = 7;
    });
    closeToolDialog(*tools);
    EXPECT_FALSE(tools->shown().dialog);
    EXPECT_TRUE(tools->shown().tracePreview.empty());
    EXPECT_EQ(tools->shown().ofDist, 7);  // parameters outlive the dialog
}

TEST_F(HostTest, OkActionsApplyAndCloseWhateverTheOutcome) {
    MacWS& w = openTools({rectAt("el_sq", 0, 0, 10, 10)});
    w.setSel({"el_sq"});
    tools->openToolDialog("offset");
    // An inset of 6 leaves nothing of a 10 by 10 square, so no element is added, yet the dialog
    // closes all the same.
    tools->update([](ToolsShown& s) { s.ofDist = -6; });
    applyOffsetDialog(w, *tools);
    EXPECT_FALSE(tools->shown().dialog);
    EXPECT_EQ(active().elements.size(), 1u);

    tools->openToolDialog("circArray");
    // The failed offset left the square selected, so the array has its source: one original and
    // two copies make three.
    tools->update([](ToolsShown& s) { s.caCount = 3; });
    applyCircArrayDialog(w, *tools);
    EXPECT_FALSE(tools->shown().dialog);
    EXPECT_EQ(active().elements.size(), 3u);
    EXPECT_EQ(w.sel().size(), 3u);
}

TEST_F(HostTest, CentrePointNoteMeasuresFromTheSelection) {
    MacWS& w = openTools({rectAt("el_a", 0, 0, 6, 8)});  // centre (3, 4)
    ToolsShown s;
    EXPECT_EQ(circArrayNoteRadius(w, s), std::nullopt);
    w.setSel({"el_a"});
    ASSERT_TRUE(circArrayNoteRadius(w, s));
    // The centre point is at the origin by default, so the distance from (3, 4) is 5.
    EXPECT_DOUBLE_EQ(*circArrayNoteRadius(w, s), 5);
}

TEST_F(HostTest, WatcherAdvancesOnChangesIntoDoneOnly) {
    DesignElement serial = textAt("el_s", 0, 0, "x");
    VarText vt;
    vt.mode = "serial";
    storeVarText(serial, vt);
    MacWS& w = openTools({serial});
    jobStatus("done");  // present when the window appears
    // The watcher takes the status it finds as its starting point, so the done already present
    // does not advance the text.
    JobDoneWatch watch(*store, w);
    // Going from done to done is no change, and the counter stays at its starting value of 1.
    jobStatus("done");
    EXPECT_EQ(element("el_s").vt->current, 1);
    jobStatus("running");
    jobStatus("done");
    EXPECT_EQ(element("el_s").vt->current, 2);
    // Removing the job counts as leaving done, so the next done advances the counter again.
    jobStatus(std::nullopt);
    jobStatus("done");
    EXPECT_EQ(element("el_s").vt->current, 3);
    store->setFlash("unrelated");  // other store changes do nothing
    EXPECT_EQ(element("el_s").vt->current, 3);
    // Advancing the serial text is not something the user can undo.
    EXPECT_TRUE(w.undoStack().empty());
}

}  // namespace
}  // namespace pelkor
