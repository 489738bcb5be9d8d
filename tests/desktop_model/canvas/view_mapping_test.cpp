// view_mapping_test.cpp - Model-to-view mapping, fit and zoom, hit tests, lengths, project switch.
#include <gtest/gtest.h>

#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

using test::imageAt;
using test::rectAt;
using test::WorkspaceTest;

using ViewMapping = WorkspaceTest;

// Checks the workspace's view: how bed millimetres map to view points, how fitting, zooming and
// panning change that mapping, and which element a point picks. Scale and offset are the shared
// state behind all of this; scale is view points per millimetre, model y runs upwards from the
// bed's lower edge and view y downwards. Picking distances given in points shrink in millimetres
// as the scale grows, so the cases set the scale before they ask. The remaining tests cover length
// formatting and what switching projects resets.
void expectNear(Point a, Point b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

TEST_F(ViewMapping, ModelToViewAndBack) {
    MacWS& w = openWithElements({});  // 300 × 200 bed
    w.setScale(3.7);
    w.setOffset({-12.5, 33});
    for (Point p : {Point{0, 0}, Point{300, 200}, Point{-5.25, 17.125}, Point{123.4, -8}}) {
        expectNear(w.toModel(w.toView(p)), p);
    }
    // The model origin is the bed's lower left corner, so it appears 200 × 3.7 = 740 points below
    // the offset, at y = 773. The offset itself is where the upper left corner (0, 200) is drawn.
    expectNear(w.toView({0, 0}), {-12.5, 33 + 200 * 3.7});
    expectNear(w.toView({0, 200}), {-12.5, 33});

    w.setScale(0);  // divisions use at least 0.001
    // One point to the right divided by 0.001 gives 1000 mm, where a plain division by the zero
    // scale would give infinity.
    expectNear(w.toModel({-12.5 + 1, 33}), {1000, 200});
}

TEST_F(ViewMapping, FittingTheBed) {
    Project p;
    p.bedW = 400;
    p.bedH = 400;
    MacWS& w = openWith({p});
    struct Case {
        const char* name;
        ViewSize view;
        double scale;
        Point offset;
    };
    // Fitting takes 100 points off the view and uses the tighter side: (200 − 100) / 400 = 0.25,
    // then centres the 100-point bed at ((300 − 100) / 2, (200 − 100) / 2). A 60-point view has
    // nothing left after the margin; the scale stops at 0.2, the bed is 80 points wide and the
    // centred offset becomes (60 − 80) / 2 = −10.
    const Case cases[] = {
        {"300 × 200", {300, 200}, 0.25, {100, 50}},
        {"too small for the margin", {60, 60}, 0.2, {-10, -10}},
        {"wide", {1100, 500}, 1.0, {350, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.setViewSize(c.view);
        w.fitToBed();
        EXPECT_DOUBLE_EQ(w.scale(), c.scale);
        expectNear(w.offset(), c.offset);
        EXPECT_TRUE(w.fitted());
    }
}

TEST_F(ViewMapping, AViewFiftyPointsWideIsNotFitted) {
    MacWS& w = makeWorkspace();
    w.setViewSize({50, 400});
    w.fitToBed();
    // The scale and offset a new workspace starts with, untouched by the refused fit.
    EXPECT_EQ(w.scale(), 2.0);
    EXPECT_EQ(w.offset(), (Point{60, 40}));
    EXPECT_FALSE(w.fitted());
}

TEST_F(ViewMapping, ABedWithoutSizeLeavesTheViewAlone) {
    Project p;
    p.bedW = 0;
    p.bedH = 0;
    MacWS& w = openWith({p});
    w.setViewSize({300, 200});
    // With a zero size there is nothing to divide by, so the fit must leave the starting scale of
    // 2 and not mark the view as fitted.
    w.fitToBed();
    EXPECT_EQ(w.scale(), 2.0);
    EXPECT_FALSE(w.fitted());
}

TEST_F(ViewMapping, ZoomKeepsTheAnchorAndStaysWithinBounds) {
    MacWS& w = openWithElements({});
    w.setScale(50);
    w.setOffset({10, 20});
    const Point anchor{200, 150};
    const Point under = w.toModel(anchor);
    // 50 × 2 would be 100, but the scale stops at 80. The offset must follow the factor really
    // applied, 80 / 50 = 1.6; using the requested 2 would let the point under the anchor slide
    // away.
    w.zoom(2, anchor);
    EXPECT_EQ(w.scale(), 80);
    expectNear(w.offset(), anchor - 1.6 * (anchor - Point{10, 20}));
    expectNear(w.toView(under), anchor);

    w.setViewSize({800, 600});
    const Point centre = w.toModel({400, 300});
    // Without an anchor the middle of the view, (400, 300), stays in place, which is why the view
    // size is set first.
    w.zoom(0.8);
    EXPECT_DOUBLE_EQ(w.scale(), 64);
    expectNear(w.toView(centre), {400, 300});

    w.zoom(1e-6);
    EXPECT_EQ(w.scale(), 0.1);
    // Neither factor may get through: a NaN scale would spread into every later mapping, and a
    // negative one would mirror it.
    w.zoom(std::nan(""));
    w.zoom(-2);
    EXPECT_EQ(w.scale(), 0.1);

    w.pan({5, -7});
    const Point before = w.offset();
    w.pan({1, 1});
    expectNear(w.offset(), before + Point{1, 1});
}

TEST_F(ViewMapping, HitTests) {
    DesignElement rotated = rectAt("el_rot", 100, 100, 40, 10);  // centre (120, 105)
    // A quarter turn about the centre makes the outline x 115 to 125 and y 85 to 125. So (120,
    // 122) lies in it though outside the unturned box, and (102, 105) lies in the unturned box but
    // 13 mm from the outline.
    rotated.rotation = 90;
    DesignElement hidden = rectAt("el_hidden", 0, 150, 10, 10);
    hidden.visible = false;
    DesignElement layerOff = rectAt("el_layer_off", 200, 150, 10, 10);
    layerOff.layer = 1;
    DesignElement layerOn = rectAt("el_layer_on", 220, 150, 10, 10);
    layerOn.layer = 2;
    layerOn.mode = "cut";
    DesignElement noRecord = rectAt("el_no_record", 240, 150, 10, 10);
    noRecord.layer = 9;
    noRecord.mode = "cut";
    DesignElement noLayer = rectAt("el_no_layer", 260, 150, 10, 10);
    noLayer.mode = "cut";

    Project p;
    // List order is stacking order: el_low and el_top overlap from 20 to 40 on both axes, and the
    // later one is on top.
    p.elements = {rectAt("el_low", 0, 0, 40, 40),
                  rectAt("el_top", 20, 20, 40, 40),
                  rotated,
                  hidden,
                  layerOff,
                  layerOn,
                  noRecord,
                  noLayer};
    LayerParams off;
    off.index = 1;
    off.show = false;
    LayerParams on;
    on.index = 2;
    on.show = true;
    p.layers = std::vector<LayerParams>{off, on};
    MacWS& w = openWith({p});
    // Hides by mode. A layer record takes precedence over this set, which is why el_layer_on stays
    // visible although its mode is "cut".
    w.setHiddenLayers({"cut"});

    struct Case {
        const char* name;
        double scale;
        Point at;
        std::optional<std::string> hit;
    };
    // The reach outside an outline is 4 view points: 4 / 2 = 2 mm at scale 2 and 4 / 20 = 0.2 mm
    // at scale 20. The pairs at 1.9 and 2.1 mm, and at 0.19 and 0.21 mm, sit just on either side
    // of it.
    const Case cases[] = {
        {"inside the lower element only", 2, {5, 5}, "el_low"},
        {"overlap: the later element wins", 2, {30, 30}, "el_top"},
        {"1.9 mm outside at scale 2", 2, {-1.9, 5}, "el_low"},
        {"2.1 mm outside at scale 2", 2, {-2.1, 5}, std::nullopt},
        {"0.19 mm outside at scale 20", 20, {-0.19, 5}, "el_low"},
        {"0.21 mm outside at scale 20", 20, {-0.21, 5}, std::nullopt},
        {"rotated: inside the turned outline", 20, {120, 122}, "el_rot"},
        {"rotated: inside the box, outside the outline", 20, {102, 105}, std::nullopt},
        {"an invisible element", 2, {5, 155}, std::nullopt},
        {"its layer record hides it", 2, {205, 155}, std::nullopt},
        {"its layer record shows it despite the hidden mode", 2, {225, 155}, "el_layer_on"},
        {"no record for its layer: the hidden mode decides", 2, {245, 155}, std::nullopt},
        {"no layer: the hidden mode decides", 2, {265, 155}, std::nullopt},
        {"nothing there", 2, {150, 50}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.setScale(c.scale);
        std::optional<DesignElement> hit = w.hitTest(c.at);
        EXPECT_EQ(hit ? std::optional<std::string>(hit->id) : std::nullopt, c.hit);
    }

    // With no mode hidden, the elements judged by mode reappear, while el_layer_off stays hidden
    // because its own record says so.
    w.setHiddenLayers({});
    w.setScale(2);
    ASSERT_TRUE(w.hitTest({265, 155}).has_value());
    EXPECT_EQ(w.hitTest({245, 155})->id, "el_no_record");
    EXPECT_FALSE(w.hitTest({205, 155}).has_value());
}

TEST_F(ViewMapping, ElementUnderPrefersOutlinesOverFillsAndImages) {
    DesignElement filled = rectAt("el_filled", 0, 0, 100, 100);
    filled.fill = true;
    DesignElement hollow = rectAt("el_hollow", 40, 40, 20, 20);
    DesignElement image = imageAt("el_image", 30, 30, 10, 10);
    DesignElement locked = rectAt("el_locked", 200, 0, 20, 20);
    locked.locked = true;
    DesignElement line;
    line.id = "el_line";
    line.type = "line";
    line.x = 120;
    line.y = 150;
    line.w = 40;
    // A box without height has no interior, so this line can be found only by its distance to the
    // stroke.
    line.h = 0;
    MacWS& w = openWithElements({filled, hollow, image, locked, line});
    w.setScale(2);

    struct Case {
        const char* name;
        Point at;
        double tolerance;
        std::optional<std::string> under;
    };
    // The tolerance is in view points, so 2 at scale 2 reaches 1 mm. An outline within reach wins
    // first; failing that, a filled or image area under the point answers, the later element
    // before the earlier. At (40.2, 40.5) the hollow square's left edge is 0.2 mm away and wins
    // although the image, also within reach, comes later in the list.
    const Case cases[] = {
        {"on the hollow square's edge", {40.5, 50}, 2, "el_hollow"},
        {"inside the hollow square: the filled one around it", {50, 50}, 2, "el_filled"},
        {"over the image: it answers before the fill below", {35, 35}, 2, "el_image"},
        {"an outline within tolerance beats the image above", {40.2, 40.5}, 2, "el_hollow"},
        {"an edge 0.9 mm away at tolerance 2 (1 mm)", {50, -0.9}, 2, "el_filled"},
        {"an edge 1.1 mm away at tolerance 2 (1 mm)", {50, -1.1}, 2, std::nullopt},
        {"a locked element is never taken", {200.2, 10}, 2, std::nullopt},
        {"an open line", {140, 150.5}, 2, "el_line"},
        {"nothing there", {180, 180}, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<DesignElement> under = w.elementUnder(c.at, c.tolerance);
        EXPECT_EQ(under ? std::optional<std::string>(under->id) : std::nullopt, c.under);
    }
}

TEST_F(ViewMapping, TheClickToleranceIsKeptInRange) {
    MacWS& w = makeWorkspace();
    // Values outside 0.5 to 20 are brought to the nearer bound; the NaN below must not be stored,
    // as no distance compares as within it.
    w.setClickTolerance(40);
    EXPECT_EQ(w.clickTolerance(), 20);
    w.setClickTolerance(0.1);
    EXPECT_EQ(w.clickTolerance(), 0.5);
    w.setClickTolerance(std::nan(""));
    EXPECT_EQ(w.clickTolerance(), 0.5);
}

TEST_F(ViewMapping, FormattingLengths) {
    MacWS& w = openWithElements({});
    struct Case {
        const char* name;
        bool inch;
        double mm;
        const char* text;
    };
    // Millimetres get two decimals and inches three. −0.004 rounds to zero at two decimals, and
    // the minus sign must go with it instead of showing "-0.00".
    const Case cases[] = {
        {"noise below zero", false, -0.0004, "0.00"},
        {"rounding to a negative zero", false, -0.004, "0.00"},
        {"millimetres", false, 12.5, "12.50"},
        {"negative", false, -3.25, "-3.25"},
        {"an inch", true, 25.4, "1.000"},
        {"zero inches", true, 0, "0.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unit is changed in the store with the same workspace open, so formatting has to read
        // the current setting at each call.
        store->edit([&](AppState& s) { s.settings.unit = c.inch ? "inch" : "mm"; });
        EXPECT_EQ(w.formatLength(c.mm), c.text);
    }
}

TEST_F(ViewMapping, NewAndOpenProjectResetHistorySelectionAndView) {
    Project a;
    a.id = "proj_a";
    a.elements = {rectAt("el_a", 0, 0, 10, 10)};
    Project b;
    b.id = "proj_b";
    b.bedW = 400;
    b.bedH = 400;
    MacWS& w = openWith({a, b});
    w.setViewSize({300, 200});
    w.setTool("nodes");
    // Adding and undoing leaves a step to redo, so the check for an empty redo stack after the
    // switch proves something. The undo stack is empty by then and gets its turn with el_d.
    w.addElement(true, rectAt("el_b", 0, 0, 1, 1));
    w.undo();
    w.addElement(true, rectAt("el_c", 0, 0, 1, 1));
    w.undo();
    w.setSel({"el_a"});

    w.openProject("proj_b");
    EXPECT_EQ(w.project()->id, "proj_b");
    EXPECT_TRUE(w.undoStack().empty());
    EXPECT_TRUE(w.redoStack().empty());
    EXPECT_TRUE(w.sel().empty());
    // Refitted to the new project's 400 × 400 bed: (200 − 100) / 400. The chosen tool, in
    // contrast, carries over.
    EXPECT_EQ(w.scale(), 0.25);
    EXPECT_EQ(w.tool(), "nodes");
    EXPECT_TRUE(store->savePending());

    w.addElement(true, rectAt("el_d", 0, 0, 1, 1));
    w.setSel({"el_d"});
    // Even an unknown id clears the history and selection, since those steps belong to the project
    // just left.
    w.openProject("proj_nobody");
    EXPECT_TRUE(w.undoStack().empty());
    EXPECT_TRUE(w.sel().empty());
    EXPECT_EQ(w.project()->id, store->projects()[0]->id);  // the first project stands in

    w.addElement(true, rectAt("el_e", 0, 0, 1, 1));
    w.newProject();
    EXPECT_EQ(store->projects().size(), 3u);
    // The new, empty project goes to the front of the list and becomes the current one.
    EXPECT_EQ(w.project()->id, store->projects()[0]->id);
    EXPECT_TRUE(w.project()->elements.empty());
    EXPECT_TRUE(w.undoStack().empty());
}

}  // namespace
}  // namespace pelkor
