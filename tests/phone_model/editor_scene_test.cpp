// editor_scene_test.cpp - What the canvas draws: visibility, colours, boxes, stroke and eraser.
#include <limits>

#include "phone/model/editor/editor_scene.h"
#include "phone_model/editor_fixture.h"

namespace pelkor::test {
namespace {

using EditorSceneTest = EditorTest;

TEST_F(EditorSceneTest, DrawsVisibleElementsInOrderWithTheirModeColours) {
    // The hidden element comes first, so its absence shifts the scene's indices: entry 0 is cut.
    DesignElement hidden = shapeAt("hidden", "rect", 0, 0, 5, 5);
    hidden.visible = false;
    DesignElement cut = shapeAt("cut", "rect", 10, 20, 30, 40);
    cut.mode = "cut";
    DesignElement mark = shapeAt("mark", "ellipse", 0, 0, 5, 5);
    mark.mode = "mark";
    DesignElement odd = shapeAt("odd", "rect", 0, 0, 5, 5);
    // Mode names are matched with their case: Mark is not mark, and this unmatched mode gets the
    // engrave colour.
    odd.mode = "Mark";
    Project p;
    p.id = "proj_main";
    p.elements = {hidden, cut, mark, odd};
    p.selectedId = "cut";
    EditorModel& e = openWith({p});
    // Scale and origin replace the fitted view with round numbers: x 10 mm lands at 30 + 10 · 2 =
    // 50, and the 300 × 200 mm bed covers 600 × 400 points.
    e.scale = 2;
    e.origin = {30, 12};
    const EditorScene scene = editorScene(*e.draft, e, true);
    ASSERT_EQ(scene.elements.size(), 3u);
    EXPECT_EQ(scene.elements[0].element->id, "cut");
    EXPECT_TRUE(scene.elements[0].selected);
    EXPECT_FALSE(scene.elements[1].selected);
    EXPECT_EQ(scene.elements[0].color, Palette::modeCut);
    EXPECT_EQ(scene.elements[1].color, Palette::modeMark);
    EXPECT_EQ(scene.elements[2].color, Palette::modeEngrave);
    // Bed y up: the box's top edge lies at 200 − 60 mm from the bed's top.
    EXPECT_EQ(scene.elements[0].rect, (Rect{50, 12 + 140 * 2, 60, 80}));
    EXPECT_EQ(scene.bed, (Rect{30, 12, 600, 400}));
    EXPECT_FALSE(scene.grid.empty());
    // The flag turns off the grid but leaves the rulers.
    EXPECT_TRUE(editorScene(*e.draft, e, false).grid.empty());
    EXPECT_FALSE(editorScene(*e.draft, e, false).rulers.ticks.empty());
}

TEST_F(EditorSceneTest, TheLiveStrokeNeedsTwoPointsAndTheEraserIsClamped) {
    EditorModel& e = openWithElements({});
    // One point makes no line, so the scene leaves the stroke out until the second arrives.
    e.liveStroke = {pointAt(1, 1)};
    EXPECT_TRUE(editorScene(*e.draft, e, true).liveStroke.empty());
    e.liveStroke.push_back(pointAt(2, 2));
    EXPECT_EQ(editorScene(*e.draft, e, true).liveStroke.size(), 2u);

    e.eraserAt = Point{10, 10};
    EXPECT_FALSE(editorScene(*e.draft, e, true).eraserCentre.has_value());  // select tool
    e.tool = "eraser";
    struct Case {
        double mm;
        double radiusMm;
    };
    // Sizes are held between 1 and 10 mm and NaN counts as 1; the scene's radius is that value
    // times the scale, in canvas points.
    for (const Case& c : {Case{0.2, 1}, Case{25, 10}, Case{3, 3},
                          Case{std::numeric_limits<double>::quiet_NaN(), 1}}) {
        e.setEraserMm(c.mm);
        const EditorScene scene = editorScene(*e.draft, e, true);
        ASSERT_TRUE(scene.eraserCentre.has_value());
        EXPECT_DOUBLE_EQ(scene.eraserRadius, c.radiusMm * e.scale) << c.mm;
    }
}

}  // namespace
}  // namespace pelkor::test
