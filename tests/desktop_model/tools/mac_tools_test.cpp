// mac_tools_test.cpp - The editing tools' state: leaving tool modes, Exit Tool, tool dialogs and
// their refusals, lookups, the text editor's geometry and the delayed screenshot.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "desktop/model/prefs/mac_prefs_data.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

using test::rectAt;
using test::textAt;
using test::WorkspaceTest;

// A measure panel that only knows whether it is open and counts its resets. As reset also closes
// it, a second exitTool call sees a closed panel and goes on to the tool itself.
class FakeMeasure final : public MeasurePanel {
  public:
    bool isOpen() const override { return open; }
    void reset() override {
        open = false;
        ++resets;
    }
    bool open = false;
    int resets = 0;
};

// An image at the origin; an empty source makes one without a picture, which the dialogs refuse.
DesignElement photoAt(std::string id, std::string src) {
    return test::imageAt(std::move(id), 0, 0, 20, 20, std::move(src));
}

class ToolsTest : public WorkspaceTest {
  protected:
    // Builds fresh tools on the opened workspace, so no dialog or hover from an earlier call
    // remains. The tools get only a pointer to the measure panel, which the fixture owns.
    MacWS& openTools(std::vector<DesignElement> elements) {
        MacWS& w = openWithElements(std::move(elements));
        tools = std::make_unique<MacTools>(w, arrange);
        tools->setMeasure(&measure);
        return w;
    }
    std::unique_ptr<MacTools> tools;
    FakeMeasure measure;
};

TEST_F(ToolsTest, LeavingAToolClearsWhatItOwned) {
    MacWS& w = openTools({rectAt("a", 0, 0, 10, 10)});
    // Fills state of the nodes, trim and tabs tools in one update, plus a dialog that belongs to
    // none of them. Each tool change below can then be checked for clearing its own part and
    // leaving the rest.
    const auto fill = [&] {
        tools->update([](ToolsShown& s) {
            s.nodeElId = "a";
            s.nodeSel = NodeRef{0, 1};
            s.nodeMulti = {{0, 1}, {0, 2}};
            s.nodeMode = "insert";
            s.trimHover = {{1, 1}, {2, 2}};
            s.tabHover = Point{3, 3};
            s.tabSel = TabRef{"a", 0.5};
            s.dialog = "offset";
        });
    };
    int changes = 0;
    Connection c = tools->changed().connect([&] { ++changes; });
    fill();
    w.setTool("nodes");  // entering keeps everything
    EXPECT_EQ(tools->shown().nodeMode, "insert");
    // Leaving the nodes tool drops the node element and both node selections, and puts the mode
    // back to its resting value "select". The trim hover and the dialog are not its own and stay.
    w.setTool("select");
    EXPECT_FALSE(tools->shown().nodeElId);
    EXPECT_FALSE(tools->shown().nodeSel);
    EXPECT_TRUE(tools->shown().nodeMulti.empty());
    EXPECT_EQ(tools->shown().nodeMode, "select");
    EXPECT_EQ(tools->shown().trimHover.size(), 2u);
    EXPECT_EQ(tools->shown().dialog, "offset");

    // Going from trim straight to tabs clears the trim hover, so the clean-up depends on the tool
    // that is left and not on reaching "select". The tab selection survives until tabs is left
    // too.
    w.setTool("trim");
    w.setTool("tabs");
    EXPECT_TRUE(tools->shown().trimHover.empty());
    EXPECT_TRUE(tools->shown().tabSel);
    w.setTool("select");
    EXPECT_FALSE(tools->shown().tabSel);
    EXPECT_FALSE(tools->shown().tabHover);
    EXPECT_EQ(changes, 4);  // the fill, and leaving nodes, trim and tabs
    // The counter would go to 5 if update announced each call instead of comparing the state
    // before and after.
    tools->update([](ToolsShown&) {});
    EXPECT_EQ(changes, 4) << "an update that changes nothing is not announced";
}

TEST_F(ToolsTest, ExitTool) {
    MacWS& w =
        openTools({rectAt("a", 0, 0, 10, 10), rectAt("b", 20, 0, 10, 10), textAt("t", 0, 50, "x")});
    // With the select tool active and the measure panel closed there is nothing to leave.
    EXPECT_FALSE(tools->canExitTool());

    w.setTool("nodes");
    w.setSel({"a", "b"});
    // The edited node element is one of the two selected shapes, so the test can see which of them
    // remains selected after the exit.
    tools->update([](ToolsShown& s) { s.nodeElId = "b"; });
    measure.open = true;
    EXPECT_TRUE(tools->canExitTool());
    // Exits go one layer at a time, the open measure panel first and the tool on the next call.
    // That is why the tool is still "nodes" after this one.
    tools->exitTool();
    EXPECT_EQ(measure.resets, 1) << "only the measure panel closes";
    EXPECT_EQ(w.tool(), "nodes");
    tools->exitTool();
    EXPECT_EQ(w.tool(), "select");
    // Leaving node editing narrows the selection from both shapes to the one whose nodes were
    // edited.
    EXPECT_EQ(w.sel(), IdSet{"b"});
    EXPECT_FALSE(tools->shown().nodeElId);

    w.setTool("rect");
    tools->exitTool();
    EXPECT_EQ(w.tool(), "select");

    w.beginTextEdit("t");
    // The rect tool alone would allow an exit, as just shown, so the refusal comes from the text
    // being edited.
    w.setTool("rect");
    EXPECT_FALSE(tools->canExitTool()) << "disabled while a text is edited";
}

TEST_F(ToolsTest, ToolDialogsCheckTheSelection) {
    DesignElement locked = rectAt("locked", 0, 0, 10, 10);
    locked.locked = true;
    DesignElement code = rectAt("code", 0, 0, 10, 10);
    // Only the type is changed, so this has the size of a plain rectangle and is refused for what
    // it is, not for its shape.
    code.type = "barcode";
    struct Case {
        std::string id;
        IdSet sel;
        std::optional<std::string> flash;
    };
    // An empty flash means that the dialog opens. Trace and adjust need exactly one image, and
    // trace also needs it to have a source. Offset ignores images, barcodes and locked shapes, so
    // one usable shape among them is enough. The circular array needs some selection, and tabs
    // needs none.
    const std::vector<Case> cases = {
        {"trace", {"img"}, std::nullopt},
        {"trace", {"blank"}, "Select one image first"},
        {"trace", {"img", "img2"}, "Select one image first"},
        {"adjustImg", {"r"}, "Select one image first"},
        {"offset", {"img", "code", "locked"}, "Select vector shapes first"},
        {"offset", {"r", "img"}, std::nullopt},
        {"circArray", {}, "Select shapes first"},
        {"circArray", {"r"}, std::nullopt},
        {"tabs", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        MacWS& w = openTools({photoAt("img", "a.png"), photoAt("img2", "b.png"),
                              photoAt("blank", ""), code, locked, rectAt("r", 90, 70, 20, 20)});
        w.setSel(c.sel);
        tools->openToolDialog(c.id);
        EXPECT_EQ(store->flash(), c.flash);
        // A refusal must leave no dialog shown, so the flash and the dialog are never both set.
        EXPECT_EQ(tools->shown().dialog, c.flash ? std::nullopt : std::optional<std::string>(c.id));
    }
}

TEST_F(ToolsTest, CircularArraySeedsItsCentreUnlessSet) {
    MacWS& w = openTools({rectAt("r", 90, 70, 20, 20)});
    w.setSel({"r"});
    tools->openToolDialog("circArray");
    // The rectangle's middle is (100, 80). The seeded x matches it, but the y of 50 lies below the
    // rectangle's lower edge at 70, so the seed is not simply the shape's own centre.
    EXPECT_EQ(tools->shown().caCX, 100);
    EXPECT_EQ(tools->shown().caCY, 50);

    // With caUseCenter set, the stored centre is the user's, and opening the dialog again must not
    // overwrite it.
    tools->update([](ToolsShown& s) {
        s.caUseCenter = true;
        s.caCX = 1;
        s.caCY = 2;
    });
    tools->openToolDialog("circArray");
    EXPECT_EQ(tools->shown().caCX, 1);
    EXPECT_EQ(tools->shown().caCY, 2);
}

TEST_F(ToolsTest, Lookups) {
    DesignElement locked = rectAt("locked", 0, 0, 10, 10);
    locked.locked = true;
    MacWS& w = openTools(
        {photoAt("img", "a.png"), locked, rectAt("r", 0, 0, 5, 5), textAt("t", 0, 0, "x")});
    w.setSel({"img", "locked", "r", "t"});
    std::vector<std::string> ids;
    for (const DesignElement& e : selectedVectorElements(w)) {
        ids.push_back(e.id);
    }
    // The image and the locked shape drop out of the four selected, while text counts as a vector
    // element.
    EXPECT_EQ(ids, (std::vector<std::string>{"r", "t"}));
    EXPECT_EQ(activeElementById(w, "t")->type, "text");
    EXPECT_FALSE(activeElementById(w, "gone"));
    EXPECT_FALSE(activeElementById(w, std::nullopt));
    // Without a store there are no elements to search, so even an id that existed a moment ago
    // gives an empty result.
    w.setStore(nullptr);
    EXPECT_FALSE(activeElementById(w, "t"));
}

TEST_F(ToolsTest, TextEditorGeometry) {
    struct Case {
        double rotation;
        double angle;
    };
    // The rotation is counter-clockwise in degrees on the bed, but the view's y axis points down,
    // so 90° becomes an angle of −π/2.
    for (const Case c : {Case{0, 0}, Case{90, -std::numbers::pi / 2}}) {
        SCOPED_TRACE(c.rotation);
        DesignElement t = textAt("t", 20, 30, "Hello");
        t.rotation = c.rotation;
        MacWS& w = openTools({t});
        EXPECT_FALSE(textOverlayGeometry(w));
        w.beginTextEdit("t");
        const DesignElement e = *w.editingElement();
        const std::optional<TextOverlayGeo> geo = textOverlayGeometry(w);
        ASSERT_TRUE(geo);
        EXPECT_NEAR(geo->angle, c.angle, 1e-9);
        const double fs = e.fontSize * w.scale();
        // The side margin is three font sizes but at least 40, so small text at a low zoom still
        // has room to grow while typing.
        const double margin = std::max(3 * fs, 40.0);
        // The upper left corner on the bed is at y + h, as bed y points up. The frame is that of
        // the unturned text in both cases; the rotation is carried by the angle alone.
        const Point topLeft = w.toView({e.x, e.y + e.h});
        EXPECT_GT(geo->pad, 0);
        EXPECT_NEAR(geo->frame.x, topLeft.x - margin, 1e-9);
        EXPECT_NEAR(geo->frame.y, topLeft.y - geo->pad, 1e-9);
        EXPECT_NEAR(geo->frame.width, e.w * w.scale() + 2 * margin, 1e-9);
        EXPECT_NEAR(geo->frame.height, e.h * w.scale() + 2 * geo->pad, 1e-9);
        EXPECT_EQ(geo->font.size(), fs);
    }
}

TEST_F(ToolsTest, ScreenshotAfterItsDelayThenTheCompletion) {
    std::vector<std::string> order;
    screenshotAfter(
        executor, "hover", Millis(1500), [&](const std::string& name) { order.push_back(name); },
        [&] { order.push_back("done"); });
    // At 1499 ms neither callback has run. The last millisecond fires both, and the shared list
    // shows that the screenshot comes before the completion.
    executor.advance(Millis(1499));
    EXPECT_TRUE(order.empty());
    executor.advance(Millis(1));
    EXPECT_EQ(order, (std::vector<std::string>{"hover", "done"}));
}

TEST_F(ToolsTest, HandleScaleFollowsTheCursorSize) {
    MacWS& w = openTools({});
    MacPrefsData prefs;
    w.setPrefs(&prefs);
    // Each step of the cursor size adds 0.35. Sizes beyond 0 … 2 are held to the nearest end, so 9
    // acts like 2 and −3 like 0.
    const std::pair<std::int64_t, double> cases[] = {
        {0, 1.0}, {1, 1.35}, {2, 1.7}, {9, 1.7}, {-3, 1.0}};
    for (const auto& [size, k] : cases) {
        // The preferences are changed directly, without telling the tools, so the scale has to be
        // read anew on each call.
        prefs.cursorSize = size;
        EXPECT_EQ(tools->handleScale(), k) << size;
    }
    // The preferences are local to this test and end before the workspace, so the pointer to them
    // is taken out first.
    w.setPrefs(nullptr);
}

}  // namespace
}  // namespace pelkor
