// trim_tool_test.cpp - The trim tool: the hovered piece, a click and a drag through the pointer,
// its messages, locked shapes, images and a ring that keeps its id, and the outline cache.
#include <gtest/gtest.h>

#include <memory>

#include "app/store/app_store.h"
#include "desktop/model/tools/trim_tool.h"
#include "desktop_model/tools_pointer_fixture.h"
#include "geometry/regions/holding_tabs.h"
#include "geometry/shapes/element_outline.h"

namespace pelkor {
namespace {

using test::anchor;
using test::rectAt;

// "a" (perimeter 200) has 60 mm inside "b": its top edge from x 30 to 60 and its right edge from
// y 10 to 40; the outlines cross at (30, 40) and (60, 10).
std::vector<DesignElement> overlapping() {
    return {rectAt("a", 0, 0, 60, 40), rectAt("b", 30, 10, 60, 60)};
}

double lengthOf(const std::vector<Point>& points) {
    // The pieces are open runs of points, so the false leaves out the edge from the last point
    // back to the first.
    return VectorOps::perimeter(points, false);
}

double outlineLength(const DesignElement& e) {
    double total = 0;
    for (const VectorOps::Contour& c : VectorOps::outline(e)) {
        // Each contour says whether it is closed, so a full rectangle includes its closing edge
        // and a trimmed one does not.
        total += VectorOps::perimeter(c.pts, c.closed);
    }
    return total;
}

class TrimTest : public test::ToolsPointerTest {
  protected:
    // Stands in front of the base fixture's function of the same name, which needs the qualified
    // call, and picks the trim tool so that pointer presses trim.
    MacWS& openTools(std::vector<DesignElement> elements) {
        MacWS& w = ToolsPointerTest::openTools(std::move(elements));
        w.setTool("trim");
        return w;
    }
};

TEST_F(TrimTest, HoveringInsideAndOutsideGivesTheTwoPiecesAndChangesNothing) {
    MacWS& w = openTools(overlapping());
    const Project before = active();
    // (45, 41) and (61, 25) lie 1 mm off the top and the right edge, both on the 60 mm piece
    // around the corner at (60, 40). (10, 39) and (1, 20) lie on the rest, 200 - 60 = 140.
    const struct {
        Point at;
        double length;
    } cases[] = {{{45, 41}, 60}, {{61, 25}, 60}, {{10, 39}, 140}, {{1, 20}, 140}};
    for (const auto& c : cases) {
        tools->updateTrimHover(c.at);
        EXPECT_NEAR(lengthOf(tools->shown().trimHover), c.length, 1e-6) << c.at.x;
        const std::optional<TrimPick> pick = tools->trimPieceAt(c.at);
        ASSERT_TRUE(pick);
        EXPECT_EQ(pick->index, 0u);
        // The shape is cut at two points, so taking out one piece leaves the other as a single
        // run.
        ASSERT_EQ(pick->remaining.size(), 1u);
        EXPECT_NEAR(lengthOf(pick->remaining[0]), 200 - c.length, 1e-6);
    }
    // Far from any outline, the hover must be emptied and not keep the last piece.
    tools->updateTrimHover({150, 150});
    EXPECT_TRUE(tools->shown().trimHover.empty());
    EXPECT_EQ(active(), before);
    EXPECT_TRUE(w.undoStack().empty());
}

TEST_F(TrimTest, AClickLeavesAnOpenTrimAndOneUndoRestoresBoth) {
    MacWS& w = openTools(overlapping());
    // Hovering first puts a piece on show, so the check that the click clears it has something to
    // clear.
    tools->updateTrimHover({45, 41});
    pointer->simulateClick(v(45, 41));
    ASSERT_EQ(active().elements.size(), 2u);
    const DesignElement& trimmed = active().elements[0];
    EXPECT_EQ(trimmed.name, "Trim");
    EXPECT_EQ(trimmed.type, "polyline");
    // The trimmed shape is a new element in the old one's place in the list, with an id of its
    // own.
    EXPECT_NE(trimmed.id, "a");
    EXPECT_FALSE(trimmed.fill);
    EXPECT_NEAR(outlineLength(trimmed), 140, 1e-6);
    EXPECT_EQ(active().elements[1].id, "b");
    EXPECT_EQ(w.sel(), IdSet{trimmed.id});
    EXPECT_TRUE(tools->shown().trimHover.empty());
    ASSERT_EQ(w.undoStack().size(), 1u);
    EXPECT_TRUE(w.redoStack().empty());
    w.undo();
    EXPECT_EQ(active().elements, overlapping());
}

TEST_F(TrimTest, ADragAcrossTwoPiecesTrimsBothInOneStep) {
    MacWS& w = openTools(overlapping());
    // The path crosses b's left edge at (30, 33.75) and then a's top edge at about (38.3, 40).
    // Both points are on the piece that lies inside the other rectangle.
    pointer->simulateDrag(8, v(25, 30), v(45, 45));
    ASSERT_EQ(active().elements.size(), 2u);
    const double kept[] = {140, 180};  // each loses its 60 mm inside the other
    for (std::size_t i = 0; i < 2; ++i) {
        const DesignElement& e = active().elements[i];
        EXPECT_EQ(e.name, "Trim");
        EXPECT_NEAR(outlineLength(e), kept[i], 1e-6);
        // No remnant shorter than 0.05 mm may be left over from the cuts.
        for (const VectorOps::Contour& c : VectorOps::outline(e)) {
            EXPECT_GE(VectorOps::perimeter(c.pts, c.closed), 0.05);
        }
    }
    ASSERT_EQ(w.undoStack().size(), 1u);
    w.undo();
    EXPECT_EQ(active().elements, overlapping());
}

TEST_F(TrimTest, OnlyAShapeThatCrossesNothingGetsTheMessage) {
    MacWS& w = openTools({rectAt("lone", 0, 0, 40, 40)});
    // A click on empty space stays silent. The message is for a click that does hit a shape, as
    // the next one does 1 mm from the bottom edge.
    pointer->simulateClick(v(150, 150));
    EXPECT_FALSE(store->flash());
    pointer->simulateClick(v(20, 1));
    EXPECT_EQ(store->flash(), "No intersections to trim this segment");
    EXPECT_EQ(active().elements, (std::vector<DesignElement>{rectAt("lone", 0, 0, 40, 40)}));
    EXPECT_TRUE(w.undoStack().empty());
    EXPECT_FALSE(tools->trimAt({20, 1}, true)) << "quiet";
}

TEST_F(TrimTest, ALockedShapeCutsButIsNotTrimmedAndImagesTakeNoPart) {
    std::vector<DesignElement> elements = overlapping();
    elements[1].locked = true;
    elements.push_back(test::imageAt("photo", 100, 100, 40, 40));
    // Its left edge at x 110 runs through the photo and crosses no other shape. If images did cut,
    // there would be a piece at (110, 120).
    elements.push_back(rectAt("under", 110, 90, 20, 60));
    MacWS& w = openTools(elements);
    EXPECT_FALSE(tools->trimPieceAt({89, 40})) << "b is locked";
    EXPECT_FALSE(tools->trimPieceAt({100, 120})) << "an image is not trimmed";
    EXPECT_FALSE(tools->trimPieceAt({110, 120})) << "nor does it cut";
    EXPECT_TRUE(tools->trimAt({45, 41}, false)) << "the locked b cuts a";
    ASSERT_EQ(active().elements.size(), 4u);
    EXPECT_EQ(active().elements[0].name, "Trim");
    EXPECT_EQ(active().elements[1], elements[1]);
    // trimAt changes the project without recording a step, so a caller that bypasses the pointer
    // gets nothing to undo.
    EXPECT_EQ(w.undoStack().size(), 0u) << "the pointer's press records the step";
}

TEST_F(TrimTest, ARingTrimmedOnItsHoleKeepsItsIdAndGroup) {
    DesignElement ring = rectAt("ring", 0, 0, 40, 40);
    ring.type = "path";
    ring.groupId = "grp_R";
    ring.fill = true;
    ring.layer = 3;
    ring.paths = std::vector<std::vector<PointF>>{
        {anchor(0, 0), anchor(40, 0), anchor(40, 40), anchor(0, 40)},
        {anchor(10, 10), anchor(30, 10), anchor(30, 30), anchor(10, 30)}};
    // The line runs from y 5 to 35 at x 20. It crosses the hole at (20, 10) and (20, 30) and stays
    // clear of the outer contour.
    DesignElement cut = test::polylineOf("cut", {anchor(20, 5), anchor(20, 35)});
    openTools({ring, cut});
    // The point is beside the hole's left side, so the left half goes: 10 + 20 + 10 = 40 of the
    // hole's 80. The other 40 remain as an open run.
    ASSERT_TRUE(tools->trimAt({11, 20}, false));
    const std::vector<DesignElement>& list = active().elements;
    ASSERT_EQ(list.size(), 3u);
    // The untouched outer contour stays closed and keeps the id, name, layer and fill. The open
    // rest of the hole becomes a separate unfilled element directly above it, in the same group.
    EXPECT_EQ(list[0].id, "ring");
    EXPECT_EQ(list[0].groupId, "grp_R");
    EXPECT_EQ(list[0].name, "Path");
    EXPECT_EQ(list[0].layer, 3);
    EXPECT_TRUE(list[0].fill);
    const std::vector<VectorOps::Contour> kept = VectorOps::outline(list[0]);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].closed);
    EXPECT_NEAR(VectorOps::perimeter(kept[0].pts, true), 160, 1e-9);
    EXPECT_EQ(list[1].name, "Trim");
    EXPECT_EQ(list[1].groupId, "grp_R");
    EXPECT_FALSE(list[1].fill);
    EXPECT_NEAR(outlineLength(list[1]), 40, 1e-6);
    EXPECT_EQ(list[2].id, "cut");
}

TEST_F(TrimTest, TheCacheFollowsTheElementListAndTheShownLayers) {
    MacWS& w = openTools(overlapping());
    std::optional<TrimCache> cache;
    EXPECT_EQ(trimCacheFor(w, cache).all.size(), 2u);
    // The address of the point data serves as a mark: if the second call leaves it unchanged, the
    // cached outlines were reused.
    const Point* built = cache->all[0].contours[0].pts.data();
    trimCacheFor(w, cache);
    EXPECT_EQ(cache->all[0].contours[0].pts.data(), built) << "an unchanged list is not rebuilt";

    w.setHiddenLayers({"engrave"});  // the mode of both rectangles, which have no layer
    // Both rectangles drop out of the cache although the element list is the same, so the hidden
    // layers are part of what decides a rebuild.
    EXPECT_TRUE(trimCacheFor(w, cache).all.empty());
    EXPECT_FALSE(tools->trimPieceAt({45, 41}));
    w.setHiddenLayers({});
    w.editElementById(false, "b", [](DesignElement& e) { e.visible = false; });
    EXPECT_EQ(trimCacheFor(w, cache).all.size(), 1u);
    EXPECT_FALSE(tools->trimPieceAt({45, 41})) << "a hidden shape cuts nothing";
}

// A trim gesture takes its snapshot through the capped history.
TEST_F(TrimTest, TrimGesturesKeepTheHistoryWithinItsLimit) {
    MacWS& w = openTools(overlapping());
    // 205 empty edits that each ask for an undo step are more than the history holds, so it is
    // full before the trim begins.
    for (int i = 0; i < 205; ++i) {
        w.edit(true, [](Project&) {});
    }
    ASSERT_EQ(w.undoStack().size(), MacWS::kUndoLimit);
    pointer->simulateClick(v(45, 41));
    // The press drops the oldest step to make room for its own, and the undo below still restores
    // both rectangles.
    EXPECT_EQ(w.undoStack().size(), MacWS::kUndoLimit);
    EXPECT_EQ(active().elements.front().name, "Trim");
    w.undo();
    EXPECT_EQ(active().elements, overlapping());
}

}  // namespace
}  // namespace pelkor
