// project_thumb_test.cpp - Thumbnail keys, sizes, the fitted drawing and the bounded cache.
#include "phone/model/home/project_thumb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/region_fixtures.h"
#include "phone/model/home/lru_cache.h"

namespace pelkor {
namespace {

using test::pointFs;

DesignElement box(const std::string& type, double x, double y, double w, double h) {
    return test::box(type, "", x, y, w, h);
}

TEST(ProjectThumb, SizesRoundToWholePointsOfAtLeastEight) {
    const std::tuple<double, double, ThumbSize> cases[] = {
        {55.6, 55.6, {56, 56}}, {56.4, 56.4, {56, 56}}, {56.5, 10, {57, 10}},
        {3, 3, {8, 8}},         {0, 200, {8, 200}},     {-5, 7.5, {8, 8}},
    };
    for (const auto& [w, h, size] : cases) {
        EXPECT_EQ(thumbSize(w, h), size) << w << "x" << h;
    }
}

TEST(ProjectThumb, KeyChangesWithUpdateCountAndSize) {
    Project p;
    p.id = "proj_a";
    p.updatedAt = 1700000000000;
    p.elements.resize(2);
    EXPECT_EQ(projectThumbKey(p, thumbSize(55.6, 55.6)), "proj_a|1700000000000.0|2|56x56");
    EXPECT_EQ(projectThumbKey(p, thumbSize(55.6, 55.6)), projectThumbKey(p, thumbSize(56.4, 56.4)));
    p.updatedAt = 1700000000000.25;
    EXPECT_EQ(projectThumbKey(p, thumbSize(3, 3)), "proj_a|1700000000000.25|2|8x8");
    p.elements.pop_back();
    EXPECT_EQ(projectThumbKey(p, thumbSize(3, 3)), "proj_a|1700000000000.25|1|8x8");
}

TEST(ProjectThumb, ContentChoices) {
    EXPECT_EQ(templatePictureName("kid-wave-puzzle"), "case_kid_wave_puzzle");
    Project p;
    p.categoryId = "cat_wood";
    ProjectCategory wood;
    wood.id = "cat_wood";
    wood.color = "#3DDC97";
    EXPECT_EQ(thumbCategoryColor({wood}, p), "#3DDC97");
    EXPECT_EQ(thumbCategoryColor({}, p), "#8B5E34");
    EXPECT_FALSE(hasVisibleElement(p));
    p.elements.push_back(box("rect", 0, 0, 10, 10));
    p.elements.back().visible = false;
    EXPECT_FALSE(hasVisibleElement(p));
    p.elements.push_back(box("rect", 0, 0, 10, 10));
    EXPECT_TRUE(hasVisibleElement(p));
}

TEST(ProjectThumb, FitTurnsYAndCentres) {
    Project p;
    p.elements.push_back(box("rect", 0, 0, 100, 100));
    p.elements.push_back(box("rect", 500, 500, 1, 1));
    p.elements.back().visible = false;  // hidden elements take no room
    const ThumbSize size{100, 50};
    const ThumbFit fit = thumbFit(p, size);
    // Margin 5: the height limits the scale to 40 / 100.
    EXPECT_DOUBLE_EQ(fit.scale, 0.4);
    EXPECT_DOUBLE_EQ(fit.offsetX, 30);
    EXPECT_DOUBLE_EQ(fit.offsetY, 5);
    EXPECT_DOUBLE_EQ(fit.py(100), 5);  // the top of the design is the top of the picture
    EXPECT_DOUBLE_EQ(fit.py(0), 45);
    const std::vector<ThumbShape> shapes = thumbShapes(p, fit);
    ASSERT_EQ(shapes.size(), 1u);
    ASSERT_EQ(shapes[0].kind, ThumbShape::Kind::Outline);
    ASSERT_EQ(shapes[0].contours.size(), 1u);
    const ThumbContour& square = shapes[0].contours[0];
    EXPECT_TRUE(square.closed);
    ASSERT_EQ(square.points.size(), 4u);
    EXPECT_DOUBLE_EQ(square.points[0].first, 30);  // the bed's (0, 0), at the bottom left
    EXPECT_DOUBLE_EQ(square.points[0].second, 45);
    EXPECT_DOUBLE_EQ(square.points[2].first, 70);
    EXPECT_DOUBLE_EQ(square.points[2].second, 5);
    EXPECT_DOUBLE_EQ(thumbLineWidth(size), 0.8);
    EXPECT_DOUBLE_EQ(thumbLineWidth({270, 360}), 3);
}

// Text as text and photos as boxes; every other kind by its outline on the bed, as the canvas
// and the G-code draw it, and by its box only when it has no outline.
TEST(ProjectThumb, ShapesByType) {
    Project p;
    p.elements.push_back(box("rect", 10, 10, 0, 0));  // extent 0.4, raised to 1
    const ThumbFit one = thumbFit(p, {100, 100});
    EXPECT_DOUBLE_EQ(one.scale, 80);

    DesignElement stroke = box("draw", 0, 0, 0, 0);
    stroke.points = pointFs({{0, 0}, {20, 10}});
    DesignElement dot = box("polyline", 50, 50, 2, 2);
    dot.points = pointFs({{30, 30}});  // one point: in the bounds, drawn as its box
    DesignElement label = box("text", 0, 0, 20, 5);
    label.text = "Hi";
    label.bold = true;
    label.fontFamily = "serif";
    DesignElement polygon = box("path", 0, 0, 10, 10);
    polygon.paths = std::vector<std::vector<PointF>>{pointFs({{0, 0}, {10, 0}, {5, 8}})};
    DesignElement turned = box("rect", 0, 0, 10, 4);
    turned.rotation = 90;
    p.elements = {stroke,
                  dot,
                  label,
                  box("ellipse", 0, 0, 2, 2),  // the fewest points an ellipse has
                  box("barcode", 0, 0, 5, 5),
                  box("line", 0, 0, 5, 5),
                  polygon,
                  box("image", 0, 0, 5, 5),
                  turned};
    const ThumbFit fit = thumbFit(p, {100, 100});
    EXPECT_DOUBLE_EQ(fit.maxY, 30);  // the lone point, not its box's 52
    const std::vector<ThumbShape> shapes = thumbShapes(p, fit);
    ASSERT_EQ(shapes.size(), 9u);
    const auto outlineOf = [&](std::size_t i, std::size_t points, bool closed) {
        SCOPED_TRACE(i);
        ASSERT_EQ(shapes[i].kind, ThumbShape::Kind::Outline);
        ASSERT_EQ(shapes[i].contours.size(), 1u);
        EXPECT_EQ(shapes[i].contours[0].points.size(), points);
        EXPECT_EQ(shapes[i].contours[0].closed, closed);
    };
    outlineOf(0, 2, false);
    EXPECT_EQ(shapes[1].kind, ThumbShape::Kind::Box);
    EXPECT_EQ(shapes[2].kind, ThumbShape::Kind::Text);
    EXPECT_EQ(shapes[2].text, "Hi");
    EXPECT_TRUE(shapes[2].bold);
    outlineOf(3, 48, true);
    EXPECT_EQ(shapes[4].kind, ThumbShape::Kind::Box) << "a code without bars";
    outlineOf(5, 2, false);
    outlineOf(6, 3, true);  // the polygon, not its box
    EXPECT_DOUBLE_EQ(shapes[6].contours[0].points[2].first, fit.px(5));
    EXPECT_DOUBLE_EQ(shapes[6].contours[0].points[2].second, fit.py(8));
    EXPECT_EQ(shapes[7].kind, ThumbShape::Kind::Solid);
    // Turned a quarter counter-clockwise about its centre (5, 2): upright, 4 wide and 10 high.
    outlineOf(8, 4, true);
    double minX = 1e9, maxX = -1e9;
    for (const auto& [x, y] : shapes[8].contours[0].points) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
    }
    EXPECT_NEAR(maxX - minX, 4 * fit.scale, 1e-9);
}

TEST(ProjectThumb, NoVisibleElementFitsTheBedAndBrokenSizesStayFinite) {
    Project p;
    p.bedW = 300;
    p.bedH = 200;
    const ThumbFit fit = thumbFit(p, {100, 100});
    EXPECT_DOUBLE_EQ(fit.maxY, 200);
    EXPECT_DOUBLE_EQ(fit.scale, 80.0 / 300);
    p.bedW = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isfinite(thumbFit(p, {100, 100}).scale));
}

TEST(ProjectThumb, CacheKeepsTheMostRecentlyUsed) {
    LruCache<int> cache(kThumbCacheLimit);
    for (int i = 0; i < 200; ++i) {
        cache.put("k" + std::to_string(i), i);
    }
    ASSERT_NE(cache.find("k0"), nullptr);  // now the most recent
    cache.put("k200", 200);
    EXPECT_EQ(cache.size(), 200u);
    EXPECT_TRUE(cache.contains("k0"));
    EXPECT_FALSE(cache.contains("k1"));
    EXPECT_EQ(*cache.find("k200"), 200);
    cache.put("k0", -1);  // a new value under a known key takes no more room
    EXPECT_EQ(cache.size(), 200u);
    EXPECT_EQ(*cache.find("k0"), -1);
}

}  // namespace
}  // namespace pelkor
