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

// Only the position is set; the four handle values stay empty, which makes a corner without
// curves.
PointF node(double x, double y) {
    return {x, y, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

TEST(SelfTestUtilities, PickersTakeTheFirstMatchWithExactTypes) {
    // A rectangle with bez data, so the Bézier picker has to look at that field and not at the
    // type.
    DesignElement curved = ofType("c", "rect");
    curved.bez = std::vector<std::vector<PointF>>{{node(0, 0)}};
    // "Text" with a capital stands first and must be passed over for "text". With two paths in the
    // list, the earlier one, p1, has to win.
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
    // The list is built from a copy, so picture itself keeps its source. Only src is removed; the
    // element stays in the list and its tabs are unchanged.
    const std::vector<DesignElement> stripped = elementsWithoutImageSource({picture});
    ASSERT_EQ(stripped.size(), 1u);
    EXPECT_FALSE(stripped[0].src);
    EXPECT_EQ(stripped[0].tabs, picture.tabs);

    const std::vector<PointF> nodes = {node(20, 0), node(15, -5), node(15, 3)};
    EXPECT_EQ(nodeAbsY(nodes), (std::vector<double>{0, 5, 3}));
    // The values agree with a circle about (15, 0) of radius 5: the first two nodes lie on it, and
    // (15, 3) is 3 from the centre and so 2 off. Errors come back without a sign.
    EXPECT_EQ(circleErrors(nodes), (std::vector<double>{0, 0, 2}));
    // The first two points agree with an ellipse about (70, 40) with half-axes 30 and 20. The
    // third is that centre, and its error of 20 equals the shorter half-axis.
    const std::vector<Point> onEllipse = {{100, 40}, {70, 60}, {70, 40}};
    const std::vector<double> e = ellipseErrors(onEllipse);
    EXPECT_NEAR(e[0], 0, 1e-12);
    EXPECT_NEAR(e[1], 0, 1e-12);
    EXPECT_NEAR(e[2], 20, 1e-12);
    // The indices come in the order they were saved, 3 before 1, without sorting.
    EXPECT_EQ(savedNodeIndices(std::vector<SavedNode>{{3, node(0, 0)}, {1, node(0, 0)}}),
              (std::vector<std::size_t>{3, 1}));
    const std::vector<DesignElement> pair = {picture, ofType("r", "rect")};
    // An element without tabs gives an empty entry instead of being skipped, so result i still
    // belongs to element i.
    EXPECT_EQ(elementTabs(pair), (std::vector<std::optional<std::vector<double>>>{
                                     std::vector<double>{0.25}, std::nullopt}));
    EXPECT_EQ(elementTabWidths(pair), (std::vector<std::optional<double>>{2.0, std::nullopt}));
    EXPECT_TRUE(nodeAbsY({}).empty());
}

TEST(SelfTestUtilities, Predicates) {
    EXPECT_TRUE(allOnRectOutline(std::vector<Point>{{20, 50}, {95, 80}}));
    // (21, 50) is just 1 away from the side at x = 20 and already fails. An empty list passes, so
    // callers that need points must check for them separately.
    EXPECT_FALSE(allOnRectOutline(std::vector<Point>{{20, 50}, {21, 50}}));
    EXPECT_TRUE(allOnRectOutline({}));

    const std::vector<std::size_t> first = {0};
    // The current nodes come before the earlier ones, and the shift has a direction: 31 - 30 is 1.
    // An extra 0.01 is too much, and without indices there is nothing to contradict the rule.
    EXPECT_TRUE(nodesShiftedByOneX(first, std::vector<PointF>{node(31, 0)},
                                   std::vector<PointF>{node(30, 0)}));
    EXPECT_FALSE(nodesShiftedByOneX(first, std::vector<PointF>{node(31.01, 0)},
                                    std::vector<PointF>{node(30, 0)}));
    EXPECT_TRUE(nodesShiftedByOneX({}, {}, {}));
    const std::vector<PointF> now = {node(1, 0), node(2, 9)};
    // The saved entry is compared with the node at its own index, here 1. Its y went from 5 to 9,
    // which does not matter because only x has to stay.
    EXPECT_TRUE(savedNodesKeepX(std::vector<SavedNode>{{1, node(2, 5)}}, now));
    EXPECT_FALSE(savedNodesKeepX(std::vector<SavedNode>{{0, node(1.1, 0)}}, now));
}

TEST(SelfTestUtilities, ImageFilesCompareByContent) {
    const std::map<std::string, std::string> files = {{"/a", "png"}, {"/b", "png"}, {"/c", "gif"}};
    // Stands in for the disk and gives nullopt for an unknown path, so the missing-file case needs
    // no real files.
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
    // Two different paths pass because both contents are "png"; paths are not compared. An element
    // without a source fails against that content, while a file that cannot be read equals an
    // expected nullopt.
    EXPECT_TRUE(allImageFilesEqual(std::vector{withSrc("/a"), withSrc("/b")}, read, png));
    EXPECT_FALSE(allImageFilesEqual(std::vector{withSrc("/a"), withSrc(std::nullopt)}, read, png));
    EXPECT_FALSE(allImageFilesEqual(std::vector{withSrc("/c")}, read, png));
    EXPECT_TRUE(allImageFilesEqual(std::vector{withSrc("/missing")}, read, std::nullopt));
}

TEST(SelfTestUtilities, GcodeCoordinates) {
    const std::vector<std::string> lines = {"G1 X10.5 Y-3", "G0 Z5",        "G1 X7",
                                            "G1 X Y2",      "G1 X1.2.3 Y4", "G0 Y8 X-2"};
    const std::vector<Point> points = gcodeXYPoints(lines);
    // Only lines with a readable X and Y give a point. "G1 X7" has no Y, "X" has no number, and
    // "1.2.3" is not one. G0 moves count as well, and the order of the words is free: "Y8 X-2"
    // gives (-2, 8).
    EXPECT_EQ(points, (std::vector<Point>{{10.5, -3}, {-2, 8}}));
}

TEST(SelfTestUtilities, G1YValues) {
    struct Case {
        std::string line;
        std::vector<double> values;
    };
    const std::vector<Case> cases = {
        {"G1 X1 Y2.5 S250", {2.5}},
        {"G1 X1 Y-3 Y9", {-3}},  // only the first Y word
        {"G1 Y X2 Y4", {}},      // "Y" alone ends the search
        {"G1  X1   Y7", {7}},    // empty pieces dropped
        {"G0 X1 Y5", {}},        // not a cutting move
        {"G1 X1 Yabc", {}},      // not a number
        {"G1 X1", {}},           // no Y word
        {"G1Y3", {}},            // one word, beginning "G"
        {"G1 X0 Y380.000", {380}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(g1YValues(std::vector{c.line}), c.values) << c.line;
    }
    // Values of several lines are joined in program order, and a comment line adds nothing even if
    // it contains a Y word.
    EXPECT_EQ(g1YValues(std::vector<std::string>{"G1 Y1", "; Y2", "G1 Y3"}),
              (std::vector<double>{1, 3}));
}

TEST(SelfTestUtilities, SValues) {
    struct Case {
        std::string line;
        std::vector<std::int64_t> all;
        std::vector<std::int64_t> g1;
    };
    // The third column holds the result when only G1 lines are read, so "G0 X1 S0" gives 0 in the
    // first list and nothing in the second. An unreadable first S word gives no value, and a later
    // one does not replace it.
    const std::vector<Case> cases = {
        {"G1 X1 S250", {250}, {250}},  {"G0 X1 S0", {0}, {}},
        {"G1 X1 S S7", {}, {}},         // "S" alone is the first S word
        {"G1 X1 S2.5", {}, {}},         // not an integer
        {"G1 X1 S12 S30", {12}, {12}},  // only the first S word
        {"M3 S1000", {1000}, {}},      {"G1 X1", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sValues(std::vector{c.line}, false), c.all) << c.line;
        EXPECT_EQ(sValues(std::vector{c.line}, true), c.g1) << c.line;
    }
}

}  // namespace
}  // namespace pelkor
