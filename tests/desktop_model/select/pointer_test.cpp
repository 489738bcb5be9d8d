// pointer_test.cpp - The canvas pointer on a fixture project: presses, drags, clicks, scroll.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "desktop/model/prefs/mac_prefs.h"
#include "desktop/model/select/mac_pointer.h"
#include "desktop_model/workspace_fixture.h"
#include "geometry/shapes/element_geometry.h"

namespace pelkor {
namespace {

using test::rectAt;
using test::textAt;

// The hooks of editing tools that answer with one handle at one spot.
class HandleTools final : public PointerTools {
  public:
    // The limit of 3 is in view points and is exclusive. Beyond it there is no handle, so the
    // pointer falls back to what lies on the canvas.
    std::optional<int> transformHandleAt(Point view) const override {
        return distance(view, at) < 3 ? std::optional<int>(handle) : std::nullopt;
    }
    // Asks transformHandleAt, so the cursor's name and the handle found at a spot cannot disagree.
    std::string cursorNameAt(Point view) const override {
        return transformHandleAt(view) ? "resize" : "arrow";
    }
    // Set in view coordinates, the same as the points the pointer passes in.
    Point at;
    int handle = 2;
};

// Each test opens its own project through pointerWith, which must come first: ws, prefs and
// pointer are not usable before it.
class PointerTest : public test::WorkspaceTest {
  protected:
    // The order matters: the preferences need the opened workspace, and the pointer is given the
    // address of the preferences.
    MacPointer& pointerWith(std::vector<DesignElement> elements) {
        MacWS& w = openWithElements(std::move(elements));
        prefs = std::make_unique<MacPrefs>(kv, w);
        pointer = std::make_unique<MacPointer>(w, executor, prefs.get());
        return *pointer;
    }
    void TearDown() override {
        // The pointer goes first because it was given the raw address of the preferences.
        pointer.reset();
        prefs.reset();
    }
    // Tests state positions in model millimetres and convert them here, while travel limits such
    // as those of a click are added afterwards in view points.
    Point v(double x, double y) const { return ws->toView({x, y}); }
    // Changes a copy of the present settings and saves it whole, so settings made by an earlier
    // call in the same test stay in force.
    void setPrefs(const std::function<void(MacPrefsData&)>& change) {
        MacPrefsData d = prefs->d();
        change(d);
        prefs->save(d);
    }
    // A gesture of the real canvas (not synthetic) in `steps` even steps.
    void realDrag(int steps, Point from, Point to) {
        // The press is a change event with no travel. Later events carry the whole translation
        // since the press, not the part since the last event.
        pointer->dragChanged(DragEvent{from, from, {0, 0}});
        for (int i = 1; i <= steps; ++i) {
            // The last step has i equal to steps, so the pointer has already reached the end point
            // when the drag ends there.
            const Point p = from + (to - from) * (static_cast<double>(i) / steps);
            pointer->dragChanged(DragEvent{p, from, p - from});
        }
        pointer->dragEnded(DragEvent{to, from, to - from});
    }
    // The reference leads into the active project's list, so call this again after an edit that
    // empties or refills the list.
    const DesignElement& only() const {
        EXPECT_EQ(active().elements.size(), 1u);
        return active().elements.front();
    }

    std::unique_ptr<MacPrefs> prefs;
    std::unique_ptr<MacPointer> pointer;
};

// ---- Drawing tools

TEST_F(PointerTest, ARectClickGivesTheDefaultSizeWithOneUndoStep) {
    // A click gives 40 × 30 with the pressed point as the shape's x and y. The new shape is
    // selected, and its id must start with "el_", which rfind from position 0 tests as a prefix.
    MacPointer& p = pointerWith({});
    ws->setTool("rect");
    p.simulateClick(v(20, 20));
    const DesignElement& e = only();
    EXPECT_EQ(e.type, "rect");
    EXPECT_NEAR(e.x, 20, 1e-9);
    EXPECT_NEAR(e.y, 20, 1e-9);
    EXPECT_EQ(e.w, 40);
    EXPECT_EQ(e.h, 30);
    EXPECT_EQ(ws->undoStack().size(), 1u);
    EXPECT_EQ(ws->sel(), IdSet{e.id});
    EXPECT_EQ(e.id.rfind("el_", 0), 0u);
}

// The press is the centre and the distance to the pointer the radius, here 10. A hexagon has 7
// points because the closing one repeats the first.
TEST_F(PointerTest, APolygonDragIsAClosedHexagonWithItsFirstCornerAtThePointer) {
    MacPointer& p = pointerWith({});
    ws->setTool("polygon");
    p.simulateDrag(4, v(50, 50), v(50, 60));
    const DesignElement& e = only();
    EXPECT_EQ(e.type, "polyline");
    EXPECT_EQ(e.name, "Polygon");
    ASSERT_TRUE(e.points);
    ASSERT_EQ(e.points->size(), 7u);
    EXPECT_NEAR(e.points->front().x, 50, 1e-9);
    EXPECT_NEAR(e.points->front().y, 60, 1e-9);
    EXPECT_EQ(e.points->back(), e.points->front());
}

// The drag is only 0.4 mm wide, which is raised to 1 mm without moving the pressed corner. The 20
// mm height is far above the minimum and stays as drawn.
TEST_F(PointerTest, ARectDragKeepsTheMinimumSideOfOneMillimetre) {
    MacPointer& p = pointerWith({});
    ws->setTool("rect");
    p.simulateDrag(3, v(10, 10), v(10.4, 30));
    const DesignElement& e = only();
    EXPECT_NEAR(e.x, 10, 1e-9);
    EXPECT_NEAR(e.y, 10, 1e-9);
    EXPECT_NEAR(e.w, 1.0, 1e-9);
    EXPECT_NEAR(e.h, 20, 1e-9);
    EXPECT_EQ(ws->undoStack().size(), 1u);
}

TEST_F(PointerTest, ClicksOfTheLineAndPolygonToolsPlaceTheirDefaultShapes) {
    MacPointer& p = pointerWith({});
    ws->setTool("line");
    p.simulateClick(v(20, 20));
    ASSERT_TRUE(only().points);
    // A clicked line runs 30 mm to the right, from x = 20 to 50.
    EXPECT_NEAR(only().points->back().x, 50, 1e-9);
    EXPECT_EQ(only().name, "Line");

    ws->setTool("polygon");
    // The line has to go first, since only() expects a single element.
    ws->edit(false, [](Project& project) { project.elements.clear(); });
    p.simulateClick(v(100, 100));
    ASSERT_EQ(only().points->size(), 7u);
    // A clicked polygon has a radius of 15 and, with no drag to give a direction, its first corner
    // points right.
    EXPECT_NEAR(only().points->front().x, 115, 1e-9);
    EXPECT_NEAR(only().points->front().y, 100, 1e-9);
}

TEST_F(PointerTest, ADrawClickLeavesNothingAndAStrokeKeepsItsPointsApart) {
    MacPointer& p = pointerWith({});
    ws->setTool("draw");
    p.simulateClick(v(20, 20));
    EXPECT_TRUE(active().elements.empty());
    EXPECT_TRUE(ws->undoStack().empty());

    // The stroke is about 2.24 mm long in 50 steps. A step is shorter than the 0.15 mm gap, so
    // several must add up before a point is kept: after four steps the pointer has gone about 0.18
    // mm.
    p.simulateDrag(50, v(20, 20), v(22, 21));  // steps of about 0.045 mm
    const DesignElement& e = only();
    EXPECT_EQ(e.name, "Draw");
    // Unlike a clicked rectangle, a finished stroke is not left selected.
    EXPECT_TRUE(ws->sel().empty());
    ASSERT_TRUE(e.points);
    // Without a lower bound the loop below would also pass for a stroke that had lost nearly all
    // its points.
    ASSERT_GT(e.points->size(), 5u);
    for (std::size_t i = 1; i < e.points->size(); ++i) {
        const PointF& a = (*e.points)[i - 1];
        const PointF& b = (*e.points)[i];
        EXPECT_GE(std::hypot(b.x - a.x, b.y - a.y), 0.15 - 1e-9) << i;
    }
    EXPECT_EQ(ws->undoStack().size(), 1u);
}

TEST_F(PointerTest, SwitchToSelectDecidesTheToolAfterADrawingDrag) {
    MacPointer& p = pointerWith({});
    for (const bool on : {true, false}) {
        setPrefs([&](MacPrefsData& d) { d.switchToSelect = on; });
        // Set in each pass, because the first one ends with the select tool.
        ws->setTool("ellipse");
        p.simulateDrag(2, v(10, 10), v(40, 30));
        EXPECT_EQ(ws->tool(), on ? "select" : "ellipse") << on;
    }
}

// ---- Moved or clicked

TEST_F(PointerTest, TwoPointsIsAClickAndMoreIsADrag) {
    // Travel is measured in view points and the limit of 2 still counts as a click. A click shows
    // by the default width of 40, while a drag of 2.01 points gives a rectangle about 1 mm wide.
    MacPointer& p = pointerWith({});
    ws->setTool("rect");
    struct Case {
        double travel;
        bool click;
    };
    for (const Case c : {Case{2.0, true}, Case{2.01, false}}) {
        ws->edit(false, [](Project& project) { project.elements.clear(); });
        // Finishing a shape can change the tool, so it is chosen again before each gesture.
        ws->setTool("rect");
        p.simulateDrag(1, v(100, 100), v(100, 100) + Point{c.travel, 0});
        EXPECT_EQ(only().w == 40, c.click) << c.travel;
    }
}

TEST_F(PointerTest, DoubleClicksPairWithinTheTimeAndDistance) {
    MacPointer& p = pointerWith({rectAt("r", 10, 10, 100, 100)});
    struct Case {
        int ms;
        double apart;
        bool pair;
    };
    // Both limits are exclusive: a pair needs less than 400 ms and less than 6 view points. The
    // second case fails on time alone and the third on distance alone.
    for (const Case c : {Case{390, 5.9, true}, Case{400, 0, false}, Case{100, 6.0, false}}) {
        ws->setTool("select");
        ws->setSel({});
        // Click times come from the executor. A second's wait keeps the last click of one case
        // from pairing with the first of the next.
        executor.advance(std::chrono::seconds(1));
        p.simulateClick(v(50, 50));
        executor.advance(Millis(c.ms));
        p.simulateClick(v(50, 50) + Point{c.apart, 0});
        EXPECT_EQ(ws->tool() == "nodes", c.pair) << c.ms << " " << c.apart;
    }
    // A third quick click starts a new pair.
    ws->setTool("select");
    executor.advance(Millis(100));
    // This click is on the very spot of the first one and only 200 ms after it, but 6 points from
    // the second. It makes no pair, so a click is measured against the one just before it.
    p.simulateClick(v(50, 50));
    EXPECT_EQ(ws->tool(), "select");
    EXPECT_TRUE(ws->undoStack().empty());
}

TEST_F(PointerTest, DoubleClickRulesByElement) {
    DesignElement locked = rectAt("locked", 200, 10, 40, 40);
    locked.locked = true;
    DesignElement image = rectAt("image", 200, 100, 40, 40);
    image.type = "image";
    MacPointer& p =
        pointerWith({textAt("t", 10, 10, "Hi"), locked, image, rectAt("r", 100, 100, 40, 40)});
    // The wait separates one double click from the last; the two clicks themselves come with no
    // time between them.
    const auto doubleClick = [&](Point at) {
        ws->setTool("select");
        executor.advance(std::chrono::seconds(1));
        p.simulateClick(at);
        p.simulateClick(at);
    };
    const DesignElement text = element("t");
    // The text's extent depends on its font, so the spot is taken from its computed bounds and not
    // written as a number.
    const Point onText = ws->toView(elementLocalBounds(text).center());

    doubleClick(onText);
    ASSERT_TRUE(ws->textEdit());
    EXPECT_EQ(ws->textEdit()->elId, "t");
    // An open text would use up the next press to commit itself, and the next double click would
    // then fail.
    ws->setTextEdit(std::nullopt);

    // With this setting the same gesture opens the dialog with the text as its draft, in place of
    // editing on the canvas.
    setPrefs([](MacPrefsData& d) { d.dblClickDialog = true; });
    doubleClick(onText);
    EXPECT_FALSE(ws->textEdit());
    EXPECT_EQ(prefs->textDialogId(), "t");
    EXPECT_EQ(prefs->textDialogDraft(), "Hi");
    EXPECT_EQ(ws->sheet(), "textdlg");

    // The locked shape and then the image: a double click on either opens no editor and leaves the
    // tool as it was.
    for (const Point at : {v(220, 30), v(220, 120)}) {
        doubleClick(at);
        EXPECT_EQ(ws->tool(), "select");
        EXPECT_FALSE(ws->textEdit());
    }
    // An ordinary shape, clicked in the same way, does open the node tool, so the two refusals
    // above come from the elements and not from the gesture.
    doubleClick(v(120, 120));
    EXPECT_EQ(ws->tool(), "nodes");
    EXPECT_EQ(ws->sel(), IdSet{"r"});
}

// ---- Select tool

TEST_F(PointerTest, ASmallMarqueeSelectsNothingAndAWiderOneWhatLiesInside) {
    DesignElement locked = rectAt("locked", 10, 10, 1, 1);
    locked.locked = true;
    DesignElement hidden = rectAt("hidden", 10, 10, 1, 1);
    hidden.mode = "cut";
    MacPointer& p = pointerWith(
        {rectAt("plain", 10, 10, 1, 1), locked, hidden, rectAt("partly", 10, 10, 4, 1)});
    ws->setHiddenLayers({"cut"});
    // At half a point per mm the press 3.4 mm left of the shapes misses them all.
    ws->setScale(0.5);
    // The press must not hit a shape, or it would start a move in place of a marquee.
    ws->setClickTolerance(0.5);
    const Point from = v(6.6, 11.5);

    // At this scale 3 points are 6 mm, so the marquee reaches from 6.6 to 12.6 and does enclose
    // the small shapes. It selects nothing because neither side is longer than 3 points.
    p.simulateDrag(2, from, from + Point{3, 3});
    EXPECT_TRUE(ws->sel().empty());
    EXPECT_FALSE(ws->marquee());

    // One side over 3 points is enough. The marquee spans x 6.6 to 12.8 and y 9.5 to 11.5, since a
    // step down the view lowers the model's y. Shapes ending at 11 fit; "partly" reaches 14 and is
    // left out, while a lock or a hidden layer does not matter.
    p.simulateDrag(2, from, from + Point{3.1, 1});
    EXPECT_EQ(ws->sel(), (IdSet{"hidden", "locked", "plain"}));
}

TEST_F(PointerTest, ShiftOnEmptyCanvasKeepsTheSelection) {
    MacPointer& p = pointerWith({rectAt("a", 10, 10, 20, 20)});
    ws->setSel({"a"});
    // The first flag is Shift. These modifiers stay in force for later gestures until they are
    // reset with nullopt.
    p.setTestModifiers(MacPointer::Modifiers{true, false});
    p.dragChanged(DragEvent{v(150, 150), v(150, 150), {0, 0}, true});
    ASSERT_TRUE(p.drag());
    // Shift does not stop the marquee from starting; it only keeps the press from clearing the
    // selection.
    EXPECT_EQ(p.drag()->kind, "marquee");
    p.dragEnded(DragEvent{v(150, 150), v(150, 150), {0, 0}, true});
    EXPECT_EQ(ws->sel(), IdSet{"a"});

    p.setTestModifiers(std::nullopt);
    // The same spot without Shift clears the selection, which shows that Shift was what kept it.
    p.simulateClick(v(150, 150));
    EXPECT_TRUE(ws->sel().empty());
}

// Scripted gestures bring no modifier flags: they read the keyboard as it is held; a real
// event's own flags win over the keyboard, and without a keyboard nothing reads as held.
TEST_F(PointerTest, ScriptedGesturesReadTheKeyboardsModifiers) {
    MacPointer& p = pointerWith({rectAt("a", 10, 10, 20, 20)});
    struct Case {
        bool synthetic;
        std::optional<bool> keyboardShift;  // none: no keyboard to read
        bool eventShift;
        bool keeps;  // a Shift press on the empty canvas keeps the selection
    };
    for (const Case c : {Case{true, true, false, true}, Case{true, false, false, false},
                         Case{true, std::nullopt, false, false}, Case{false, true, false, false},
                         Case{false, false, true, true}}) {
        if (c.keyboardShift) {
            // Shift is copied into the callback because the pointer keeps the callback after this
            // block has ended.
            p.setKeyboard([shift = *c.keyboardShift] {
                return MacPointer::Modifiers{shift, false};
            });
        } else {
            // An empty function means that there is no keyboard to ask.
            p.setKeyboard({});
        }
        // Restored for each case, since a case without Shift clears it.
        ws->setSel({"a"});
        DragEvent press{v(150, 150), v(150, 150), {0, 0}, c.synthetic, c.eventShift};
        p.dragChanged(press);
        // Ending with the press event itself means no travel, so the gesture is a click.
        p.dragEnded(press);
        EXPECT_EQ(ws->sel().contains("a"), c.keeps)
            << c.synthetic << " " << c.keyboardShift.value_or(false) << " " << c.eventShift;
    }
}

// The plain move follows the pointer from its first moved step, even in steps of 1 point.
TEST_F(PointerTest, APressOnAMemberOfASelectionMovesThemAllExactly) {
    MacPointer& p = pointerWith({rectAt("a", 10, 10, 20, 20), rectAt("b", 100, 100, 20, 20)});
    ws->setSel({"a", "b"});
    // The first two steps are still within the click limit of 2 points. The shapes must end
    // exactly 10 mm on, so the travel used up by that limit is not lost from the move.
    p.simulateDrag(20, v(20, 20), v(20, 20) + Point{20, 0});  // 10 mm at 2 points per mm
    EXPECT_NEAR(element("a").x, 20, 1e-9);
    EXPECT_NEAR(element("b").x, 110, 1e-9);
    EXPECT_EQ(ws->sel(), (IdSet{"a", "b"}));
    // However many steps and shapes a move has, it is undone as one.
    EXPECT_EQ(ws->undoStack().size(), 1u);

    // A click on a selected shape leaves no undo step.
    p.simulateClick(v(20, 20));
    EXPECT_EQ(ws->undoStack().size(), 1u);
}

TEST_F(PointerTest, MovesSnapToObjectsAndTheGridButNeverInASyntheticDrag) {
    MacPointer& p = pointerWith({rectAt("a", 10, 10, 20, 20), rectAt("b", 50, 10, 20, 20)});
    struct Case {
        bool objects;
        bool synthetic;
        double travel;  // mm
        double x;
    };
    // A free move of 22.5 puts the right edge of "a" at 52.5, and object snapping draws it to the
    // left edge of "b" at 50, so x is 30 and not a grid line next to 32.5. With objects off, 32.3
    // goes to the 1 mm grid line at 32. The synthetic drag ends at 32.5 with both kinds of
    // snapping on.
    for (const Case c : {Case{true, false, 22.5, 30}, Case{false, false, 22.3, 32},
                         Case{true, true, 22.5, 32.5}}) {
        // Puts "a", the first element, back to its start, because each case moves it.
        ws->edit(false, [](Project& project) { project.elements.front().x = 10; });
        setPrefs([&](MacPrefsData& d) {
            d.snapObjects = c.objects;
            d.snapGrid = true;
            d.gridSnap = 1;
        });
        ws->setSel({"a"});
        const Point from = v(20, 20);
        const Point to = v(20 + c.travel, 20);
        if (c.synthetic) {
            p.simulateDrag(5, from, to);
        } else {
            realDrag(5, from, to);
        }
        EXPECT_NEAR(element("a").x, c.x, 1e-9) << c.objects << c.synthetic;
        // The drag is level, so snapping must not shift the other axis.
        EXPECT_NEAR(element("a").y, 10, 1e-9);
    }
}

TEST_F(PointerTest, APressWithATextOpenCommitsIt) {
    MacPointer& p = pointerWith({textAt("t", 10, 10, "Hi"), rectAt("r", 100, 100, 20, 20)});
    ws->beginTextEdit("t");
    ASSERT_TRUE(ws->textEdit());
    p.simulateClick(v(110, 110));
    // The click lies on "r", yet closing the text is all it does; a second click would be needed
    // to select the shape.
    EXPECT_FALSE(ws->textEdit());
    EXPECT_FALSE(ws->sel().contains("r"));  // the press did nothing else
}

// No editing tools are set here. The press still opens a drag, of kind "none", so the events that
// follow have something to belong to, and no undo step is left behind.
TEST_F(PointerTest, NodeTabTrimAndEraserPressesGiveNoneWithoutTheirTools) {
    MacPointer& p = pointerWith({rectAt("r", 10, 10, 20, 20)});
    for (const char* tool : {"nodes", "tabs", "trim", "eraser"}) {
        ws->setTool(tool);
        p.dragChanged(DragEvent{v(20, 20), v(20, 20), {0, 0}, true});
        ASSERT_TRUE(p.drag());
        EXPECT_EQ(p.drag()->kind, "none") << tool;
        p.dragEnded(DragEvent{v(20, 20), v(20, 20), {0, 0}, true});
    }
    EXPECT_TRUE(ws->undoStack().empty());
}

// Editing tools that group "a" and "b", take every tool's press and record the calls.
class RecordingTools final : public PointerTools {
  public:
    std::vector<std::string> groupMemberIds(const DesignElement& e) const override {
        // Both members give the same list, so it does not matter which one is pressed. Other
        // elements answer with themselves alone.
        if (e.id == "a" || e.id == "b") {
            return {"a", "b"};
        }
        return {e.id};
    }
    bool handlesTool(const std::string&) const override { return true; }
    // This answer makes the drag a node drag, so the following steps arrive in dragNodes.
    std::string nodePress(Point, double, bool) override { return "node"; }
    void dragNodes(Point, bool shift) override { nodeShifts.push_back(shift); }
    // Records each sampled point and answers with trimRemoves, which lets a test choose whether
    // the trim counts as having removed something.
    bool trimAt(Point at, bool silent) override {
        trims.push_back(at);
        silentTrims += silent ? 1 : 0;
        return trimRemoves;
    }
    void eraseNearPoint(Point at) override { erased.push_back(at); }

    std::vector<bool> nodeShifts;
    std::vector<Point> trims;
    int silentTrims = 0;
    bool trimRemoves = false;
    std::vector<Point> erased;
};

TEST_F(PointerTest, ShiftPressesAddOrRemoveAWholeGroup) {
    MacPointer& p = pointerWith(
        {rectAt("a", 10, 10, 20, 20), rectAt("b", 50, 10, 20, 20), rectAt("c", 100, 10, 20, 20)});
    RecordingTools tools;
    p.setTools(&tools);
    ws->setSel({"c"});
    p.setTestModifiers(MacPointer::Modifiers{true, false});
    // Pressing "a" adds "b" with it and keeps "c".
    p.simulateClick(v(20, 20));
    EXPECT_EQ(ws->sel(), (IdSet{"a", "b", "c"}));
    // "b" is already selected, so Shift now removes its whole group, including "a", which was not
    // pressed.
    p.simulateClick(v(60, 20));
    EXPECT_EQ(ws->sel(), IdSet{"c"});
    p.setTestModifiers(std::nullopt);
    executor.advance(std::chrono::seconds(1));  // not a double click
    // Without Shift the group replaces the selection, so "c" drops out.
    p.simulateClick(v(60, 20));
    EXPECT_EQ(ws->sel(), (IdSet{"a", "b"}));
}

// Samples every 2 screen points along each step, at most 200 of them.
TEST_F(PointerTest, ATrimDragSamplesItsPathAndKeepsOneUndoStep) {
    MacPointer& p = pointerWith({rectAt("r", 10, 10, 20, 20)});
    RecordingTools tools;
    p.setTools(&tools);
    ws->setTool("trim");
    struct Case {
        double scale;
        double jump;  // mm in one event
        std::size_t samples;
        double spacing;  // mm
    };
    // At scale 4 the 10 mm jump is 40 points, which gives 20 samples 0.5 mm apart. At scale 10 the
    // jump is 1000 points and would need 500 samples. The limit keeps the 2-point spacing of 0.2
    // mm, so the 200 samples end at x = 90 and not at the pointer's 150.
    for (const Case c : {Case{4, 10, 20, 0.5}, Case{10, 100, 200, 0.2}}) {
        // Only the points are cleared; silentTrims goes on counting through both cases.
        tools.trims.clear();
        ws->setScale(c.scale);
        const Point from = v(50, 150);
        const Point to = v(50 + c.jump, 150);
        p.dragChanged(DragEvent{from, from, {0, 0}, true});
        p.dragChanged(DragEvent{to, from, to - from, true});
        ASSERT_EQ(tools.trims.size(), c.samples) << c.scale;
        // The first sample is one spacing past the press, so the press point itself is not among a
        // drag's samples.
        EXPECT_NEAR(tools.trims[0].x, 50 + c.spacing, 1e-6);
        EXPECT_NEAR(tools.trims.back().x, 50 + c.spacing * c.samples, 1e-6);
        p.dragEnded(DragEvent{to, from, to - from, true});
    }
    // 20 samples from the first case and 200 from the second, all silent.
    EXPECT_EQ(tools.silentTrims, 220);
    EXPECT_TRUE(ws->undoStack().empty());  // nothing was removed

    // A click that removes a piece trims once, not silently, and keeps the press's step.
    tools.trimRemoves = true;
    p.simulateClick(v(20, 20));
    EXPECT_EQ(tools.silentTrims, 220);
    // The 200 points of the second case are still in the list, and the click adds one.
    EXPECT_EQ(tools.trims.size(), 201u);
    EXPECT_EQ(ws->undoStack().size(), 1u);
}

TEST_F(PointerTest, EraserNodePanAndAMoveThatIsNotAllowed) {
    MacPointer& p = pointerWith({rectAt("r", 10, 10, 20, 20)});
    RecordingTools tools;
    p.setTools(&tools);

    ws->setTool("eraser");
    p.simulateDrag(3, v(50, 50), v(53, 50));
    // One call for the press and one for each of the three steps.
    EXPECT_EQ(tools.erased.size(), 4u);
    EXPECT_EQ(ws->undoStack().size(), 1u);

    // Node drags read the hover's Shift before the event's.
    ws->setTool("nodes");
    // The simulated drag brings no Shift of its own, so the recorded values can only come from the
    // hover.
    p.hoverShift(true);
    p.simulateDrag(2, v(20, 20), v(30, 20));
    p.hoverShift(false);
    EXPECT_EQ(tools.nodeShifts, (std::vector<bool>{true, true}));

    ws->setTool("pan");
    const Point offset = ws->offset();
    // These are plain view points, not converted with v(), because panning adds the view distance
    // straight to the offset.
    p.simulateDrag(4, {100, 100}, {140, 70});
    EXPECT_EQ(ws->offset(), (offset + Point{40, -30}));

    ws->setTool("select");
    // The drag starts on the shape just as a normal move would, so only this switch holds it in
    // place.
    ws->setAllowMove(false);
    p.simulateDrag(3, v(20, 20), v(40, 20));
    EXPECT_NEAR(element("r").x, 10, 1e-9);
}

// ---- Scroll, pinch and hover

TEST_F(PointerTest, ScrollSteps) {
    MacPointer& p = pointerWith({});
    struct Case {
        double dx, dy;
        bool wheel, shift, zoomKey, invert;
        double factor;  // of the scale; 1 when it pans or does nothing
        Point pan;
    };
    const Case cases[] = {
        {0, 0.005, true, false, false, false, 1, {0, 0}},  // ignored
        {0, 3, true, false, false, false, 1.08, {0, 0}},   // zooms in
        {0, -3, true, false, false, false, 0.93, {0, 0}},  // zooms out
        {0, 3, true, true, false, false, 1, {0, 3}},       // Shift pans
        {0, 3, true, false, false, true, 0.93, {0, 0}},    // inverted
        {4, -2, false, false, false, false, 1, {4, -2}},   // touchpad pans
        {5, 0, false, false, true, false, 0.93, {0, 0}},   // Ctrl, horizontal: out
    };
    for (const Case& c : cases) {
        setPrefs([&](MacPrefsData& d) { d.invertWheel = c.invert; });
        ws->setScale(2);
        ws->setOffset({60, 40});
        // A scroll that is too small gives no step. The checks below still run and must find the
        // view unchanged.
        if (const auto step = scrollStepOf(c.dx, c.dy, c.wheel, c.shift, c.zoomKey)) {
            p.scroll(step->dx, step->dy, step->zoom, {100, 100});
        }
        EXPECT_NEAR(ws->scale(), 2 * c.factor, 1e-9) << c.dx << " " << c.dy;
        // A zoom also moves the offset, to hold the point at (100, 100), so the offset is compared
        // only when the scale stays.
        if (c.factor == 1) {
            EXPECT_EQ(ws->offset(), (Point{60, 40} + c.pan)) << c.dx << " " << c.dy;
        }
    }
}

TEST_F(PointerTest, PinchStepsMultiplyAndStopAtTheLimits) {
    MacPointer& p = pointerWith({});
    ws->setScale(2);
    const Point at{200, 150};
    const Point model = ws->toModel(at);
    // Four steps of the fourth root of 2 multiply to 2, so the scale goes from 2 to 4.
    for (int i = 0; i < 4; ++i) {
        p.pinch(std::pow(2.0, 0.25), at);
    }
    EXPECT_NEAR(ws->scale(), 4, 1e-9);
    // The model point under the fingers has to stay there through all the steps, which means the
    // offset changes with the scale.
    EXPECT_NEAR(ws->toModel(at).x, model.x, 1e-9);
    // Twenty doublings go far past the upper limit of 80. Halving from there passes the lower
    // limit of 0.1 at the tenth step, and the rest must leave it exactly there.
    for (int i = 0; i < 20; ++i) {
        p.pinch(2, at);
    }
    EXPECT_EQ(ws->scale(), 80);
    for (int i = 0; i < 40; ++i) {
        p.pinch(0.5, at);
    }
    EXPECT_EQ(ws->scale(), 0.1);
}

TEST_F(PointerTest, HoverDuringADragKeepsTheCursorAndLeavingStampsTheHandle) {
    MacPointer& p = pointerWith({rectAt("a", 10, 10, 20, 20)});
    HandleTools tools;
    tools.at = v(20, 20);
    p.setTools(&tools);

    p.hover(tools.at);
    EXPECT_EQ(ws->hoverHandle(), 2);
    EXPECT_EQ(p.cursorName(), "resize");

    // Changed without a new hover, so the workspace still remembers handle 2 while the press finds
    // handle 4.
    tools.handle = 4;  // the centre handle: a move with the move cursor
    p.dragChanged(DragEvent{tools.at, tools.at, {0, 0}});
    EXPECT_EQ(p.drag()->kind, "move");
    EXPECT_EQ(p.cursorName(), "move");
    // This spot is far from the handle, and without a drag it would give the arrow and no handle.
    // During the drag only the cursor's position is updated.
    p.hover(v(100, 100));
    EXPECT_EQ(p.cursorName(), "move");
    EXPECT_EQ(ws->hoverHandle(), 2);
    EXPECT_NEAR(ws->cursor()->x, 100, 1e-9);
    p.dragEnded(DragEvent{tools.at, tools.at, {0, 0}});

    const double before = ws->hoverSince();
    // Time must pass for the new stamp to be later than the old one; this clock is separate from
    // the executor that times double clicks.
    clock.advance(5);
    // No position means that the pointer has left the canvas, which clears the handle, the
    // cursor's position and its shape together.
    p.hover(std::nullopt);
    EXPECT_FALSE(ws->hoverHandle());
    EXPECT_GT(ws->hoverSince(), before);
    EXPECT_FALSE(ws->cursor());
    EXPECT_EQ(p.cursorName(), "arrow");
}

}  // namespace
}  // namespace pelkor
