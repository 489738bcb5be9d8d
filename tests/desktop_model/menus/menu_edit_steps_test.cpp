// menu_edit_steps_test.cpp - Path conversion, stacking order, equal sizes and the grid array.
#include <gtest/gtest.h>

#include <cmath>

#include "app/store/app_store.h"
#include "desktop/model/menus/menu_edit_steps.h"
#include "desktop_model/workspace_fixture.h"
#include "geometry/shapes/element_geometry.h"

namespace pelkor {
namespace {

using test::WorkspaceTest;

// Tests the edit steps behind the menu: restacking elements, turning shapes into paths, closing
// paths, matching sizes and making grid arrays. The first ones change a project or element in
// place and need no workspace. The grid tests go through a workspace, since an array also touches
// the selection, the undo stack and the flash message. ids() reduces a project to its element
// order for the restacking cases.
std::vector<std::string> ids(const Project& p) {
    std::vector<std::string> out;
    for (const DesignElement& e : p.elements) {
        out.push_back(e.id);
    }
    return out;
}

TEST(ReorderElements, EachOrderOnABCD) {
    struct Case {
        const char* order;
        IdSet selected;
        std::vector<std::string> expected;
    };
    // Forward is one place, with the selection kept in order: B and C both pass D. For A and C, A
    // passes B and C passes D, giving B A D C. An element already at the end stays put.
    const Case cases[] = {
        {"front", {"B", "C"}, {"A", "D", "B", "C"}},
        {"back", {"B", "C"}, {"B", "C", "A", "D"}},
        {"forward", {"B", "C"}, {"A", "D", "B", "C"}},
        {"backward", {"B", "C"}, {"B", "C", "A", "D"}},
        {"forward", {"D"}, {"A", "B", "C", "D"}},
        {"backward", {"A"}, {"A", "B", "C", "D"}},
        {"forward", {"A", "C"}, {"B", "A", "D", "C"}},
    };
    for (const Case& c : cases) {
        // A new project for each case, so no order carries over from the one before.
        Project p;
        for (const char* id : {"A", "B", "C", "D"}) {
            p.elements.push_back(test::rectAt(id, 0, 0, 1, 1));
        }
        reorderElements(p, c.selected, c.order);
        EXPECT_EQ(ids(p), c.expected) << c.order;
    }
}

TEST(ConvertShapeToPath, RectangleBecomesAClosedPolylineOfItsCorners) {
    DesignElement r = test::rectAt("r", 0, 0, 20, 10);
    convertShapeToPath(r);
    ASSERT_EQ(r.type, "polyline");
    // Four corners and the first one repeated, which closes the path.
    ASSERT_EQ(r.points->size(), 5u);
    EXPECT_EQ((*r.points)[0].x, 0);
    EXPECT_EQ((*r.points)[0].y, 0);
    EXPECT_EQ((*r.points)[2].x, 20);
    EXPECT_EQ((*r.points)[2].y, 10);
    EXPECT_EQ((*r.points)[4], (*r.points)[0]);

    DesignElement turned = test::rectAt("t", 0, 0, 20, 10);
    turned.rotation = 30;
    convertShapeToPath(turned);
    EXPECT_EQ(turned.rotation, 0);

    DesignElement text = test::rectAt("x", 0, 0, 20, 10);
    text.type = "text";
    // A full copy, so the comparison shows that text comes through with no field changed.
    const DesignElement before = text;
    convertShapeToPath(text);
    EXPECT_EQ(text, before);
}

TEST(CloseOpenPath, AppendsTheFirstPointOnlyWhenOpen) {
    DesignElement line;
    line.type = "polyline";
    // The last point is 0.005 from the first: near enough to count as closed, so nothing is added.
    line.points =
        std::vector<PointF>{test::anchor(0, 0), test::anchor(10, 0), test::anchor(0.005, 0)};
    closeOpenPath(line);
    EXPECT_EQ(line.points->size(), 3u) << "0.005 mm apart counts as closed";
    // At 0.02 the gap counts as open, and a copy of the first point becomes the fourth.
    line.points->back().x = 0.02;
    closeOpenPath(line);
    EXPECT_EQ(line.points->size(), 4u);
    EXPECT_EQ(line.points->back(), line.points->front());
}

TEST(MatchElementSize, KeepsTheCornerAndAHalfMillimetreMinimum) {
    DesignElement r = test::rectAt("r", 5, 7, 20, 10);
    // Matching by width: the wanted 0.2 is raised to 0.5, while the height stays 10 and the
    // target's 3 is ignored.
    matchElementSize(r, true, {0, 0, 0.2, 3});
    EXPECT_DOUBLE_EQ(r.w, 0.5);
    EXPECT_DOUBLE_EQ(r.h, 10);
    EXPECT_DOUBLE_EQ(r.x, 5);
    EXPECT_DOUBLE_EQ(r.y, 7);
}

TEST(MatchElementSize, AZeroExtentKeepsFactorOneAndStaysFinite) {
    DesignElement flat;
    flat.id = "flat";
    flat.type = "polyline";
    flat.points = std::vector<PointF>{test::anchor(0, 5), test::anchor(10, 5)};
    flat.x = 0;
    flat.y = 5;
    flat.w = 10;
    // A level line has no height, so scaling it to 8 would divide by zero.
    flat.h = 0;
    matchElementSize(flat, false, {0, 0, 4, 8});  // by height: no finite factor
    for (const PointF& p : *flat.points) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
    EXPECT_TRUE(std::isfinite(flat.x) && std::isfinite(flat.y) && std::isfinite(flat.w) &&
                std::isfinite(flat.h));
}

TEST(ParseGridArray, AcceptsAndRefuses) {
    struct Case {
        const char* columns;
        const char* rows;
        const char* gap;
        bool ok;
    };
    // Counts must be whole and positive, with a plus sign allowed, and 1 × 1 is refused as it adds
    // no copy. 20 × 20 = 400 cells pass while 20 × 21 = 420 do not. The gap may be negative, but
    // must be a finite number with nothing after it; 1e999 is too large for a double.
    const Case cases[] = {
        {"3", "2", "5", true},    {"+4", "1", "0", true},    {"1", "1", "5", false},
        {"20", "21", "5", false}, {"20", "20", "5", true},   {"0", "3", "5", false},
        {"2.5", "2", "5", false}, {"3", "2", "5 mm", false}, {"3", "2", "", false},
        {"3", "2", "inf", false}, {"3", "2", "nan", false},  {"3", "2", "1e999", false},
        {"-3", "2", "5", false},  {"3", "2", "-2.5", true},  {"", "2", "5", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseGridArray(c.columns, c.rows, c.gap).has_value(), c.ok)
            << c.columns << " × " << c.rows << " gap " << c.gap;
    }
}

TEST_F(WorkspaceTest, GridArrayAddsFiveCopiesInColumnOrderAsOneUndoStep) {
    MacWS& w = openWithElements({test::rectAt("a", 0, 90, 10, 10)});
    w.setSel({"a"});
    gridArray(w, "3", "2", "5");
    const Project& p = active();
    ASSERT_EQ(p.elements.size(), 6u);
    // The step is size plus gap: 10 + 5 = 15. Cells fill one column before the next, with the
    // second row 15 lower in y. The cell at (0, 0) is the original, so the list starts with the
    // one below it.
    const std::pair<double, double> offsets[] = {{0, -15}, {15, 0}, {15, -15}, {30, 0}, {30, -15}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(p.elements[i + 1].x, offsets[i].first) << i;
        EXPECT_DOUBLE_EQ(p.elements[i + 1].y, 90 + offsets[i].second) << i;
        EXPECT_TRUE(p.elements[i + 1].id.starts_with("el_"));
    }
    // The original stays selected together with its five copies.
    EXPECT_EQ(w.sel().size(), 6u);
    EXPECT_EQ(w.undoStack().size(), 1u);
    w.undo();
    EXPECT_EQ(active().elements.size(), 1u);
}

TEST_F(WorkspaceTest, GridArrayRefusalsChangeNothing) {
    MacWS& w = openWithElements({test::rectAt("a", 0, 0, 10, 10)});
    gridArray(w, "3", "2", "5");
    EXPECT_EQ(store->flash(), "Invalid rows/columns") << "empty selection";
    w.setSel({"a"});
    // Clearing the message means the next refusal has to set it again; a leftover one would pass
    // unnoticed.
    store->setFlash(std::nullopt);
    gridArray(w, "20", "21", "5");
    EXPECT_EQ(store->flash(), "Invalid rows/columns");
    store->setFlash(std::nullopt);
    gridArray(w, "2", "1", "nan");
    EXPECT_EQ(store->flash(), "Invalid rows/columns");
    EXPECT_EQ(active().elements.size(), 1u);
    EXPECT_TRUE(w.undoStack().empty());
}

TEST_F(WorkspaceTest, GridArrayGivesEachCellFreshGroupIds) {
    DesignElement a = test::rectAt("a", 0, 0, 10, 10);
    DesignElement b = test::rectAt("b", 12, 0, 10, 10);
    a.groupId = b.groupId = "grp_old";
    MacWS& w = openWithElements({a, b});
    w.setSel({"a", "b"});
    gridArray(w, "2", "1", "5");
    const Project& p = active();
    ASSERT_EQ(p.elements.size(), 4u);
    // The copies stay grouped with each other, but under a new id, so they do not join the group
    // they came from.
    EXPECT_EQ(p.elements[2].groupId, p.elements[3].groupId);
    EXPECT_NE(p.elements[2].groupId, std::optional<std::string>("grp_old"));
    // The step uses the bounds of the whole selection, from 0 to 22, plus the gap: 22 + 5 = 27.
    // One element's width would have given 15.
    EXPECT_DOUBLE_EQ(p.elements[2].x, 27);
}

}  // namespace
}  // namespace pelkor
