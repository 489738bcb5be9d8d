// tools_demo_checks_test.cpp - The tools demo on a real store in a temporary folder, and the
// checks that read its results.
#include <gtest/gtest.h>

#include <cmath>

#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop_model/workspace_fixture.h"
#include "selftest/model/tools_demo_checks.h"

namespace pelkor {
namespace {

using test::anchor;
using test::rectAt;

// A 1×1 rectangle whose group is the only thing that matters; nullopt stands for an element
// outside any group.
DesignElement grouped(std::string id, std::optional<std::string> group) {
    DesignElement e = rectAt(std::move(id), 0, 0, 1, 1);
    e.groupId = std::move(group);
    return e;
}

DesignElement pathWith(std::size_t subPaths) {
    DesignElement e = rectAt("w", 0, 0, 1, 1);
    e.type = "path";
    // The round brackets pick the constructor that takes a count and a value, so the path gets
    // subPaths copies of the same two-node list.
    e.paths = std::vector<std::vector<PointF>>(subPaths, {anchor(0, 0), anchor(1, 1)});
    return e;
}

class ToolsDemoChecks : public test::WorkspaceTest {};

// Unlike the resize and text tool checks, the demo does not hand the workspace back. Its project
// is added to the store and stays active, with its undo steps, an empty selection and the select
// tool.
TEST_F(ToolsDemoChecks, AllTwentyHoldAndTheDemoProjectStaysActive) {
    MacWS& w = openWithElements({rectAt("a", 1, 2, 3, 4)});
    MacTools tools(w, arrange);
    const std::size_t projectsBefore = store->projects().size();

    const std::optional<std::vector<std::string>> lines = toolsDemoCheckLines(w, tools);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 20u);
    for (const std::string& line : *lines) {
        EXPECT_TRUE(line.starts_with("PASS ")) << line;
    }
    EXPECT_EQ((*lines)[0], "PASS union → 1 path");
    // Only the start is compared, so the number in brackets is free to differ here. The tests of
    // appendWeldCheck and appendProgramCheck below pin the limits for it.
    EXPECT_TRUE((*lines)[4].starts_with("PASS weld text → path (")) << (*lines)[4];
    EXPECT_TRUE((*lines)[18].starts_with("PASS G-code generated (")) << (*lines)[18];
    EXPECT_EQ(lines->back(), "PASS project with groups/var text round-trips");

    EXPECT_EQ(store->projects().size(), projectsBefore + 1);
    EXPECT_NE(active().id, "proj_main");
    EXPECT_EQ(active().name, "Tools demo");
    EXPECT_EQ(active().bedW, 300);
    EXPECT_EQ(active().bedH, 200);
    EXPECT_EQ(w.tool(), "select");
    EXPECT_TRUE(w.sel().empty());
    EXPECT_FALSE(w.undoStack().empty());
    // the union path, the plate, the weld, the star and two outlines, 8 petals, 2 trim pieces,
    // 2 cutters, the node path and the serial text
    EXPECT_EQ(active().elements.size(), 20u);
}

TEST_F(ToolsDemoChecks, NothingWithoutAStore) {
    MacWS& w = makeWorkspace();
    MacTools tools(w, arrange);
    EXPECT_FALSE(toolsDemoCheckLines(w, tools));
}

// Five outer and five inner corners alternate, and the eleventh point repeats the first to close
// the star. Even indices lie 18 from the centre (45, 60) and odd ones 8, so point 0 is at y = 60 +
// 18 = 78. Index 10 is even, which fits its being a copy of point 0.
TEST(ToolsDemoStar, ElevenPointsClosedAboutTheCentre) {
    const std::vector<PointF> star = toolsDemoStarPoints();
    ASSERT_EQ(star.size(), 11u);
    EXPECT_EQ(star.front(), star.back());
    EXPECT_NEAR(star[0].x, 45, 1e-9);
    EXPECT_NEAR(star[0].y, 78, 1e-9);
    for (std::size_t k = 0; k < star.size(); ++k) {
        EXPECT_NEAR(std::hypot(star[k].x - 45, star[k].y - 60), k % 2 == 0 ? 18 : 8, 1e-9) << k;
        // No point carries handle coordinates, so each one is a plain corner.
        EXPECT_FALSE(star[k].ix || star[k].iy || star[k].ox || star[k].oy);
    }
}

TEST(ToolsDemoLines, WeldCountsSubPathsWhetherItPassesOrNot) {
    struct Case {
        std::vector<DesignElement> selected;
        const char* line;
    };
    // Seven sub-paths would be enough for a pass, but the type is not "path". The failing line
    // still reports 7, so the count is taken without regard to the type.
    DesignElement notPath = pathWith(7);
    notPath.type = "text";
    // Six contours are enough and five are not. An empty selection is allowed and counts as 0
    // contours.
    const Case cases[] = {
        {{pathWith(6)}, "PASS weld text → path (6 contours)"},
        {{pathWith(5)}, "FAIL weld text → path (5 contours)"},
        {{notPath}, "FAIL weld text → path (7 contours)"},
        {{}, "FAIL weld text → path (0 contours)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        appendWeldCheck(c.selected, lines);
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
    }
}

TEST(ToolsDemoLines, GroupCheckComparesGroupIdsOnly) {
    struct Case {
        std::vector<DesignElement> selected;
        bool passes;
    };
    // One grouped element is enough to pass. Two elements without a group fail although their ids
    // are equal, because the first one must have a group at all.
    const Case cases[] = {
        {{grouped("a", "g")}, true},
        {{grouped("a", "g"), grouped("b", "g"), grouped("c", "g")}, true},
        {{grouped("a", "g"), grouped("b", std::nullopt)}, false},
        {{grouped("a", "g"), grouped("b", "h")}, false},
        {{grouped("a", std::nullopt), grouped("b", std::nullopt)}, false},
        {{}, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(sharesFirstGroupId(cases[i].selected), cases[i].passes) << i;
    }
}

TEST(ToolsDemoLines, MovesAndNodesHoldToAMillionth) {
    EXPECT_TRUE(movedBy(5, 15, 10));
    // The move is off by 0.0000009, just within a millionth; the next line is off by 0.000002 and
    // fails. The distance must match too: from 5 to 14 is 9, not 10.
    EXPECT_TRUE(movedBy(5, 15.0000009, 10));
    EXPECT_FALSE(movedBy(5, 15.000002, 10));
    EXPECT_FALSE(movedBy(5, 14, 10));
    const std::vector<PointF> nodes = {anchor(1, 2), anchor(9.0000005, 50)};
    EXPECT_TRUE(hasNodeAtX(nodes, 9));
    // 2 is the y of the first node, so this shows that only x is compared.
    EXPECT_FALSE(hasNodeAtX(nodes, 2));
    EXPECT_FALSE(hasNodeAtX({}, 1));
}

TEST(ToolsDemoLines, ProgramNeedsMoreThanAHundredLinesAndPathContours) {
    struct Case {
        std::size_t size;
        bool contours;
        const char* line;
    };
    // 101 lines is the smallest program that passes. The last case has plenty of lines but no
    // contour comment, so both conditions are needed.
    const Case cases[] = {
        {101, true, "PASS G-code generated (101 lines)"},
        {100, true, "FAIL G-code generated (100 lines)"},
        {300, false, "FAIL G-code generated (300 lines)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> program(c.size, "G1 X1 Y1");
        if (c.contours) {
            // Replaces a line instead of adding one, so the program keeps exactly the size of its
            // case. Index 40 exists in all of the sizes used.
            program[40] = "; path contours=2";
        }
        std::vector<std::string> lines;
        appendProgramCheck(program, lines);
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
    }
}

}  // namespace
}  // namespace pelkor
