// utilities_test.cpp - The pickers, list transformations, outline measurements and G-code
// coordinates the scripted self-tests share.
#include <gtest/gtest.h>

#include <map>

#include "selftest/model/self_test_utilities.h"

namespace pelkor {
namespace {

DesignElement ofType(std::string id, std::string type) {
    DesignElement e;
    e.id = std::move(id);
    e.type = std::move(type);
    return e;
}

PointF node(double x, double y) {
    return {x, y, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

TEST(SelfTestUtilities, PickersTakeTheFirstMatchWithExactTypes) {
    DesignElement curved = ofType("c", "rect");
    curved.bez = std::vector<std::vector<PointF>>{{node(0, 0)}};
    const std::vector<DesignElement> list = {
        ofType("T", "Text"), ofType("p1", "path"), curved,
        ofType("t", "text"), ofType("p2", "path"), ofType("l", "polyline")};
    EXPECT_EQ(firstTextElement(list)->id, "t");
    EXPECT_EQ(firstPathElement(list)->id, "p1");
    EXPECT_EQ(firstPolylineElement(list)->id, "l");
    EXPECT_EQ(firstElementWithBezier(list)->id, "c");
    EXPECT_FALSE(firstTextElement(std::vector<DesignElement>{ofType("T", "Text")}));
    EXPECT_FALSE(firstPathElement({}));
}

TEST(SelfTestUtilities, TransformationsKeepOrderAndLength) {
    DesignElement picture = ofType("i", "image");
    picture.src = "/x.png";
    picture.tabs = std::vector<double>{0.25};
    picture.tabWidth = 2;
    const std::vector<DesignElement> stripped = elementsWithoutImageSource({picture});
    ASSERT_EQ(stripped.size(), 1u);
    EXPECT_FALSE(stripped[0].src);
    EXPECT_EQ(stripped[0].tabs, picture.tabs);

    const std::vector<PointF> nodes = {node(20, 0), node(15, -5), node(15, 3)};
    EXPECT_EQ(nodeAbsY(nodes), (std::vector<double>{0, 5, 3}));
    EXPECT_EQ(circleErrors(nodes), (std::vector<double>{0, 0, 2}));
    const std::vector<Point> onEllipse = {{100, 40}, {70, 60}, {70, 40}};
    const std::vector<double> e = ellipseErrors(onEllipse);
    EXPECT_NEAR(e[0], 0, 1e-12);
    EXPECT_NEAR(e[1], 0, 1e-12);
    EXPECT_NEAR(e[2], 20, 1e-12);
    EXPECT_EQ(savedNodeIndices(std::vector<SavedNode>{{3, node(0, 0)}, {1, node(0, 0)}}),
              (std::vector<std::size_t>{3, 1}));
    const std::vector<DesignElement> pair = {picture, ofType("r", "rect")};
    EXPECT_EQ(elementTabs(pair), (std::vector<std::optional<std::vector<double>>>{
                                     std::vector<double>{0.25}, std::nullopt}));
    EXPECT_EQ(elementTabWidths(pair), (std::vector<std::optional<double>>{2.0, std::nullopt}));
    EXPECT_TRUE(nodeAbsY({}).empty());
}

TEST(SelfTestUtilities, Predicates) {
    EXPECT_TRUE(allOnRectOutline(std::vector<Point>{{20, 50}, {95, 80}}));
    EXPECT_FALSE(allOnRectOutline(std::vector<Point>{{20, 50}, {21, 50}}));
    EXPECT_TRUE(allOnRectOutline({}));

    const std::vector<std::size_t> first = {0};
    EXPECT_TRUE(nodesShiftedByOneX(first, std::vector<PointF>{node(31, 0)},
                                   std::vector<PointF>{node(30, 0)}));
    EXPECT_FALSE(nodesShiftedByOneX(first, std::vector<PointF>{node(31.01, 0)},
                                    std::vector<PointF>{node(30, 0)}));
    EXPECT_TRUE(nodesShiftedByOneX({}, {}, {}));
    const std::vector<PointF> now = {node(1, 0), node(2, 9)};
    EXPECT_TRUE(savedNodesKeepX(std::vector<SavedNode>{{1, node(2, 5)}}, now));
    EXPECT_FALSE(savedNodesKeepX(std::vector<SavedNode>{{0, node(1.1, 0)}}, now));
}

TEST(SelfTestUtilities, ImageFilesCompareByContent) {
    const std::map<std::string, std::string> files = {{"/a", "png"}, {"/b", "png"}, {"/c", "gif"}};
    const FileReader read = [&](const std::string& path) -> std::optional<std::string> {
        auto it = files.find(path);
        return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    auto withSrc = [](std::optional<std::string> src) {
        DesignElement e;
        e.type = "image";
        e.src = std::move(src);
        return e;
    };
    const std::optional<std::string> png = "png";
    EXPECT_TRUE(allImageFilesEqual({}, read, png));
    EXPECT_TRUE(allImageFilesEqual(std::vector{withSrc("/a"), withSrc("/b")}, read, png));
    EXPECT_FALSE(allImageFilesEqual(std::vector{withSrc("/a"), withSrc(std::nullopt)}, read, png));
    EXPECT_FALSE(allImageFilesEqual(std::vector{withSrc("/c")}, read, png));
    EXPECT_TRUE(allImageFilesEqual(std::vector{withSrc("/missing")}, read, std::nullopt));
}

TEST(SelfTestUtilities, GcodeCoordinates) {
    const std::vector<std::string> lines = {"G1 X10.5 Y-3", "G0 Z5",        "G1 X7",
                                            "G1 X Y2",      "G1 X1.2.3 Y4", "G0 Y8 X-2"};
    const std::vector<Point> points = gcodeXYPoints(lines);
    EXPECT_EQ(points, (std::vector<Point>{{10.5, -3}, {-2, 8}}));
}

}  // namespace
}  // namespace pelkor
