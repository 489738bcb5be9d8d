// resize_checks.cpp - The transform handles driven in the live workspace: set-up, the handle
// drags of steps 1 to 31, tear-down, and what the steps share.
#include "selftest/model/resize_checks.h"

#include <cmath>

#include "desktop/model/select/selection_frame.h"
#include "desktop/model/select/xform_drag.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/workspace/element_offset.h"
#include "desktop/model/workspace/mac_ws.h"
#include "gcode/check/check_lines.h"
#include "geometry/shapes/element_geometry.h"
#include "geometry/text/text_measure.h"
#include "geometry/text/text_outline.h"
#include "library/element_builders.h"
#include "model/text/json_record.h"
#include "platform/ids.h"
#include "selftest/model/check_format.h"
#include "selftest/model/resize_run.h"
#include "selftest/model/self_test_workspace.h"

namespace pelkor {

// Absolute tolerance, meant for lengths in mm and angles in degrees alike: a difference of exactly
// 0.01 already fails, and so does NaN.
bool near(double a, double b) {
    return std::abs(a - b) < 0.01;
}

// Copies are taken after the id is made, so r, r90 and r30 share one id, as do a and ga, b and gb.
// A check can therefore look up fx.r.id whichever variant it loaded, but two variants of one
// element must not be loaded together.
ResizeFixtures buildResizeFixtures() {
    ResizeFixtures fx;
    fx.r = shapeElement("rect", 10, 10, 40, 20, "engrave");
    fx.r.id = makeId("el");
    fx.r90 = fx.r;
    fx.r90.rotation = 90;
    fx.r30 = fx.r;
    fx.r30.rotation = 30;
    fx.a = shapeElement("rect", 0, 0, 10, 10, "engrave");
    fx.a.id = makeId("el");
    fx.b = shapeElement("rect", 20, 0, 10, 10, "engrave");
    fx.b.id = makeId("el");
    fx.ga = fx.a;
    fx.ga.groupId = "grpT";
    fx.gb = fx.b;
    fx.gb.groupId = "grpT";
    fx.p = shapeElement("rect", 0, 0, 1, 1, "engrave");
    fx.p.type = "polyline";
    fx.p.id = makeId("el");
    // The element starts as a 1 × 1 rectangle, so its box has to be refitted once the points are
    // set. Step 25 counts on a box 20 wide, the span of these points.
    fx.p.points = std::vector<PointF>{
        {0, 0, {}, {}, {}, {}}, {10, 5, {}, {}, {}, {}}, {20, 0, {}, {}, {}, {}}};
    refitIfPathLike(fx.p);
    fx.t = textElement("Hello", 10, 10, 40, 30, 10, "sans", false);
    fx.t.id = makeId("el");
    fx.t = Gcode::textBoxOrigin(fx.t);
    fx.image = shapeElement("rect", 0, 0, 30, 30, "engrave");
    fx.image.type = "image";
    fx.image.id = makeId("el");
    fx.image.src = "/nonexistent.png";
    return fx;
}

void ResizeRun::check(bool passed, const std::string& text) const {
    appendCheckLine(passed, text, lines);
}

// The ids are collected before the elements are moved away. Everything loaded is also selected, so
// the frame spans all of it, and the checks that expect exactly one undo step after a drag need
// this load to leave an empty history.
void ResizeRun::install(std::vector<DesignElement> elements) const {
    IdSet ids;
    for (const DesignElement& e : elements) {
        ids.insert(e.id);
    }
    loadElementsForSelfTest(ws, nullptr, std::move(elements));
    ws.setSel(std::move(ids));
}

void ResizeRun::lock(bool on) const {
    ws.setLockAspect(on);
}

std::optional<DesignElement> ResizeRun::element(std::string_view id) const {
    return activeProjectElement(ws, id);
}

// A missing element gives an empty box, whose zero size fails the size comparisons instead of
// stopping the run.
Rect ResizeRun::box(std::string_view id) const {
    const std::optional<DesignElement> e = element(id);
    return e ? elementLocalBounds(*e) : Rect{};
}

std::optional<XFrame> ResizeRun::frame() const {
    return selectionFrame(ws);
}

// The handle is placed on the unturned box and then turned with the frame. Handles 0 to 8 run row
// by row from the top left, and model y points up: for the 40 × 20 rectangle at (10, 10), handle 0
// is at (10, 30) and handle 8 at (50, 10).
Point ResizeRun::handleModelPoint(const XFrame& frame, int handle) {
    return frame.rotatePoint(handlePoint(handle, frame.box));
}

// Plays a whole gesture: press on the handle, one move to halfway, one to the target, release.
// Without a selection frame nothing happens, and the caller's comparison then sees the unchanged
// element.
void ResizeRun::drag(int handle, Point target, bool shift, bool option) const {
    const std::optional<XFrame> f = frame();
    if (!f) {
        return;
    }
    const Point p = handleModelPoint(*f, handle);
    tools.beginTransformDrag(handle, p);
    const Point s = ws.xform() ? ws.xform()->start : p;
    // The halfway move makes the drag pass through an intermediate size, so a resize that built on
    // the previous move instead of the start would miss the expected box. From (50, 10) to (90, 0)
    // it goes through (70, 5).
    tools.dragTransformHandle({(s.x + target.x) / 2, (s.y + target.y) / 2}, shift, option);
    tools.dragTransformHandle(target, shift, option);
    tools.endTransformDrag();
}

// Each call reloads the element, so earlier drags do not add up and the undo history starts anew.
// Without a value in `lockOn` the lock stays as the check before left it. The box returned is the
// unturned one, also for a rotated element.
Rect ResizeRun::dragFresh(const DesignElement& e, std::optional<bool> lockOn, int handle,
                          Point target, bool shift, bool option) const {
    install({e});
    if (lockOn) {
        lock(*lockOn);
    }
    drag(handle, target, shift, option);
    return box(e.id);
}

// A single move from a given point, for the rotate and skew handles, where the checks work out the
// start and the target themselves. The handle number alone picks the action: 12, 16 and 18 are the
// arrows at corners 2, 6 and 8.
void ResizeRun::directDrag(int handle, Point from, Point to, bool shift) const {
    tools.beginTransformDrag(handle, from);
    tools.dragTransformHandle(to, shift, false);
    tools.endTransformDrag();
}

bool edgeDragHolds(int handle, const Rect& box) {
    if (handle == 1 || handle == 7) {
        // The untouched axis is compared with == because an edge drag must not even round it. The
        // y position is left out, since the bottom edge moves it and Option moves it for both
        // edges; the line below leaves out x for the same reason.
        return box.x == 10 && box.width == 40 && !near(box.height, 20);
    }
    return box.height == 20 && box.y == 10 && !near(box.width, 40);
}

std::string edgeFailureEntry(int handle, bool lock, bool shift, bool option, const Rect& box) {
    auto flag = [](bool on) { return on ? std::string("true") : std::string("false"); };
    return "h" + std::to_string(handle) + " lock" + flag(lock) + " sh" + flag(shift) + " opt" +
           flag(option) + " " + describeBox(box.x, box.y, box.width, box.height);
}

bool oppositeCornerHolds(const Rect& box, double fixedX, double fixedY, double w, double h) {
    // The exact comparison with 10 works because the callers pass literal corners of the
    // rectangle, whose left and bottom edges are both at 10. With a fixed corner of (50, 10), the
    // right edge must stay at 50 and the bottom edge at 10.
    const bool xHeld = fixedX == 10 ? near(box.x, fixedX) : near(box.x + box.width, fixedX);
    const bool yHeld = fixedY == 10 ? near(box.y, fixedY) : near(box.y + box.height, fixedY);
    return xHeld && yHeld && near(box.width, w) && near(box.height, h);
}

namespace {

std::string boxText(const Rect& b) {
    return describeBox(b.x, b.y, b.width, b.height);
}

// Corners with and without the lock, Shift and the opposite corner (steps 1 to 10).
void checkCorners(const ResizeRun& run) {
    const DesignElement& r = run.fx.r;
    // Handle 8 goes from (50, 10) to (90, 0) while the top-left corner (10, 30) stays: the width
    // is 90 - 10 = 80 and the height 30 - 0 = 30.
    Rect b = run.dragFresh(r, false, 8, {90, 0});
    run.check(near(b.x, 10) && near(b.y + b.height, 30) && near(b.width, 80) && near(b.height, 30),
              "corner drag (lock off): 80×30, top-left fixed [" + boxText(b) + "]");
    // The drag made two moves, so this also shows that moves of one gesture are not recorded
    // separately.
    run.check(run.ws.undoStack().size() == 1, "one undo step per drag");
    run.ws.undo();
    b = run.box(r.id);
    run.check(near(b.width, 40) && near(b.height, 20), "undo restores 40×20");

    b = run.dragFresh(r, true, 8, {90, 0});
    run.check(near(b.width, 80) && near(b.height, 30) && near(b.x, 10) && near(b.y + b.height, 30),
              "corner drag (lock on): still free W+H [" + boxText(b) + "]");
    for (const bool lockOn : {true, false}) {
        // The target alone asks for 80 × 30, which is ×2 across and ×1.5 up. With the ratio kept,
        // the larger factor wins and 40 × 20 becomes 80 × 40.
        b = run.dragFresh(r, lockOn, 8, {90, 0}, true);
        run.check(
            near(b.height, 40) && near(b.width, 80),
            std::string("Shift + corner (lock ") + (lockOn ? "on" : "off") + "): keeps ratio");
    }

    struct CornerRow {
        int handle;
        Point target;
        Point fixed;
    };
    for (const CornerRow& row :
         {CornerRow{0, {-10, 50}, {50, 10}}, CornerRow{2, {70, 45}, {10, 10}},
          CornerRow{6, {0, 0}, {50, 30}}, CornerRow{8, {65, 5}, {10, 30}}}) {
        b = run.dragFresh(r, true, row.handle, row.target);
        // The expected size is the distance from the target to the corner that stays: for handle
        // 2, (70, 45) against (10, 10) gives 60 × 35.
        const double w = std::abs(row.target.x - row.fixed.x);
        const double h = std::abs(row.target.y - row.fixed.y);
        run.check(oppositeCornerHolds(b, row.fixed.x, row.fixed.y, w, h),
                  "corner " + std::to_string(row.handle) + ": free " + describeNumber(w) + "×" +
                      describeNumber(h) + ", opposite corner fixed [" + boxText(b) + "]");
    }
}

// Edges with every switch, Option, the minimum size (steps 11 to 16).
void checkEdges(const ResizeRun& run) {
    const DesignElement& r = run.fx.r;
    // The target's y of 999 is far off on purpose: a right-edge drag has to ignore it and take
    // only x, 70 - 10 = 60.
    Rect b = run.dragFresh(r, true, 5, {70, 999});
    run.check(near(b.x, 10) && near(b.width, 60) && near(b.height, 20) && near(b.y, 10),
              "right edge: width only, left fixed");
    b = run.dragFresh(r, std::nullopt, 1, {0, 50});
    run.check(near(b.y, 10) && near(b.height, 40) && near(b.width, 40),
              "top edge: height only, bottom fixed");

    struct EdgeRow {
        int handle;
        Point target;
    };
    // Lock, Shift, Option and four edges make 2 × 2 × 2 × 4 = 32 drags, which share one check
    // line; the list names each combination that failed.
    std::vector<std::string> failures;
    for (const bool lockOn : {false, true}) {
        for (const bool shift : {false, true}) {
            for (const bool option : {false, true}) {
                for (const EdgeRow& row : {EdgeRow{1, {95, 47}}, EdgeRow{7, {-60, 2}},
                                           EdgeRow{3, {-5, 88}}, EdgeRow{5, {77, -40}}}) {
                    b = run.dragFresh(r, lockOn, row.handle, row.target, shift, option);
                    if (!edgeDragHolds(row.handle, b)) {
                        failures.push_back(edgeFailureEntry(row.handle, lockOn, shift, option, b));
                    }
                }
            }
        }
    }
    run.check(failures.empty(),
              "edges: top/bottom change ONLY height, left/right ONLY width (exact, any "
              "modifier/lock) " +
                  describeList(failures));

    // With Option the distance from the centre counts twice: the centre is at y 20 and the target
    // at 40, so the height is 2 × 20 = 40. The lock is still on from the last round of the loop.
    b = run.dragFresh(r, std::nullopt, 1, {0, 40}, false, true);
    run.check(near(b.height, 40) && near(b.y + b.height / 2, 20) && b.width == 40,
              "Option + top edge: grows from centre on Y only");
    b = run.dragFresh(r, true, 8, {60, 0}, false, true);
    run.check(near(b.width, 60) && near(b.height, 40) && near(b.x + b.width / 2, 30) &&
                  near(b.y + b.height / 2, 20),
              "Option: scales from centre");
    // The target lies 110 mm left of the fixed edge at x 10, so the width would turn negative; it
    // has to stop at 1 with the left edge in place.
    b = run.dragFresh(r, std::nullopt, 5, {-100, 20});
    run.check(near(b.x, 10) && near(b.width, 1), "min width 1 mm, no flip");
}

// Frames turned by 90° and 30° (steps 17 to 19).
void checkRotatedFrames(const ResizeRun& run) {
    const std::string& r = run.fx.r.id;
    Rect b = run.dragFresh(run.fx.r90, true, 5, {30, 80});
    const std::optional<DesignElement> e = run.element(r);
    // The box is the unturned one, so the middle of its left edge has to be turned to find where
    // it really lies. The drag gives x -10, y 30 and 80 × 20 about the centre (30, 40); a quarter
    // turn takes (-10, 40) to (30, 0), the end that was fixed.
    const Point q = elementPointToWorld(false, false, b.x, b.y, b.width, b.height, 90,
                                        {b.x, b.y + b.height / 2});
    run.check(near(b.width, 80) && near(b.height, 20) && near(q.x, 30) && near(q.y, 0) && e &&
                  e->rotation == 90,
              "rotated 90°: handle follows rotation, opposite edge fixed [" + boxText(b) + "]");

    run.install({run.fx.r30});
    run.lock(true);
    const std::optional<XFrame> f = run.frame();
    if (!f) {
        return;
    }
    // The held corner is noted as a turned point before the drag. Resizing shifts the centre the
    // frame turns about, so the unturned box's corner may move although the visible corner does
    // not.
    const Point q0 = ResizeRun::handleModelPoint(*f, 0);
    // The target is set in the frame's own directions, 60 right of and 30 below the held corner,
    // and then turned, so the expected size can be read off directly.
    run.drag(8, f->rotatePoint({f->box.minX() + 60, f->box.maxY() - 30}));
    const std::optional<XFrame> f2 = run.frame();
    b = run.box(r);
    const std::optional<DesignElement> turned = run.element(r);
    const bool cornerHeld = f2 && near(ResizeRun::handleModelPoint(*f2, 0).x, q0.x) &&
                            near(ResizeRun::handleModelPoint(*f2, 0).y, q0.y);
    run.check(
        near(b.width, 60) && near(b.height, 30) && cornerHeld && turned &&
            near(turned->rotation, 30),
        "rotated 30°: corner scales W 40→60, H 20→30, opposite corner fixed [" + boxText(b) + "]");
    // Stays false without a second frame, so the line is still written, as a failure.
    bool ringHolds = false;
    if (f2) {
        const FrameAxes axes = frameAxes(run.ws, *f2);
        const Point k = handleScreenPoint(run.ws, *f2, axes, 8);
        const Point d = handleDirection(axes, 8);
        const double len = std::hypot(d.x, d.y);
        // The direction is divided by its length so that 16 is a true distance outward from the
        // middle of the square.
        const Point ring{k.x + 16 * d.x / len, k.y + 16 * d.y / len};
        ringHolds = run.tools.transformHandleAt(k) == 8 && run.tools.transformHandleAt(ring) == 18;
    }
    run.check(ringHolds, "rotated 30°: corner square = resize, ring outside = rotate");
}

// Selections, groups and their arrows (steps 20 to 24).
void checkSelections(const ResizeRun& run) {
    const ResizeFixtures& fx = run.fx;
    run.install({fx.a, fx.b});
    run.lock(false);
    // The common box is 30 × 10 with its top-left corner at (0, 10). Moving handle 8 from (30, 0)
    // to (60, 0) doubles x about that corner, so the second element goes from x 20 to 40 and both
    // become 20 wide.
    run.drag(8, {60, 0});
    const Rect a = run.box(fx.a.id);
    Rect b = run.box(fx.b.id);
    run.check(near(a.x, 0) && near(a.width, 20) && near(b.x, 40) && near(b.width, 20) &&
                  near(b.height, 10),
              "multi-select scales around common box");
    run.check(run.ws.undoStack().size() == 1, "multi-select: one undo step");

    run.install({fx.ga, fx.gb});
    run.lock(true);
    run.drag(8, {60, 0});
    b = run.box(fx.gb.id);
    run.check(near(run.box(fx.ga.id).width, 20) && near(b.x, 40) && near(b.height, 10),
              "group corner: free W×2, H unchanged (lock on ignored)");
    run.install({fx.ga, fx.gb});
    // The lock is still on but has no say here; Shift alone makes the height follow the ×2 of the
    // width, from 10 to 20.
    run.drag(8, {60, 0}, true);
    b = run.box(fx.gb.id);
    run.check(near(run.box(fx.ga.id).width, 20) && near(b.x, 40) && near(b.height, 20),
              "group corner + Shift: keeps ratio");

    run.install({fx.ga, fx.gb});
    const std::optional<XFrame> f = run.frame();
    if (!f) {
        return;
    }
    const double radius = std::hypot(15, 5);
    // The centre is (15, 5) and corner 6 lies at (-15, -5) from it. The two factors times the
    // radius, about 15.81, give (5, -15), which is that offset turned by 90° at the same distance.
    run.directDrag(16, ResizeRun::handleModelPoint(*f, 6),
                   {15 + radius * 0.31622776601683794, 5 + radius * -0.9486832980505138});
    const std::optional<DesignElement> ga = run.element(fx.ga.id);
    const std::optional<DesignElement> gb = run.element(fx.gb.id);
    run.check(ga && gb && near(ga->rotation, 90) && near(gb->rotation, 90) &&
                  run.ws.undoStack().size() == 1,
              "group rotates as one from bottom-left arrow");
}

// Paths and texts, their outlines and storage (steps 25 to 31).
void checkPathsAndTexts(const ResizeRun& run) {
    const ResizeFixtures& fx = run.fx;
    run.install({fx.p});
    run.lock(false);
    run.drag(5, {40, 2});
    const std::optional<DesignElement> p = run.element(fx.p.id);
    // With no points the list is empty, and the size test in front keeps the indexing below from
    // running.
    const std::vector<PointF> points = p && p->points ? *p->points : std::vector<PointF>{};
    run.check(points.size() == 3 && near(points[1].x, 20) && near(points[1].y, 5) &&
                  near(points[2].x, 40),
              "path points scale (x×2)");

    run.install({fx.t});
    run.lock(false);
    // The text box comes from font measuring, so its size is read here and not written as a
    // number. The later text drags start from the same fx.t, which is why b0 remains their
    // reference.
    const Rect b0 = run.box(fx.t.id);
    run.drag(5, {b0.x + 2 * b0.width, 0});
    Rect b1 = run.box(fx.t.id);
    std::optional<DesignElement> e = run.element(fx.t.id);
    // The tolerances differ by axis: height and y must come through a width drag practically
    // untouched, while width and left edge may be off by small measuring differences.
    run.check(e && near(e->fontSize, 10) && std::abs(b1.width - 2 * b0.width) < 0.02 &&
                  std::abs(b1.height - b0.height) < 0.000001 && std::abs(b1.x - b0.x) < 0.05 &&
                  std::abs(b1.y - b0.y) < 0.000001 && e->textScaleX && near(*e->textScaleX, 2),
              "text right edge: stretches width ×2 only (font 10, h unchanged, left fixed)");

    // Height is carried by the font size, 10 × 1.5 = 15. The width must not follow it, so the
    // letters have to become narrower in proportion.
    b1 = run.dragFresh(fx.t, std::nullopt, 1, {b0.x + 50, b0.y + 1.5 * b0.height});
    e = run.element(fx.t.id);
    run.check(e && std::abs(e->fontSize - 15) < 0.05 && std::abs(b1.width - b0.width) < 0.02 &&
                  std::abs(b1.y - b0.y) < 0.05,
              "text top edge: height ×1.5 only, width kept [" + describeNumber(b1.width) + " vs " +
                  describeNumber(b0.width) + "]");

    // The top edge stays at b0.y + b0.height, so a target two heights below it makes the text
    // twice as tall.
    b1 = run.dragFresh(fx.t, std::nullopt, 8,
                       {b0.x + 1.5 * b0.width, b0.y + b0.height - 2 * b0.height});
    run.check(
        std::abs(b1.height - 2 * b0.height) < 0.05 && std::abs(b1.width - 1.5 * b0.width) < 0.05,
        "text corner: free W×1.5, H×2 [" + boxText(b1) + "]");

    e = run.element(fx.t.id);
    const std::optional<Gcode::TextOutline> outline =
        e ? Gcode::textOutlinePath(*e) : std::optional<Gcode::TextOutline>();
    if (outline) {
        // Starting from opposite infinities, an outline without points leaves hi below lo and
        // fails the check. The 1.2 leaves room for letters that do not fill their box, which is
        // 1.5 times as wide here.
        double lo = INFINITY;
        double hi = -INFINITY;
        for (const std::vector<Point>& contour : outline->polylines) {
            for (Point q : contour) {
                lo = std::min(lo, q.x);
                hi = std::max(hi, q.x);
            }
        }
        run.check(hi >= lo && hi - lo > 1.2 * b0.width,
                  "stretched text: engraved outlines are wider too");
    }
    const std::optional<std::string> encoded =
        e ? encodeJsonText(*e) : std::optional<std::string>();
    const std::optional<DesignElement> decoded =
        encoded ? decodeJsonText<DesignElement>(*encoded) : std::optional<DesignElement>();
    if (decoded) {
        // An absent stretch counts as 1 on both sides. The element is certain to exist here, since
        // nothing is encoded without it.
        run.check(near(decoded->textScaleX.value_or(1), e->textScaleX.value_or(1)),
                  "textScaleX round-trips");
    }
    // The adjacent literals join into one JSON text that leaves textScaleX out. Decoding has to
    // succeed and leave the value empty, not set it to 1.
    const std::optional<DesignElement> old = decodeJsonText<DesignElement>(
        R"({"type":"text","x":0,"y":0,"w":1,"h":1,"fontSize":10,"fontFamily":"sans",)"
        R"("bold":false,"italic":false,"underline":false,"rotation":0,"mode":"engrave",)"
        R"("fill":true,"visible":true,"locked":false,"flipH":false,"flipV":false,"cropL":0,)"
        R"("cropT":0,"cropR":0,"cropB":0,"id":"a"})");
    run.check(old && !old->textScaleX, "old projects (no textScaleX) still decode");
}

}  // namespace

std::optional<ResizeTestSnapshot> beginResizeTest(MacWS& ws) {
    // Read before the snapshot call, which already changes the workspace, and kept beside it for
    // endResizeTest.
    const bool lockAspect = ws.lockAspect();
    std::optional<SelfTestWorkspaceSnapshot> workspace = snapshotWorkspaceForSelfTest(ws);
    if (!workspace) {
        return std::nullopt;
    }
    return ResizeTestSnapshot{std::move(*workspace), lockAspect};
}

void appendResizeChecks(MacWS& ws, MacTools& tools, std::vector<std::string>& lines) {
    const ResizeFixtures fx = buildResizeFixtures();
    const ResizeRun run{ws, tools, lines, fx};
    // The order matters: it gives the step numbers, and drags without a lock value use the setting
    // left by the check before them.
    checkCorners(run);
    checkEdges(run);
    checkRotatedFrames(run);
    checkSelections(run);
    checkPathsAndTexts(run);
    appendFrameChecks(run);
}

void endResizeTest(MacWS& ws, const ResizeTestSnapshot& snapshot) {
    ws.setLockAspect(snapshot.lockAspect);
    resetWorkspaceForSelfTest(ws, snapshot.workspace);
}

}  // namespace pelkor
