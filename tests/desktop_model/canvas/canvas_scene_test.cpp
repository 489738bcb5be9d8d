// canvas_scene_test.cpp - The canvas scene: step order, light and dark, markers, and the
// element and selection passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "desktop/model/canvas/canvas_colors.h"
#include "desktop/model/canvas/canvas_scene.h"
#include "desktop/model/prefs/mac_prefs.h"
#include "desktop_model/fake_peers.h"
#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

using test::rectAt;
using test::WorkspaceTest;

using CanvasScenes = WorkspaceTest;

// Lists the steps in the order the scene stores its layers, so one vector comparison checks order,
// presence and repeats together.
std::vector<SceneStep> stepsOf(const CanvasScene& scene) {
    std::vector<SceneStep> steps;
    for (const SceneLayer& layer : scene.layers) {
        steps.push_back(layer.step);
    }
    return steps;
}

// Gives the first layer with this step, or null when the scene left the step out. The pointer
// leads into the scene, so it is good only as long as that scene lives; tests that dereference it
// at once rely on the step being there.
const SceneLayer* layerOf(const CanvasScene& scene, SceneStep step) {
    for (const SceneLayer& layer : scene.layers) {
        if (layer.step == step) {
            return &layer;
        }
    }
    return nullptr;
}

// Sets only the two fields the element pass tests depend on; the others keep their defaults.
LayerParams layerRecord(std::int64_t index, bool show) {
    LayerParams l;
    l.index = index;
    l.show = show;
    return l;
}

TEST_F(CanvasScenes, StepsComeInOrderAndOnlyWhenAsked) {
    // One element is needed for the Elements step; a workspace without a project has no such layer
    // at all.
    MacWS& w = openWithElements({rectAt("a", 10, 10, 20, 20)});
    // With a default look and no device, marquee or cursor set, seven steps remain. ToolOverlays
    // and Rulers are among them even though no tool is at work.
    const CanvasScene plain = buildCanvasScene(w, CanvasLook{}, 800, 600);
    EXPECT_EQ(stepsOf(plain),
              (std::vector<SceneStep>{SceneStep::Bed, SceneStep::Grid, SceneStep::Border,
                                      SceneStep::OriginRing, SceneStep::Elements,
                                      SceneStep::ToolOverlays, SceneStep::Rulers}));

    // The laser marker needs a connected device as well as a position; a stored position alone
    // shows nothing.
    store->edit([](AppState& s) {
        s.device.connected = true;
        s.device.mposX = 12;
        s.device.mposY = 34;
    });
    // The marquee, the cursor, the selection origin and the selection are workspace state, while
    // the cross, the line cursor switch and the last job come in through the look. The scene has
    // to combine both sources.
    w.setMarquee(Rect{5, 5, 50, 40});
    w.setCursor(Point{20, 20});
    w.setUseSelOrigin(true);
    w.setSel({"a"});
    CanvasLook all;
    all.centerCross = true;
    all.lineCursor = true;
    all.lastJobPos = Point{1, 2};
    // Six steps join the seven of the plain scene. The marquee goes between the elements and the
    // tool overlays, the other five between the overlays and the rulers, so the rulers stay last.
    const CanvasScene full = buildCanvasScene(w, all, 800, 600);
    EXPECT_EQ(stepsOf(full),
              (std::vector<SceneStep>{
                  SceneStep::Bed, SceneStep::Grid, SceneStep::Border, SceneStep::OriginRing,
                  SceneStep::Elements, SceneStep::Marquee, SceneStep::ToolOverlays,
                  SceneStep::LaserPosition, SceneStep::LastJob, SceneStep::JobOrigin,
                  SceneStep::CentreCross, SceneStep::LineCursor, SceneStep::Rulers}));
    const SceneFigure& laser = layerOf(full, SceneStep::LaserPosition)->figures.at(0);
    EXPECT_EQ(laser.color, CanvasColors::systemRed);
    // The 8 is taken off after the mapping to the view, so the arm of the mark keeps its length on
    // screen at each zoom. Subtracting it from (12, 34) before the mapping would make it grow with
    // the scale.
    EXPECT_EQ(laser.segments.at(0).a, (w.toView(Point{12, 34}) - Point{8, 0}));
}

TEST_F(CanvasScenes, WithoutGridTheBorderAndRingStay) {
    MacWS& w = openWithElements({});
    // The grid switch lives in the app settings in the store, not in the look, so the scene must
    // read both.
    store->edit([](AppState& s) { s.settings.showGrid = false; });
    const CanvasScene scene = buildCanvasScene(w, CanvasLook{}, 800, 600);
    // A switched-off grid means no layer, not a layer with no figures.
    EXPECT_EQ(layerOf(scene, SceneStep::Grid), nullptr);
    EXPECT_EQ(layerOf(scene, SceneStep::Border)->figures.at(0).color, CanvasColors::systemGray);
    const SceneFigure& ring = layerOf(scene, SceneStep::OriginRing)->figures.at(0);
    EXPECT_EQ(ring.color, CanvasColors::systemOrange);
    // The ring marks the bed's origin, so its centre goes through the same mapping as the rest of
    // the drawing.
    EXPECT_EQ(ring.circles.at(0).centre, w.toView({0, 0}));
}

TEST_F(CanvasScenes, NoMarkersThatHaveNothingToShow) {
    MacWS& w = openWithElements({});
    // A stored machine position of a disconnected machine, a last job not yet run, a line
    // cursor without a pointer on the canvas.
    store->edit([](AppState& s) {
        // The position is set away from zero on purpose: only the missing connection can be what
        // keeps the laser marker out.
        s.device.connected = false;
        s.device.mposX = 50;
        s.device.mposY = 50;
    });
    CanvasLook look;
    // The switch alone is not enough. No setCursor call is made here, so there is no place to draw
    // the line cursor.
    look.lineCursor = true;
    const CanvasScene scene = buildCanvasScene(w, look, 800, 600);
    EXPECT_EQ(layerOf(scene, SceneStep::LaserPosition), nullptr);
    EXPECT_EQ(layerOf(scene, SceneStep::LastJob), nullptr);
    EXPECT_EQ(layerOf(scene, SceneStep::LineCursor), nullptr);
    EXPECT_EQ(layerOf(scene, SceneStep::JobOrigin), nullptr);
}

TEST_F(CanvasScenes, LightAndDark) {
    MacWS& w = openWithElements({});
    struct Case {
        const char* name;
        // Each flag is tried alone and gives the same dark values, so either one is enough to turn
        // the canvas dark.
        bool windowDark;
        bool darkBg;
        double background;
        double bed;
        Rgba grid;
    };
    const Case cases[] = {
        {"light", false, false, 0.8, 1.0, CanvasColors::withAlpha(CanvasColors::systemGray, 0.3)},
        {"dark window", true, false, 0.16, 0.3, CanvasColors::white(1, 0.3)},
        {"dark canvas in a light window", false, true, 0.16, 0.3, CanvasColors::white(1, 0.3)},
    };
    // The workspace is shared by the cases and only the look is rebuilt, so a difference in colour
    // can come from nothing but the two flags.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasLook look;
        look.windowDark = c.windowDark;
        look.darkBg = c.darkBg;
        // Differs from no expectation by accident: this alpha must come back in the grid colour of
        // each case, over gray in the light one and over white in the dark ones.
        look.gridAlpha = 0.3;
        const CanvasScene scene = buildCanvasScene(w, look, 800, 600);
        EXPECT_EQ(scene.background, CanvasColors::white(c.background));
        EXPECT_EQ(layerOf(scene, SceneStep::Bed)->figures.at(0).color, CanvasColors::white(c.bed));
        EXPECT_EQ(layerOf(scene, SceneStep::Grid)->figures.at(0).color, c.grid);
        EXPECT_EQ(layerOf(scene, SceneStep::Grid)->figures.at(0).width, 0.5);
    }
}

TEST_F(CanvasScenes, WithoutAProjectTheBedIs300By200AndAMarqueeStillDraws) {
    MacWS& w = makeWorkspace();
    w.setMarquee(Rect{1, 2, 3, 4});
    const CanvasScene scene = buildCanvasScene(w, CanvasLook{}, 800, 600);
    // The view mapping needs a bed even with no project open, so a fixed size stands in for the
    // project's.
    EXPECT_EQ(scene.map.bedW, 300);
    EXPECT_EQ(scene.map.bedH, 200);
    EXPECT_EQ(layerOf(scene, SceneStep::Elements), nullptr);
    EXPECT_TRUE(scene.elements.empty());
    // An assertion, because the next line dereferences the layer.
    ASSERT_NE(layerOf(scene, SceneStep::Marquee), nullptr);
    const SceneFigure& band = layerOf(scene, SceneStep::Marquee)->figures.at(0);
    EXPECT_EQ(band.dash, (std::vector<double>{3, 3}));
    EXPECT_EQ(band.color, Palette::accent);
    EXPECT_FALSE(band.fill);
}

// Keeps the order of the draws, so comparing ids checks the painting order as well as the choice
// of elements.
std::vector<std::string> drawnIds(const std::vector<ElementDraw>& draws) {
    std::vector<std::string> ids;
    for (const ElementDraw& d : draws) {
        ids.push_back(d.element->id);
    }
    return ids;
}

TEST_F(CanvasScenes, WhichElementsAreDrawn) {
    // This one has no layer record and no hidden mode, so its own flag is all that can drop it.
    DesignElement hidden = rectAt("hidden", 0, 0, 5, 5);
    hidden.visible = false;
    DesignElement offLayer = rectAt("offLayer", 0, 0, 5, 5);  // its record hides it
    offLayer.layer = 3;
    DesignElement onLayer = rectAt("onLayer", 0, 0, 5, 5);  // its record shows it, mode hidden
    onLayer.layer = 4;
    onLayer.mode = "cut";
    DesignElement noRecord = rectAt("noRecord", 0, 0, 5, 5);  // falls back to the mode test
    noRecord.layer = 9;
    noRecord.mode = "cut";
    DesignElement engrave = rectAt("engrave", 0, 0, 5, 5);
    Project p;
    p.id = "p";
    p.elements = {hidden, offLayer, onLayer, noRecord, engrave};
    // Only layers 3 and 4 have a record. Layer 9 is left without one so that "noRecord" reaches
    // the mode test.
    p.layers = std::vector<LayerParams>{layerRecord(3, false), layerRecord(4, true)};
    MacWS& w = openWith({p});
    // Both "onLayer" and "noRecord" have the mode "cut". The record of layer 4 outranks this
    // setting and keeps the first; the second has no record and disappears.
    w.setHiddenLayers({"cut"});
    EXPECT_EQ(drawnIds(canvasElementPass(w, CanvasLook{})),
              (std::vector<std::string>{"onLayer", "engrave"}));
}

TEST_F(CanvasScenes, ColoursWidthsAndFill) {
    DesignElement cut = rectAt("cut", 0, 0, 5, 5);
    cut.mode = "cut";
    cut.fill = true;
    DesignElement mark = rectAt("mark", 0, 0, 5, 5);
    mark.mode = "mark";
    DesignElement filledEngrave = rectAt("filledEngrave", 0, 0, 5, 5);
    // Has the same blue as the photo but is drawn 1.6 wide instead of 1.0, which tells the two
    // apart in the table below.
    filledEngrave.fill = true;
    DesignElement onLayer = rectAt("onLayer", 0, 0, 5, 5);
    // Takes its colour from the layer index instead of its mode.
    onLayer.layer = 5;
    DesignElement photo = rectAt("photo", 0, 0, 5, 5);
    photo.type = "image";
    // The path is made up: the pass works out a placement for the photo without needing the
    // picture itself.
    photo.src = "/nowhere/p.jpg";
    Project p;
    p.id = "p";
    p.elements = {cut, mark, filledEngrave, onLayer, photo};
    p.layers = std::vector<LayerParams>{layerRecord(5, true)};
    MacWS& w = openWith({p});
    CanvasLook look;
    // Fills "mark" and "onLayer" too, which have no fill of their own. The photo stays unfilled
    // even so.
    look.filled = true;
    look.antialias = false;
    const std::vector<ElementDraw> draws = canvasElementPass(w, look);
    // The loop uses one index for the draws and the expected table, so the sizes must agree before
    // it starts.
    ASSERT_EQ(draws.size(), 5u);
    struct Expect {
        Rgba color;
        double width;
        bool fill;
    };
    const Expect expected[] = {
        {CanvasColors::systemRed, 1.0, true},   {CanvasColors::systemGreen, 1.0, true},
        {CanvasColors::systemBlue, 1.6, true},  {layerColorAt(5), 1.0, true},
        {CanvasColors::systemBlue, 1.0, false},  // a photo is never filled
    };
    for (std::size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE(draws[i].element->id);
        EXPECT_EQ(draws[i].color, expected[i].color);
        EXPECT_EQ(draws[i].lineWidth, expected[i].width);
        EXPECT_EQ(draws[i].fill, expected[i].fill);
        EXPECT_FALSE(draws[i].antialias);
        // Only the last element, the image, carries a photo placement.
        EXPECT_EQ(draws[i].photo.has_value(), i == 4);
    }
    EXPECT_EQ(layerColorAt(5), (Rgba{1.0, 128 / 255.0, 0, 1}));
    // Indexes outside the range still give a colour: a negative one gives black, and 100 gives the
    // same as 31.
    EXPECT_EQ(layerColorAt(-5), (Rgba{0, 0, 0, 1}));
    EXPECT_EQ(layerColorAt(100), layerColorAt(31));
}

TEST_F(CanvasScenes, APhotoIsPlacedOverItsBox) {
    DesignElement photo = rectAt("photo", 10, 20, 40, 30);
    photo.type = "image";
    photo.src = "/data/imports/a.jpg";
    photo.rotation = 30;
    photo.flipH = true;
    MacWS& w = openWithElements({photo});
    const std::vector<ElementDraw> draws = canvasElementPass(w, CanvasLook{});
    ASSERT_TRUE(draws.at(0).photo);
    const PhotoPlacement& at = *draws[0].photo;
    // Bed y grows upwards and view y downwards, so the top left corner on screen is the box's
    // upper edge: 20 + 30 = 50. Mapping (10, 20) would give the bottom left corner.
    const Point topLeft = w.toView({10, 50});
    EXPECT_EQ(at.viewRect.x, topLeft.x);
    EXPECT_EQ(at.viewRect.y, topLeft.y);
    // The rectangle is the box before turning, 40 by 30 times the scale. Rotation and flips travel
    // beside it as separate values, so whoever draws the photo has to apply them.
    EXPECT_DOUBLE_EQ(at.viewRect.width, 40 * w.scale());
    EXPECT_DOUBLE_EQ(at.viewRect.height, 30 * w.scale());
    EXPECT_EQ(at.rotation, 30);
    EXPECT_TRUE(at.flipH);
    EXPECT_FALSE(at.flipV);
}

// The selection table: outline tone and corner squares by tool, lock, frame and count.
TEST_F(CanvasScenes, SelectionOutlinesAndCornerSquares) {
    DesignElement locked = rectAt("locked", 50, 50, 10, 10);
    locked.locked = true;
    MacWS& w = openWithElements({rectAt("a", 0, 0, 10, 10), rectAt("b", 20, 0, 10, 10), locked});
    // Supplies the id of the element under node editing, which the selection pass reaches through
    // the workspace's peers; the other peers stay null.
    test::FakeTools tools;
    w.setPeers({&tools, nullptr, nullptr, nullptr});
    struct Case {
        const char* name;
        std::string tool;
        IdSet sel;
        bool frame;
        bool dark;
        std::optional<std::string> nodeEl;
        // An empty optional means that the outline, or the squares, are not drawn for that
        // element.
        std::vector<std::optional<Rgba>> outline;  // per selected element, project order
        std::vector<std::optional<Rgba>> squares;
    };
    const Rgba gray = CanvasColors::systemGray;
    const Rgba accent = Palette::accent;
    const Rgba light = CanvasColors::white(0.25);
    const Rgba dark = CanvasColors::white(0.88);
    const Rgba several = CanvasColors::white(0.55);
    const std::optional<Rgba> none;
    // The squares depend on lock and tool: a locked element has gray ones under both tools tried,
    // an unlocked one has accent squares except under "select" or while its own nodes are edited.
    // The outline depends on the canvas and the frame: 0.25 on a light canvas, 0.88 on a dark one,
    // none for a single framed element and 0.55 for two.
    const Case cases[] = {
        {"select, unlocked: no squares", "select", {"a"}, false, false, {}, {light}, {none}},
        {"select, locked: gray squares", "select", {"locked"}, false, false, {}, {light}, {gray}},
        {"dark canvas", "select", {"a"}, false, true, {}, {dark}, {none}},
        {"other tool: accent squares",
         "rect",
         {"a", "locked"},
         false,
         false,
         {},
         {light, light},
         {accent, gray}},
        {"nodes on the edited element",
         "nodes",
         {"a", "b"},
         false,
         false,
         "a",
         {light, light},
         {none, accent}},
        {"one framed element: no outline", "select", {"a"}, true, false, {}, {none}, {none}},
        {"two framed elements",
         "select",
         {"a", "b"},
         true,
         false,
         {},
         {several, several},
         {none, none}},
    };
    // Tool, selection and node element are all set again in each round, since the workspace is
    // shared and a value left from one case would change the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.setTool(c.tool);
        w.setSel(c.sel);
        tools.nodeEl = c.nodeEl;
        CanvasLook look;
        look.selectionFrame = c.frame;
        look.darkBg = c.dark;
        const std::vector<SelectionDraw> draws = canvasSelectionPass(w, look);
        // A selected element gets an entry even when neither outline nor squares are drawn, as
        // with the one framed element.
        ASSERT_EQ(draws.size(), c.outline.size());
        for (std::size_t i = 0; i < draws.size(); ++i) {
            EXPECT_EQ(draws[i].outline, c.outline[i]) << i;
            EXPECT_EQ(draws[i].squares, c.squares[i]) << i;
        }
    }
}

TEST_F(CanvasScenes, TheSelectionOutlineTurnsWithTheElementButIgnoresFlips) {
    DesignElement e = rectAt("e", 10, 10, 20, 10);
    e.rotation = 90;
    // A flip that was applied would show: corner 0 would start from (10, 20) instead of (10, 10)
    // and land on (15, 5) instead of (25, 5).
    e.flipV = true;
    MacWS& w = openWithElements({e});
    w.setSel({"e"});
    const std::vector<SelectionDraw> draws = canvasSelectionPass(w, CanvasLook{});
    ASSERT_EQ(draws.size(), 1u);
    // Turned 90° about (20, 15): (10, 10) goes to (25, 5), (30, 10) to (25, 25).
    const Point first = w.toView({25, 5});
    const Point second = w.toView({25, 25});
    // Compared with a tolerance because the sine and cosine of 90° are not exact in floating
    // point.
    EXPECT_NEAR(draws[0].corners[0].x, first.x, 1e-9);
    EXPECT_NEAR(draws[0].corners[0].y, first.y, 1e-9);
    EXPECT_NEAR(draws[0].corners[1].x, second.x, 1e-9);
    EXPECT_NEAR(draws[0].corners[1].y, second.y, 1e-9);
}

TEST_F(CanvasScenes, TheLookTakesTheCanvasPreferences) {
    MacWS& w = openWithElements({});
    MacPrefs prefs(kv, w);
    // This is a copy; the preferences change only when it is handed to save.
    MacPrefsData d = prefs.d();
    d.darkBg = true;
    d.gridSpacing = 2.5;
    d.gridContrast = 2;
    d.filled = true;
    d.antialias = false;
    d.centerCross = true;
    d.lineCursor = true;
    prefs.save(d);
    const CanvasLook look = canvasLookOf(prefs);
    EXPECT_TRUE(look.darkBg);
    EXPECT_EQ(look.gridSpacing, 2.5);
    // The contrast is not passed on as it is: the stored 2 becomes an opacity of 0.5.
    EXPECT_EQ(look.gridAlpha, 0.5);
    EXPECT_TRUE(look.filled);
    EXPECT_FALSE(look.antialias);
    EXPECT_TRUE(look.centerCross);
    EXPECT_TRUE(look.lineCursor);
    EXPECT_FALSE(look.selectionFrame);  // none until the editing tools draw one
}

TEST_F(CanvasScenes, SizeReportsFitTheBedOnce) {
    MacWS& w = openWithElements({});
    // The first size report fits the bed to the view and marks the workspace as fitted.
    canvasSizeChanged(w, 700, 500);
    EXPECT_TRUE(w.fitted());
    const double fittedScale = w.scale();
    // Moves the scale away from the fitted one, so that a second fit would be noticed.
    w.zoom(2);
    // A later report stores the new size but leaves the scale at twice the fitted value, so
    // resizing the window does not throw away the user's zoom.
    canvasSizeChanged(w, 900, 700);
    EXPECT_EQ(w.viewSize(), (ViewSize{900, 700}));
    EXPECT_DOUBLE_EQ(w.scale(), fittedScale * 2);
}

}  // namespace
}  // namespace pelkor
