// edit_bar_test.cpp - The property bar's derived values, size and rotation commits with their
// undo steps, the unit, the transform menus and the laser buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/model/bars/edit_bar_model.h"
#include "desktop/model/machine/mac_jog.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop_model/workspace_fixture.h"
#include "gcode/emit/precision_settings.h"
#include "geometry/shapes/element_geometry.h"
#include "model/device/device_profile.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;
using test::FakeDeviceSession;
using test::polylineOf;
using test::rectAt;
using test::textAt;
using test::WorkspaceTest;

// Exercises the property bar's model against a real workspace and store: values are read from the
// selection, then commits change the elements and leave undo steps. The fixture opens a project,
// selects elements and builds the bar over that workspace; the tests then set anchor, unit or
// aspect lock before they commit. Commits take the values or bounds read beforehand, so a test
// reads them again after each change. Undo counts matter as much as geometry, since each user
// action should be one step. The laser cases add a move and a jog model over a fake device
// session.
class EditBar : public WorkspaceTest {
  protected:
    // The selection is set after the project is open and the bar is built last, on the workspace
    // just returned. Loops call this once per case, so each case starts with its own elements and
    // an empty undo stack.
    MacWS& openElements(std::vector<DesignElement> elements, IdSet selection) {
        Project p;
        p.id = "proj_main";
        p.bedW = 400;
        p.bedH = 400;
        p.elements = std::move(elements);
        MacWS& w = openWith({p});
        w.setSel(std::move(selection));
        bar = std::make_unique<EditBarModel>(w, executor);
        return w;
    }
    // In these boxes y grows upwards: maxY() is the top edge and y the bottom one.
    Rect boxOf(const std::string& id) const { return elementLocalBounds(element(id)); }

    std::unique_ptr<EditBarModel> bar;
};

TEST_F(EditBar, DerivedValuesFollowAnchorUnitAndFlips) {
    struct Case {
        const char* name;
        int anchor;
        bool inch;
        IdSet selection;
        double x, y, w;
        double widthSign;
    };
    DesignElement flipped = rectAt("f", 10, 5, 25.4, 20);
    flipped.flipH = true;
    // Anchors count row by row from the top left. For the box at (10, 5) of 20 × 20, anchor 0 is
    // (10, 25), 4 is the centre (20, 15) and 8 is the bottom right (30, 5). A negative width marks
    // a flip for a single element only; with two selected the sign stays positive.
    const std::vector<Case> cases = {
        {"anchor 8", 8, false, {"a"}, 30, 5, 20, 1},
        {"anchor 0", 0, false, {"a"}, 10, 25, 20, 1},
        {"anchor 4", 4, false, {"a"}, 20, 15, 20, 1},
        {"inch width", 0, true, {"f"}, 10 / 25.4, 25 / 25.4, 1.0, -1},
        {"one flipped of two", 6, false, {"a", "f"}, 10, 5, 25.4, 1},
        {"nothing", 4, false, {}, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openElements({rectAt("a", 10, 5, 20, 20), flipped}, c.selection);
        ws->setAnchor(c.anchor);
        store->edit([&](AppState& s) { s.settings.unit = c.inch ? "inch" : "mm"; });
        const EditBarValues v = bar->values();
        // Values are held in millimetres and converted by shown(), so 25.4 reads as 1 when the
        // unit is the inch.
        EXPECT_NEAR(v.shown(v.anchorMm.x), c.x, 1e-9);
        EXPECT_NEAR(v.shown(v.anchorMm.y), c.y, 1e-9);
        EXPECT_NEAR(v.shown(v.bounds.width) * v.widthSign, c.w * c.widthSign, 1e-9);
        EXPECT_EQ(std::string(v.unit()), c.inch ? "in" : "mm");
        EXPECT_EQ(v.hasSelection, !c.selection.empty());
    }
}

TEST_F(EditBar, TypedPositionMovesTheSelectionInOneStep) {
    openElements({rectAt("a", 10, 5, 25.4, 20)}, {"a"});
    ws->setAnchor(0);
    store->edit([](AppState& s) { s.settings.unit = "inch"; });
    // The typed 2 is in the unit of the values passed in: 2 inches are 50.8 mm.
    bar->commitX(2, bar->values());
    EXPECT_NEAR(bar->values().anchorMm.x, 50.8, 1e-9);
    bar->commitY(0, bar->values());
    // The anchor is the top left, so a typed Y of 0 puts the top edge at 0, not the bottom one.
    EXPECT_NEAR(boxOf("a").maxY(), 0, 1e-9);
    EXPECT_EQ(ws->undoStack().size(), 2u);

    ws->setSel({});
    bar->commitX(5, bar->values());
    bar->commitWidth(5, bar->values());
    EXPECT_EQ(ws->undoStack().size(), 2u) << "nothing selected: no change and no step";
}

TEST_F(EditBar, ResizeAboutTheAnchor) {
    struct Case {
        const char* name;
        int anchor;
        bool lock;
        std::optional<double> width, height;
        Rect box;
        bool flipH;
    };
    // The start box is 20 × 10. About its centre (10, 5) a width of 40 begins at 10 - 20 = -10;
    // with the lock the height doubles as well and y becomes 5 - 10 = -5. From the top left, a
    // height of 20 keeps the top at 10 and moves y to -10. A negative width keeps its magnitude as
    // the size and sets the flip, and zero is raised to 0.5.
    const std::vector<Case> cases = {
        {"width, centre, lock off", 4, false, 40, std::nullopt, {-10, 0, 40, 10}, false},
        {"width, centre, lock on", 4, true, 40, std::nullopt, {-10, -5, 40, 20}, false},
        {"height, top left", 0, false, std::nullopt, 20, {0, -10, 20, 20}, false},
        {"negative width flips", 4, false, -20, std::nullopt, {0, 0, 20, 10}, true},
        {"zero width gives 0.5", 3, false, 0, std::nullopt, {0, 0, 0.5, 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openElements({rectAt("a", 0, 0, 20, 10)}, {"a"});
        ws->setAnchor(c.anchor);
        ws->setLockAspect(c.lock);
        bar->applySize(c.width, c.height, bar->values().bounds);
        const DesignElement& a = element("a");
        const Rect b{a.x, a.y, a.w, a.h};
        EXPECT_NEAR(b.x, c.box.x, 1e-9);
        EXPECT_NEAR(b.y, c.box.y, 1e-9);
        EXPECT_NEAR(b.width, c.box.width, 1e-9);
        EXPECT_NEAR(b.height, c.box.height, 1e-9);
        EXPECT_EQ(element("a").flipH, c.flipH);
        EXPECT_EQ(ws->undoStack().size(), 1u);
    }
    // Typing 20 again clears the flip.
    openElements({rectAt("a", 0, 0, 20, 10)}, {"a"});
    // The sign states the flip and does not toggle it: -20 sets it, and a plain 20 clears it with
    // the width unchanged.
    bar->commitWidth(-20, bar->values());
    bar->commitWidth(20, bar->values());
    EXPECT_FALSE(element("a").flipH);
}

TEST_F(EditBar, PercentAndSeveralElementsScaleAsOneGroup) {
    openElements({rectAt("a", 0, 0, 20, 10), rectAt("b", 30, 0, 10, 10)}, {"a", "b"});
    ws->setAnchor(6);  // bottom left
    ws->setLockAspect(false);
    // The pair spans 0 to 40, so 50 percent gives 20 with the left edge fixed. Gaps scale along
    // with sizes: b's start goes from 30 to 15.
    bar->commitWidthPercent(50, bar->values());
    EXPECT_NEAR(boxOf("a").width, 10, 1e-9);
    EXPECT_NEAR(boxOf("b").x, 15, 1e-9);
    EXPECT_NEAR(boxOf("b").width, 5, 1e-9);
    bar->commitWidth(-20, bar->values());
    EXPECT_FALSE(element("a").flipH) << "with several only the magnitude counts";
    EXPECT_NEAR(bar->values().bounds.width, 20, 1e-9);
}

TEST_F(EditBar, AStraightLineInAGroupStaysFinite) {
    // A vertical line has no width of its own: it must not get an unbounded ratio.
    openElements({rectAt("a", 0, 0, 20, 10),
                  polylineOf("line", {test::anchor(30, 0), test::anchor(30, 10)})},
                 {"a", "line"});
    ws->setAnchor(6);
    ws->setLockAspect(false);
    const Rect before = bar->values().bounds;
    // The common bounds run from 0 to 30, so doubling them scales by 2 about x = 0: the line goes
    // from 30 to 60 and a's width from 20 to 40.
    bar->commitWidth(2 * before.width, bar->values());
    const std::vector<PointF>& points = *element("line").points;
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(std::isfinite(points[0].x) && std::isfinite(points[1].y));
    EXPECT_EQ(points[0].x, points[1].x) << "still a vertical line";
    EXPECT_NEAR(points[0].x, 60, 1e-9) << "its place scales about the anchor";
    EXPECT_NEAR(points[1].y, 10, 1e-9);
    EXPECT_NEAR(element("a").w, 40, 1e-9);
}

TEST(ResizeAboutAnchor, AZeroBoxStaysUnscaledAlongThatAxis) {
    DesignElement line;
    line.type = "polyline";
    line.points = std::vector<PointF>{test::anchor(5, 0), test::anchor(5, 10)};
    ResizeAbout wider;
    // The wished width of 10 cannot be reached from a width of 0, since the ratio would be a
    // division by zero. The group's factor is used for the place instead: 5 × 3 = 15.
    wider.width = 10;
    wider.scaleX = 3;
    resizeElementAboutAnchor(line, wider);
    for (const PointF& p : *line.points) {
        EXPECT_EQ(p.x, 15) << "moved as the group scales, never stretched to infinity";
    }
}

TEST_F(EditBar, TextResizesByFontOrStretch) {
    struct Case {
        const char* name;
        bool distort;
        std::optional<double> width, height;
        double fontSize;
        std::optional<double> scaleX;
    };
    // Width and height here are factors on the current bounds, not sizes. Height scales the font
    // from 10 to 20. Width leaves the font alone and is stored as a stretch only when distortion
    // is on.
    const std::vector<Case> cases = {
        {"height doubles the font", false, std::nullopt, 2, 20, std::nullopt},
        {"width alone keeps the font", false, 2, std::nullopt, 10, std::nullopt},
        {"distorted width stretches", true, 2, std::nullopt, 10, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesignElement t = textAt("t", 50, 50, "Hello");
        t.distort = c.distort ? std::optional<bool>(true) : std::nullopt;
        openElements({t}, {"t"});
        ws->setLockAspect(false);
        const Rect before = bar->values().bounds;
        bar->applySize(c.width ? std::optional<double>(before.width * *c.width) : std::nullopt,
                       c.height ? std::optional<double>(before.height * *c.height) : std::nullopt,
                       before);
        EXPECT_NEAR(element("t").fontSize, c.fontSize, 1e-9);
        EXPECT_EQ(element("t").textScaleX.has_value(), c.scaleX.has_value());
        if (c.scaleX) {
            EXPECT_NEAR(*element("t").textScaleX, *c.scaleX, 1e-9);
        }
    }
    // A stretch brought back to 1 is removed.
    DesignElement t = textAt("t", 50, 50, "Hello");
    t.distort = true;
    t.textScaleX = 2;
    DesignElement narrow = t;
    narrow.id = "n";
    // 0.5 stretched by 2 gives 1, which is the same as no stretch, so the field is cleared instead
    // of holding 1.
    narrow.textScaleX = 0.5;
    ResizeAbout wider;
    wider.single = true;
    wider.width = 1;
    wider.scaleX = 2;
    resizeElementAboutAnchor(narrow, wider);
    EXPECT_FALSE(narrow.textScaleX.has_value());
    DesignElement small = textAt("s", 0, 0, "x");
    small.fontSize = 3;
    ResizeAbout lower;
    lower.single = true;
    lower.height = 1;
    // 3 × 0.1 would be 0.3, so the lower limit decides the result.
    lower.scaleY = 0.1;
    resizeElementAboutAnchor(small, lower);
    EXPECT_EQ(small.fontSize, 2) << "the font stays at least 2 mm";
}

TEST_F(EditBar, RotationNormAndCommits) {
    struct Case {
        double in, out;
    };
    // Results lie above -180 and up to 180 inclusive, so both half turns give 180 and each angle
    // has one form.
    for (const Case& c : std::vector<Case>{
             {270, -90}, {-180, 180}, {180, 180}, {540, 180}, {-190, 170}, {30, 30}, {-720, 0}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(rotationNorm(c.in), c.out);
    }
    openElements({rectAt("a", 0, 0, 10, 10), rectAt("b", 20, 0, 10, 10)}, {"a"});
    bar->commitRotation(270);
    EXPECT_EQ(element("a").rotation, -90);
    ws->setSel({"a", "b"});
    // For one element the typed angle is the new rotation; for several it is added to each one's
    // own: -90 + 30 = -60 and 0 + 30 = 30. Either way it is one undo step.
    bar->commitRotation(30);
    EXPECT_EQ(element("a").rotation, -60);
    EXPECT_EQ(element("b").rotation, 30);
    EXPECT_EQ(ws->undoStack().size(), 2u);
}

TEST_F(EditBar, RotationStepsShareAnUndoStepWithinHalfASecond) {
    struct Case {
        const char* name;
        int steps;
        Millis gap;
        bool releaseEach;  // a step-button click, not a held button or arrow keys
        std::size_t undoSteps;
    };
    // What counts is the gap since the last step, not the length of the series: ten arrows 300 ms
    // apart share one undo step although they take 3 seconds. Clicks 200 ms apart would merge as
    // well, but each release ends the gesture.
    const std::vector<Case> cases = {
        {"held spin", 20, 70ms, false, 1},
        {"ten clicks", 10, 200ms, true, 10},
        {"ten arrows within 0.5 s", 10, 300ms, false, 1},
        {"ten slow arrows", 10, 600ms, false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openElements({rectAt("a", 0, 0, 10, 10)}, {"a"});
        for (int i = 0; i < c.steps; ++i) {
            bar->rotateStep(1);
            if (c.releaseEach) {
                bar->endRotationGesture();
            }
            executor.advance(c.gap);
        }
        EXPECT_EQ(element("a").rotation, c.steps);
        EXPECT_EQ(ws->undoStack().size(), c.undoSteps);
        bar->endRotationGesture();
    }
    // This relies on the slow series being the last case: its ten separate steps are still on the
    // stack, so one undo goes from 10 to 9.
    ws->undo();
    EXPECT_EQ(element("a").rotation, 9) << "undo takes back one step of the slow series";
}

TEST_F(EditBar, UnitSwitchGoesThroughTheStore) {
    openElements({rectAt("a", 0, 0, 25.4, 10)}, {"a"});
    bar->setDesignUnit("inch");
    EXPECT_EQ(store->state().settings.unit, "inch");
    EXPECT_NEAR(bar->values().shown(bar->values().bounds.width), 1.0, 1e-12);
    // The edit reaches storage through a save that may still be pending, so it is finished before
    // the stored state is read back.
    finishSaves();
    EXPECT_EQ(storedState()->settings.unit, "inch");
}

TEST_F(EditBar, AlignFlipAndQuarterTurns) {
    openElements({rectAt("a", 50, 50, 10, 10), rectAt("b", 100, 80, 20, 10)}, {"a"});
    bar->alignSelectionTo("left");
    EXPECT_EQ(boxOf("a").x, 0) << "one element aligns to the work area";
    bar->alignSelectionTo("top");
    // The top is the work area's height of 400, as y grows upwards.
    EXPECT_EQ(boxOf("a").maxY(), 400);
    ws->setSel({"a", "b"});
    bar->alignSelectionTo("right");
    // By now a lies at x = 0 to 10 and b at 100 to 120, so the common right edge is 120.
    EXPECT_EQ(boxOf("a").maxX(), 120) << "several align to their common bounds";

    ws->setSel({"b"});
    bar->rotateQuarter(false);
    bar->flipSelection(true);
    EXPECT_TRUE(element("b").flipH);
    EXPECT_EQ(element("b").rotation, -90);
    // Each of these calls takes off 90: -90, -180, -270. Quarter turns are not folded into the
    // range that a typed rotation gets, where -270 would become 90.
    bar->rotateQuarter(true);
    bar->rotateQuarter(true);
    EXPECT_EQ(element("b").rotation, -270) << "the remainder keeps the dividend's sign";
    // Three alignments, three quarter turns and one flip, each its own step.
    EXPECT_EQ(ws->undoStack().size(), 7u);
}

class LaserButtons : public EditBar {
  protected:
    LaserButtons() {
        openElements({rectAt("a", 10, 20, 10, 10)}, {"a"});
        ws->setAnchor(6);
        ws->setTopTab("move");
        move = std::make_unique<MacMove>(kv, *ws);
        jog = std::make_unique<MacJog>(*ws, *move);
        // The cast is unchecked, so it holds only while the fixture's store is given a
        // FakeDeviceSession as its device.
        session = static_cast<FakeDeviceSession*>(&store->device());
        // The connection is written straight into the state: an idle machine with its head at
        // (100, 60), the position the last test starts from.
        store->edit([](AppState& s) {
            s.device.connected = true;
            s.device.state = "Idle";
            s.device.mposX = 100;
            s.device.mposY = 60;
        });
    }
    // The jog was built on the move model, so it goes first, and both go before the base fixture's
    // members.
    ~LaserButtons() override {
        jog.reset();
        move.reset();
    }
    // The profile is loaded, changed and saved under the current device type, so its other fields
    // keep their values. A failed assertion leaves only this helper, not the test that called it.
    void pointer(bool on) {
        DeviceProfile profile = DeviceProfile::load(kv, precisionDeviceType(kv));
        profile.ptrOn = on;
        profile.ptrX = 5;
        profile.ptrY = -2;
        ASSERT_TRUE(profile.save(kv, precisionDeviceType(kv)));
    }

    std::unique_ptr<MacMove> move;
    std::unique_ptr<MacJog> jog;
    FakeDeviceSession* session = nullptr;
};

TEST_F(LaserButtons, TheLaserGoesToTheAnchorPlusThePointerAtLeast300) {
    struct Case {
        const char* name;
        bool pointerOn;
        std::int64_t feed;
        const char* line;
    };
    // The anchor is the element's bottom left, (10, 20). With the pointer on, its offset (5, -2)
    // is added, giving (15, 18). A feed of 100 is raised to 300, while 301 stays as set.
    const std::vector<Case> cases = {
        {"slow feed, no pointer", false, 100, "$J=G90 G21 X10.000 Y20.000 F300"},
        {"301 unchanged, pointer", true, 301, "$J=G90 G21 X15.000 Y18.000 F301"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pointer(c.pointerOn);
        store->edit([&](AppState& s) { s.settings.jogFeed = c.feed; });
        bar->moveLaserToAnchor(bar->values().anchorMm, *jog);
        // The command reaches the session through work on the executor, so nothing can be checked
        // before that work has run.
        executor.runReady();
        ASSERT_FALSE(session->sentTexts.empty());
        EXPECT_EQ(session->sentTexts.back(), c.line);
    }
}

TEST_F(LaserButtons, TheSelectionMovesOntoTheLaserSpot) {
    pointer(true);
    bar->moveSelectionToLaser(bar->values().anchorMm);
    // The reverse of the move above: the offset is taken off the head's position, 100 - 5 = 95 and
    // 60 + 2 = 62, and the element's bottom left lands there.
    EXPECT_NEAR(boxOf("a").x, 95, 1e-9);
    EXPECT_NEAR(boxOf("a").y, 62, 1e-9);
    EXPECT_EQ(ws->undoStack().size(), 1u);
}

}  // namespace
}  // namespace pelkor
