// selection_frame_test.cpp - The selection frame, its offered handles, the handle hit test,
// groups and the cursor names over the handles.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "desktop/model/select/handle_cursor.h"
#include "desktop/model/select/selection_frame.h"
#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

using test::rectAt;

// Keeps the order of the handles, so comparing with a literal list checks the order as well as the
// set.
std::vector<int> indicesOf(const std::vector<PlacedHandle>& handles) {
    std::vector<int> out;
    for (const PlacedHandle& h : handles) {
        out.push_back(h.index);
    }
    return out;
}

using FrameTest = test::FrameViewTest;

// selectionFrame gives a value only under the select tool and only when the selection holds an
// unlocked element. The table covers both ways to get nullopt and how the box and angle are
// formed.
TEST_F(FrameTest, FrameOfTheSelection) {
    DesignElement turned = rectAt("t", 0, 0, 40, 20);
    turned.rotation = 30;
    DesignElement locked = rectAt("l", 100, 100, 10, 10);
    locked.locked = true;
    struct Case {
        std::string name;
        IdSet sel;
        std::string tool;
        std::optional<XFrame> frame;
    };
    // With several elements the stored boxes are joined and angles play no part: t spans 0 to 40
    // by 0 to 20 and r ends at 60, 60, so the frame is 60 by 60 from the origin although t is
    // turned by 30°. For r and l the span runs from 50 to 110, again 60 each way.
    const std::vector<Case> cases = {
        {"one turned element keeps its angle", {"t"}, "select", XFrame{{0, 0, 40, 20}, 30}},
        {"two elements give an unrotated frame", {"t", "r"}, "select", XFrame{{0, 0, 60, 60}, 0}},
        {"locked only: no frame", {"l"}, "select", std::nullopt},
        {"a locked element still widens the frame",
         {"r", "l"},
         "select",
         XFrame{{50, 50, 60, 60}, 0}},
        {"other tools: no frame", {"t"}, "rect", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The workspace is shown afresh for each case, so a tool or selection set by one row does
        // not leak into the next.
        MacWS& w = show({turned, rectAt("r", 50, 50, 10, 10), locked}, c.sel);
        w.setTool(c.tool);
        EXPECT_EQ(selectionFrame(w), c.frame);
    }
}

// Index 4 is the centre, 0, 2, 6 and 8 the corners, 1, 3, 5 and 7 the edges, 20 and 21 the skew
// handles. A rotate zone is numbered 10 above its corner, as 10 for corner 0 and 18 for corner 8.
TEST_F(FrameTest, OfferedHandles) {
    const DesignElement photo = test::imageAt("img", 0, 120, 100, 50);
    struct Case {
        std::string name;
        double height;  // of a 100 mm wide rectangle, at 1 point per mm
        bool withImage;
        bool allowSize;
        bool allowRotate;
        std::vector<int> handles;
        std::vector<int> zones;
    };
    // The frame's short side decides whether edges and skew fit: 29 points leave them out, 30
    // bring them in. The two permissions act apart: without sizing the centre and the rotate zones
    // remain, without rotating the skew handles remain.
    const std::vector<Case> cases = {
        {"29 points: corners only", 29, false, true, true, {4, 0, 2, 6, 8}, {10, 12, 16, 18}},
        {"30 points: edges and skew",
         30,
         false,
         true,
         true,
         {4, 0, 1, 2, 3, 5, 6, 7, 8, 20, 21},
         {10, 12, 16, 18}},
        {"an image: no skew", 50, true, true, true, {4, 0, 1, 2, 3, 5, 6, 7, 8}, {10, 12, 16, 18}},
        {"size off", 50, false, false, true, {4}, {10, 12, 16, 18}},
        {"rotate off", 50, false, true, false, {4, 0, 1, 2, 3, 5, 6, 7, 8, 20, 21}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdSet sel{"r"};
        if (c.withImage) {
            // The image only joins the selection here. It lies in the workspace in every case, so
            // it is being selected, not being present, that removes the skew handles.
            sel.insert("img");
        }
        MacWS& w = show({rectAt("r", 0, 0, 100, c.height), photo}, sel);
        w.setAllowSize(c.allowSize);
        w.setAllowRotate(c.allowRotate);
        // The frame is dereferenced unchecked, which needs an unlocked selection and the select
        // tool.
        const XFrame frame = *selectionFrame(w);
        EXPECT_EQ(indicesOf(visibleHandles(w, frame)), c.handles);
        EXPECT_EQ(indicesOf(rotateHandles(w, frame)), c.zones);
    }
}

TEST_F(FrameTest, HandlesStayTenPointsOutsideAtAnyZoom) {
    MacWS& w = show({rectAt("r", 50, 50, 100, 50)}, {"r"});
    // The gap is in view points, not millimetres: at scale 3 the corner itself moves on the
    // screen, but its handle must still be 10 points left of it and 10 above.
    for (double scale : {1.0, 3.0}) {
        SCOPED_TRACE(scale);
        w.setScale(scale);
        const XFrame frame = *selectionFrame(w);
        const std::vector<PlacedHandle> handles = visibleHandles(w, frame);
        const Point corner = w.toView({50, 100});  // top-left
        // The centre comes first in the list, so position 1 holds handle 0, the top-left corner.
        // Code that reads handles by position depends on this order.
        EXPECT_EQ(handles[1].index, 0);
        EXPECT_NEAR(handles[1].view.x, corner.x - 10, 1e-9);
        EXPECT_NEAR(handles[1].view.y, corner.y - 10, 1e-9);
        EXPECT_EQ(handles[0].view, w.toView({100, 75}));  // the centre stays on the centre
    }
}

TEST_F(FrameTest, HitTest) {
    // A 100 × 50 rectangle at (50, 50): its top-left handle sits at (40, 90) on screen, the top
    // skew handle at (125, 90), the top edge handle at (100, 90).
    const double diag = 12 / std::numbers::sqrt2;
    // A point in view coordinates and the handle expected there; k multiplies the grab size and
    // stays 1 unless a row sets it.
    struct Case {
        std::string name;
        Point at;
        std::optional<int> handle;
        double k = 1;
    };
    // The corner square reaches 7 points along each axis, so 47.5 misses it at 40 + 7.5. With k
    // 1.7 the reach is 11.9, enough for the offset of 11 at (51, 101). Skew handles reach only 6.
    // A rotate zone answers outside the corner, away from the frame, up to 30 points; the same 12
    // points inward give nothing.
    const std::vector<Case> cases = {
        {"corner at 7/7", {47, 97}, 0},
        {"just outside the corner square, inward", {47.5, 97}, std::nullopt},
        {"k 1.7 grows the square", {51, 101}, 0, 1.7},
        {"skew at 6", {125, 96}, 20},
        {"skew at 6.5", {125, 96.5}, std::nullopt},
        {"rotate zone 12 outward", {40 - diag, 90 - diag}, 10},
        {"12 inward", {40 + diag, 90 + diag}, std::nullopt},
        {"40 away", {0, 50}, std::nullopt},
        {"rotate zone at 29 of 30", {40 - 29, 90}, 10},
        {"the centre", {100, 125}, 4},
        {"bottom-right corner", {160, 160}, 8},
    };
    MacWS& w = show({rectAt("r", 50, 50, 100, 50)}, {"r"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(transformHandleAt(w, c.at, c.k), c.handle);
    }
}

TEST_F(FrameTest, HitTestOfSpecialSelections) {
    DesignElement locked = rectAt("l", 50, 50, 100, 50);
    locked.locked = true;
    // A 40-point frame: the top edge handle at (70, 100), the top skew handle at (80, 100).
    MacWS& w = show({rectAt("r", 50, 50, 40, 40), locked}, {"r"});
    // At 74 the point is 4 from the edge handle and 6 from the skew handle, within reach of both.
    // The skew handle wins although it is farther away, so the test order decides, not the
    // distance. At 64 the skew handle is 16 away and the edge handle answers.
    EXPECT_EQ(transformHandleAt(w, {74, 100}, 1), 20) << "overlap goes to the skew handle";
    EXPECT_EQ(transformHandleAt(w, {64, 100}, 1), 1);

    w.setSel({"l"});
    EXPECT_EQ(transformHandleAt(w, {47, 97}, 1), std::nullopt) << "locked only";

    w.setSel({"r"});
    // Without sizing, the point on the corner handle itself does not fall through to the rotate
    // zone; 12 points further left the zone answers.
    w.setAllowSize(false);
    EXPECT_EQ(transformHandleAt(w, {40, 100}, 1), std::nullopt) << "no corner without sizing";
    EXPECT_EQ(transformHandleAt(w, {28, 100}, 1), 10) << "the rotate zone stays";
    EXPECT_EQ(transformHandleAt(w, {70, 130}, 1), 4);
}

// Names follow the direction on the screen, not the handle's index: the right edge of an element
// turned by 90° points up and gets the name of a top edge. Skew handles name the direction along
// their edge instead of across it.
TEST_F(FrameTest, CursorNames) {
    DesignElement wide = rectAt("wide", 0, 0, 200, 20);
    DesignElement upright = rectAt("up", 50, 50, 100, 50);
    upright.rotation = 90;
    struct Case {
        std::string name;
        std::string id;
        int handle;
        std::string cursor;
    };
    // The flat 200 by 20 element shows that a corner can get a sideways name: its diagonal is only
    // about 6° off the horizontal, nearer to left than to up-left. On the 100 by 50 one the
    // diagonal is about 27° and the corner keeps a diagonal name.
    const std::vector<Case> cases = {
        {"right edge", "r", 5, "resize:8"},
        {"top edge", "r", 1, "resize:1"},
        {"bottom-right", "r", 8, "resize:12"},
        {"top-left", "r", 0, "resize:3"},
        {"top skew", "r", 20, "resize:8"},
        {"right skew", "r", 21, "resize:4"},
        {"10:1 top-left", "wide", 0, "resize:2"},
        {"90° right edge", "up", 5, "resize:1"},
        {"centre", "r", 4, "move"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacWS& w = show({rectAt("r", 50, 50, 100, 50), wide, upright}, {c.id});
        const XFrame frame = *selectionFrame(w);
        // The point comes from the same geometry that places the handle, so each row also checks
        // that the hit test finds the handle where it is drawn.
        const Point at = handleScreenPoint(w, frame, frameAxes(w, frame), c.handle);
        EXPECT_EQ(cursorNameAt(w, at, 1), c.cursor);
    }
    MacWS& w = show({rectAt("r", 50, 50, 100, 50)}, {"r"});
    // (30, 80) is 10 points out on both axes from the top-left handle at (40, 90): past its
    // 7-point square, about 14 away, so inside the rotate zone. (0, 20) is about 81 away and hits
    // nothing.
    EXPECT_EQ(cursorNameAt(w, {30, 80}, 1), "rotate");
    EXPECT_EQ(cursorNameAt(w, {0, 20}, 1), "arrow");
}

TEST(ResizeCursor, EightDirectionsAndShapes) {
    struct Case {
        Point direction;
        std::string name;
    };
    // Directions are in view coordinates, with y growing downwards. Up is 1, left 2, down 4 and
    // right 8, and a diagonal is the sum of its two neighbours: down and right give 12. The last
    // two rows enclose the border between sectors at 22.5°, whose tangent is about 0.4142.
    const Case cases[] = {
        {{1, 0}, "resize:8"},     {{1, 1}, "resize:12"},    {{0, 1}, "resize:4"},
        {{-1, 1}, "resize:6"},    {{-1, 0}, "resize:2"},    {{-1, -1}, "resize:3"},
        {{0, -1}, "resize:1"},    {{1, -1}, "resize:9"},    {{-1, -0.1}, "resize:2"},
        {{10, 4.14}, "resize:8"}, {{10, 4.15}, "resize:12"}};
    for (const Case& c : cases) {
        EXPECT_EQ(resizeCursorName(c.direction), c.name) << c.direction.x << ", " << c.direction.y;
    }
    struct Shape {
        std::string name;
        CursorShape shape;
    };
    // Opposite directions share a shape. A number that is no direction, such as 5 (up and down
    // together), gives the cross, while a suffix that is not wholly a number, or is empty, gives
    // the arrow, as does an unknown name.
    const Shape shapes[] = {
        {"resize:8", CursorShape::SizeHor},    {"resize:2", CursorShape::SizeHor},
        {"resize:1", CursorShape::SizeVer},    {"resize:4", CursorShape::SizeVer},
        {"resize:12", CursorShape::SizeFDiag}, {"resize:3", CursorShape::SizeFDiag},
        {"resize:6", CursorShape::SizeBDiag},  {"resize:9", CursorShape::SizeBDiag},
        {"resize:5", CursorShape::Cross},      {"resize:x", CursorShape::Arrow},
        {"resize:", CursorShape::Arrow},       {"resize:1x", CursorShape::Arrow},
        {"rotate", CursorShape::Cross},        {"move", CursorShape::OpenHand},
        {"point", CursorShape::PointingHand},  {"arrow", CursorShape::Arrow},
        {"other", CursorShape::Arrow}};
    for (const Shape& s : shapes) {
        EXPECT_EQ(cursorShapeOf(s.name), s.shape) << s.name;
    }
}

TEST_F(FrameTest, TheMemoFollowsEveryChangeOfTheFrame) {
    const DesignElement photo = test::imageAt("img", 0, 120, 100, 50);
    MacWS& w = show({rectAt("r", 0, 0, 100, 50), photo, test::textAt("t", 150, 0, "Hi")}, {"r"});
    // One memo lives through all the steps; a new one for each step could not show a stale result.
    SelectionFrameMemo memo;
    // Compares the memo with a frame computed afresh. The ASSERT leaves only this lambda, so later
    // steps still run after a mismatch.
    const auto same = [&](const char* step) {
        const std::optional<SelectionFrame> now = currentSelectionFrame(w);
        const std::optional<SelectionFrame> remembered = memo.get(w);
        ASSERT_EQ(now.has_value(), remembered.has_value()) << step;
        if (now) {
            EXPECT_EQ(remembered->frame, now->frame) << step;
            EXPECT_EQ(remembered->canSkew, now->canSkew) << step;
        }
    };
    same("first");
    w.moveSelection(true, 5, 5);
    same("the project changed");
    w.setSel({"r", "img"});
    same("the selection changed");
    w.setTool("rect");
    same("another tool");
    w.setTool("select");
    w.beginTextEdit("t");
    same("a text edited");
}

// Without an entered group an element stands for its whole group; inside the entered group it
// stands for itself. An element with no group is its own only member.
TEST_F(FrameTest, Groups) {
    DesignElement a = rectAt("a", 0, 0, 10, 10);
    DesignElement b = rectAt("b", 20, 0, 10, 10);
    DesignElement c = rectAt("c", 40, 0, 10, 10);
    DesignElement d = rectAt("d", 60, 0, 10, 10);
    a.groupId = b.groupId = "g1";
    c.groupId = "g2";
    MacWS& w = show({a, b, c, d}, {});
    using Ids = std::vector<std::string>;
    EXPECT_EQ(groupMemberIds(w, a, std::nullopt), (Ids{"a", "b"}));
    EXPECT_EQ(groupMemberIds(w, a, "g1"), (Ids{"a"}));
    EXPECT_EQ(groupMemberIds(w, d, std::nullopt), (Ids{"d"}));
    EXPECT_EQ(expandToGroups(w, {"a", "d"}, std::nullopt), (IdSet{"a", "b", "d"}));
    // Inside g1, a no longer pulls in b. The group g2 has c as its sole member, so c adds nothing.
    EXPECT_EQ(expandToGroups(w, {"a", "c"}, "g1"), (IdSet{"a", "c"}));
    EXPECT_EQ(expandToGroups(w, {"d"}, std::nullopt), (IdSet{"d"}));
}

}  // namespace
}  // namespace pelkor
