// canvas_rulers_test.cpp - Grid steps and lines, ruler steps, ticks, labels and the pointer mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "desktop/model/canvas/canvas_rulers.h"

namespace pelkor {
namespace {

CanvasViewMap mapAt(double scale, Point offset = {60, 40}, double bedW = 300, double bedH = 200) {
    return {scale, offset, bedW, bedH};
}

std::vector<std::string> labelTexts(const RulerDrawing& r, RulerLabel::Anchor anchor) {
    std::vector<std::string> texts;
    for (const RulerLabel& l : r.labels) {
        if (l.anchor == anchor) {
            texts.push_back(l.text);
        }
    }
    return texts;
}

TEST(CanvasGrid, StepAdaptsToTheZoom) {
    struct Case {
        const char* name;
        double spacing;
        double scale;
        double step;
    };
    const Case cases[] = {
        {"0.2 counts as 0.5, lines 1, 2, 5 pt apart are too close", 0.2, 2, 5},
        {"10 mm at 0.1 pt/mm", 10, 0.1, 100},
        {"10 mm at scale 1 is already 10 pt", 10, 1, 10},
        {"too far out for 200 ×: 500 ×", 1, 0.01, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(canvasGridStep(c.spacing, c.scale), c.step);
    }
}

TEST(CanvasGrid, LinesStartAtTheOriginAndReachAnEdgeOnlyOnAMultiple) {
    const CanvasViewMap map = mapAt(0.1, {0, 0}, 400, 400);
    const std::vector<ViewSegment> lines = canvasGridLines(map, canvasGridStep(10, 0.1));
    ASSERT_EQ(lines.size(), 10u);  // 0, 100, 200, 300, 400 each way
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[i].a, map.toView({100.0 * i, 0}));
        EXPECT_EQ(lines[i].b, map.toView({100.0 * i, 400}));
        EXPECT_EQ(lines[5 + i].a, map.toView({0, 100.0 * i}));
        EXPECT_EQ(lines[5 + i].b, map.toView({400, 100.0 * i}));
    }
    // 300 × 200 at a 70 mm step: 0, 70, 140, 210, 280 across, 0, 70, 140 up.
    EXPECT_EQ(canvasGridLines(mapAt(1), 70).size(), 8u);
}

TEST(CanvasRulers, MillimetresAtScaleTwo) {
    EXPECT_DOUBLE_EQ(canvasRulerStep(2, false), 50);
    const CanvasViewMap map = mapAt(2, {0, 0});
    const RulerDrawing r = canvasRulers(map, false, 800, 500, std::nullopt, false);
    EXPECT_DOUBLE_EQ(r.step, 50);
    // Top and bottom ticks come in pairs, every 12.5 mm (25 pt), from the first one right of
    // the left band (12.5 mm at view 25).
    ASSERT_GE(r.ticks.size(), 8u);
    EXPECT_DOUBLE_EQ(r.ticks[0].a.x, 25);
    EXPECT_DOUBLE_EQ(r.ticks[2].a.x, 50);
    EXPECT_DOUBLE_EQ(r.ticks[0].a.y - r.ticks[0].b.y, 4);   // minor 4 pt
    EXPECT_DOUBLE_EQ(r.ticks[6].a.y - r.ticks[6].b.y, 10);  // 50 mm: major, 10 pt
    EXPECT_DOUBLE_EQ(r.ticks[7].b.y - r.ticks[7].a.y, 10);  // and up from the bottom band
    // Labels every 50 mm (100 pt), outside the 44 pt corner zones: 100 … 700 pt.
    EXPECT_EQ(labelTexts(r, RulerLabel::Anchor::TopLeading),
              (std::vector<std::string>{"50", "100", "150", "200", "250", "300", "350"}));
    EXPECT_EQ(labelTexts(r, RulerLabel::Anchor::BottomLeading),
              labelTexts(r, RulerLabel::Anchor::TopLeading));
    // Left labels read model y upwards; -50 mm (view 500) and 200 mm (view 0) lie in the bands.
    EXPECT_EQ(labelTexts(r, RulerLabel::Anchor::TrailingCentre),
              (std::vector<std::string>{"0", "50", "100", "150"}));
}

TEST(CanvasRulers, InchesAtScaleTwo) {
    EXPECT_DOUBLE_EQ(canvasRulerStep(2, true), 25.4);
    const RulerDrawing r = canvasRulers(mapAt(2, {0, 0}), true, 400, 300, std::nullopt, false);
    EXPECT_EQ(labelTexts(r, RulerLabel::Anchor::TopLeading),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
    // Minor ticks every quarter inch: 6.35 mm, 12.7 pt.
    EXPECT_NEAR(r.ticks[2].a.x - r.ticks[0].a.x, 12.7, 1e-9);
}

TEST(CanvasRulers, CornerZoneTicksHaveNoLabel) {
    // The 0 mm tick lies at view x 40, inside the 44 pt zone: ticked, not labelled.
    const RulerDrawing r = canvasRulers(mapAt(2, {40, 0}), false, 800, 500, std::nullopt, false);
    const bool ticked = std::any_of(r.ticks.begin(), r.ticks.end(), [](const ViewSegment& s) {
        return s.a.x == 40 && s.a.y == 22;
    });
    EXPECT_TRUE(ticked);
    const std::vector<std::string> top = labelTexts(r, RulerLabel::Anchor::TopLeading);
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.front(), "50");
    // The same at the far edge: a tick at w - 44 or beyond has no label.
    for (const RulerLabel& l : r.labels) {
        if (l.anchor == RulerLabel::Anchor::TopLeading) {
            EXPECT_LT(l.at.x - 2, 800 - 44);
        }
    }
}

TEST(CanvasRulers, LabelsNeverReadMinusZero) {
    struct Case {
        double mm;
        bool inch;
        const char* text;
    };
    const Case cases[] = {
        {-0.3, false, "0"},  {-0.1, true, "0"},     {0, false, "0"},     {-50, false, "-50"},
        {12.7, true, "0.5"}, {31.75, true, "1.25"}, {-25.4, true, "-1"}, {149.6, false, "150"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mm);
        EXPECT_EQ(canvasRulerLabel(c.mm, c.inch), c.text);
    }
}

TEST(CanvasRulers, PointerMarkOnlyWithAPointer) {
    const CanvasViewMap map = mapAt(2, {0, 0});
    EXPECT_TRUE(canvasRulers(map, false, 800, 500, std::nullopt, false).pointer.empty());
    const RulerDrawing r = canvasRulers(map, false, 800, 500, Point{100, 150}, false);
    ASSERT_EQ(r.pointer.size(), 4u);
    EXPECT_EQ(r.pointer[0], (ViewSegment{{200, 0}, {200, 22}}));
    EXPECT_EQ(r.pointer[3], (ViewSegment{{756, 100}, {800, 100}}));
}

TEST(CanvasRulers, ColoursFollowTheWindowOnly) {
    const CanvasViewMap map = mapAt(2);
    const RulerDrawing light = canvasRulers(map, false, 800, 500, std::nullopt, false);
    const RulerDrawing dark = canvasRulers(map, false, 800, 500, std::nullopt, true);
    EXPECT_LT(dark.band.r, light.band.r);
    EXPECT_GT(dark.label.r, light.label.r);
}

}  // namespace
}  // namespace pelkor
