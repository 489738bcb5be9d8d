// edge_test.cpp - Move to edge, pack, align and the rotation lock with their five stored
// options (21 checks); "mac-edge2", "mac-edge2-options", then "edge-selftest.txt".
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/store/app_store.h"
#include "desktop/model/bars/arrange_controls.h"
#include "desktop/model/bars/arrange_units.h"
#include "desktop/model/bars/edit_bar_model.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shell/pelkor_app.h"
#include "library/element_builders.h"
#include "platform/ids.h"
#include "platform/key_value_store.h"
#include "selftest/model/check_format.h"
#include "selftest/model/self_test_report.h"
#include "selftest/model/self_test_workspace.h"
#include "selftest/self_test_context.h"
#include "selftest/window_tests.h"

namespace pelkor {

namespace {

// The values of the five options, in the order the brace lists of this test rely on: {true, 0, 0,
// true, true} means group on, no padding, no buffer, both locks on. The checks write to the app's
// own stored options, so the user's values are kept in one of these from before the first check
// until finishEdgeSelfTest puts them back.
struct ArrangeOptions {
    bool moveAsGroup = false;
    double padding = 0;
    double edgeBuffer = 0;
    bool lockInner = false;
    bool lockRotation = false;
};

// The getters follow the field order of ArrangeOptions. A swap of two neighbours of the same type
// would still compile and would restore the wrong option at the end.
ArrangeOptions optionsOf(const MacArrange& arrange) {
    return {arrange.moveAsGroup(), arrange.padding(), arrange.edgeBuffer(), arrange.lockInner(),
            arrange.lockRotation()};
}

// Each through its setter, which stores it too.
void setOptions(MacArrange& arrange, const ArrangeOptions& o) {
    arrange.setMoveAsGroup(o.moveAsGroup);
    arrange.setPadding(o.padding);
    arrange.setEdgeBuffer(o.edgeBuffer);
    arrange.setLockInner(o.lockInner);
    arrange.setLockRotation(o.lockRotation);
}

// Gives the shape a fresh id. The checks find an element again through that id after the workspace
// has moved it, so two fixtures must not share one.
DesignElement fixture(std::string_view type, double x, double y, double w, double h) {
    DesignElement e = shapeElement(type, x, y, w, h, "cut");
    e.id = makeId("el");
    return e;
}

// An edge, a centre or a size of the element's rotated box.
struct Box {
    // Empty when the element is not in the active project. The accessors then return NAN, and a
    // comparison with NAN is false in same(), so the check fails instead of reading an empty
    // optional.
    std::optional<Rect> r;
    double minX() const { return r ? r->x : NAN; }
    double minY() const { return r ? r->y : NAN; }
    double maxX() const { return r ? r->x + r->width : NAN; }
    // Y points up on the bed, so this is the top edge and minY the bottom one; the "top" push is
    // expected to end with maxY at the bed height less the buffer.
    double maxY() const { return r ? r->y + r->height : NAN; }
    double midX() const { return r ? r->x + r->width / 2 : NAN; }
    double midY() const { return r ? r->y + r->height / 2 : NAN; }
};

// The comparison is strict and false for NAN and for an infinite difference, so a missing box or a
// minimum that was never lowered from INFINITY cannot pass.
bool same(double a, double b, double tolerance = 1e-6) {
    return std::abs(a - b) < tolerance;
}

std::string mm(double value) {
    return fixedNumber(value, 2);
}

// Needs the key to exist, to hold a bool and to be false. An absent key fails, which proves that
// false was really written and is not just a default.
bool storedFalse(const KeyValueStore& kv, std::string_view key) {
    const std::optional<KvValue> value = kv.get(key);
    return value && std::holds_alternative<bool>(*value) && !std::get<bool>(*value);
}

// The boxes grown by `grow` on every side overlap.
bool overlap(const Rect& a, const Rect& b, double grow) {
    // Two boxes count as apart once the gap on one axis reaches twice `grow`. With 1.499, a right
    // edge at 45 and a left edge at 48 compare 46.501 < 46.499, which is false, so a gap of 3 is
    // enough. Boxes that merely touch after growing do not overlap.
    return a.x - grow < b.x + b.width + grow && b.x - grow < a.x + a.width + grow &&
           a.y - grow < b.y + b.height + grow && b.y - grow < a.y + a.height + grow;
}

// Shorthand for the checks around one app. It holds references only and lives on the stack of
// edgeSelfTest, so the delayed steps must not capture it; they reach the app through the context
// instead.
class EdgeRun {
  public:
    EdgeRun(PELKORApp& app, KeyValueStore& kv)
        : ws(app.workspace()), arrange(app.arrange()), pointer(app.pointer()), kv(kv) {}

    // Checks that follow an install compare undoCount() with 1 after a single operation, so
    // loading must leave the undo stack empty.
    void install(std::vector<DesignElement> elements) {
        loadElementsForSelfTest(ws, &pointer, std::move(elements));
    }
    // Takes only the ids from the pointers. A fixture can therefore select a changed copy of
    // itself that is installed under the same id, as the locked object check does.
    void select(std::initializer_list<const DesignElement*> elements) {
        IdSet ids;
        for (const DesignElement* e : elements) {
            ids.insert(e->id);
        }
        ws.setSel(std::move(ids));
    }
    void push(std::string_view edge) { arrange.moveToEdge(ws, edge); }
    // Looks the element up again at each call, since the fixture passed in keeps its built
    // position. The bounds include the rotation, so a 20 × 10 shape turned by 90° gives a 10 × 20
    // box.
    Box box(const DesignElement& e) const {
        const std::optional<DesignElement> now = activeProjectElement(ws, e.id);
        return {now ? std::optional<Rect>(elementsRotatedBounds(*now)) : std::nullopt};
    }
    // The whole element, for checks that compare more than its box, such as its rotation or full
    // equality with the fixture.
    std::optional<DesignElement> now(const DesignElement& e) const {
        return activeProjectElement(ws, e.id);
    }
    std::size_t undoCount() const { return ws.undoStack().size(); }

    MacWS& ws;
    MacArrange& arrange;
    MacPointer& pointer;
    KeyValueStore& kv;
};

// Built once per run and passed on as const, so expected values can be worked out from these
// numbers. Checks that need a variant copy a fixture, which keeps its id.
struct Fixtures {
    // A covers x 50 to 70 and y 50 to 60, B x 100 to 110 and y 55 to 65. Their Y ranges overlap,
    // so on a push to the left A stands in the way of B.
    DesignElement a = fixture("rect", 50, 50, 20, 10);
    DesignElement b = fixture("rect", 100, 55, 10, 10);
    // Lies in the row of A, between A and the left edge, to serve as the obstacle.
    DesignElement c = fixture("rect", 0, 50, 10, 10);
    // D covers 20 to 80 on both axes and encloses the ellipse E at 40 to 50, which makes them an
    // outline with an inner object.
    DesignElement d = fixture("rect", 20, 20, 60, 60);
    DesignElement e = fixture("ellipse", 40, 40, 10, 10);
    std::vector<DesignElement> packed = {
        fixture("rect", 200, 200, 40, 30), fixture("rect", 150, 20, 25, 50),
        fixture("ellipse", 300, 100, 30, 30), fixture("rect", 10, 300, 60, 10)};
    // The centres are (30, 25) and (90, 25): side by side on one line, so a turn of the pair as a
    // block can be told from two separate turns.
    DesignElement r1 = fixture("rect", 20, 20, 20, 10);
    DesignElement r2 = fixture("rect", 80, 20, 20, 10);
    // Together S1 and S2 cover 10 to 70 on both axes, so the centre of their joint box is (40,
    // 40), while neither has its own centre there.
    DesignElement s1 = fixture("rect", 10, 10, 20, 10);
    DesignElement s2 = fixture("ellipse", 60, 40, 10, 30);
};

// The steps build on one another: a push starts where the last one left the shapes, and options
// stay set until changed. Reordering them changes the expected numbers.
void checkEdges(EdgeRun& run, const Fixtures& f, double w, double h, const CheckLines& lines) {
    const DesignElement& a = f.a;
    const DesignElement& b = f.b;
    run.install({a, b});
    run.select({&a, &b});
    setOptions(run.arrange, {true, 0, 0, true, true});
    run.push("left");
    // The block starts at x 50, so it moves by 50: A from 50 to 0 and B from 100 to 50. Y must
    // stay untouched, and the move of two shapes must be one undo step.
    recordSelfTestCheck(same(run.box(a).minX(), 0) && same(run.box(b).minX(), 50) &&
                            same(run.box(a).minY(), 50) && run.undoCount() == 1,
                        "Move to Left Edge, as group: block moves 50 mm, spacing kept, one undo "
                        "step (A " +
                            mm(run.box(a).minX()) + ", B " + mm(run.box(b).minX()) + ")",
                        lines);

    run.ws.undo();
    // Compares complete elements, not only boxes, so a field changed along the way and not
    // restored would show.
    recordSelfTestCheck(run.now(a) == a && run.now(b) == b, "undo restores both", lines);

    run.arrange.setMoveAsGroup(false);
    run.arrange.setPadding(2);
    run.push("left");
    // A goes to 0 and ends at 20; with 2 mm padding B comes to rest at 22.
    recordSelfTestCheck(same(run.box(a).minX(), 0) && same(run.box(b).minX(), 22),
                        "individually: A to the edge, B stops Padding (2 mm) from A (B at " +
                            mm(run.box(b).minX()) + ")",
                        lines);

    run.arrange.setEdgeBuffer(5);
    run.push("right");
    // On a push to the right B arrives first, at w − 5. A then stops left of it: B's width of 10
    // and the padding of 2, still set from the step before, are taken off as well.
    recordSelfTestCheck(same(run.box(b).maxX(), w - 5) && same(run.box(a).maxX(), w - 5 - 10 - 2),
                        "Move to Right Edge: Edge Buffer 5 mm, A stops 2 mm from B (B " +
                            mm(run.box(b).maxX()) + " of " + mm(w) + ")",
                        lines);

    run.arrange.setMoveAsGroup(true);
    run.push("top");
    // The higher of the two tops has to meet the buffer. B's top was 5 mm above A's (65 against
    // 60), and a move as a block must keep that difference.
    recordSelfTestCheck(same(std::max(run.box(a).maxY(), run.box(b).maxY()), h - 5) &&
                            same(run.box(b).maxY() - run.box(a).maxY(), 5),
                        "Move to Top Edge (group): top at bed height − 5, vertical offset kept",
                        lines);

    run.push("bottom");
    recordSelfTestCheck(same(std::min(run.box(a).minY(), run.box(b).minY()), 5),
                        "Move to Bottom Edge (group): bottom at Edge Buffer", lines);

    // Compared with a count taken just before, not with 1, because the pushes since the last
    // install have left their own steps.
    const std::size_t n = run.undoCount();
    run.push("bottom");
    recordSelfTestCheck(run.undoCount() == n, "already at the edge: nothing changes, no undo step",
                        lines);

    run.install({a, f.c});
    run.select({&a});
    run.arrange.setEdgeBuffer(0);
    run.arrange.setPadding(1);
    run.push("left");
    // C ends at x 10, so with 1 mm padding A stops at 11 instead of reaching 0. C is not selected
    // and must remain equal to its fixture.
    recordSelfTestCheck(same(run.box(a).minX(), 11) && run.now(f.c) == f.c,
                        "an unselected object in the way stops the push (A at " +
                            mm(run.box(a).minX()) + ", C untouched)",
                        lines);

    // The copy has the id of A, so select(&a) picks the locked object. The result is compared with
    // the copy, since A itself lacks the flag.
    DesignElement locked = a;
    locked.locked = true;
    run.install({locked});
    run.select({&a});
    run.push("left");
    recordSelfTestCheck(run.now(a) == locked, "locked object is not moved", lines);
}

void checkUnits(EdgeRun& run, const Fixtures& f, const CheckLines& lines) {
    run.install({f.d, f.e});
    run.select({&f.d, &f.e});
    run.arrange.setMoveAsGroup(false);
    run.arrange.setPadding(0);
    run.arrange.setLockInner(true);
    // Taken before the push, because the check measures how far the inner shape travels and not
    // where it ends.
    const double e0 = run.box(f.e).minX();
    run.push("left");
    // The outline moves from 20 to 0, and the inner shape has to travel the same 20 mm, from 40 to
    // 20.
    recordSelfTestCheck(same(run.box(f.d).minX(), 0) && same(e0 - run.box(f.e).minX(), 20),
                        "Lock inner objects on: the inner circle moves with its outline (outline "
                        "at " +
                            mm(run.box(f.d).minX()) + ", inner moved " +
                            mm(e0 - run.box(f.e).minX()) + ")",
                        lines);

    // Puts outline and inner shape back at 20 and 40, so the second push starts from the same
    // layout with only the lock changed.
    run.ws.undo();
    run.arrange.setLockInner(false);
    run.push("left");
    // Both are expected at 0 although one lies within the other: with the lock off the outline
    // neither carries the inner shape nor blocks it.
    recordSelfTestCheck(same(run.box(f.d).minX(), 0) && same(run.box(f.e).minX(), 0),
                        "Lock inner objects off: the inner circle moves to the edge on its own",
                        lines);

    run.arrange.setLockInner(true);
    DesignElement ag = f.a;
    DesignElement bg = f.b;
    ag.groupId = "g9";
    bg.groupId = "g9";
    run.install({ag, bg});
    run.select({&ag, &bg});
    run.arrange.setMoveAsGroup(false);
    run.push("left");
    // Padding is 0 here, so two separate shapes would end with B at 20, right beside A. B at 50
    // shows that the shared groupId kept the original spacing.
    recordSelfTestCheck(same(run.box(ag).minX(), 0) && same(run.box(bg).minX(), 50),
                        "a group moves as one unit even when Move as group is off", lines);
}

void checkPack(EdgeRun& run, const Fixtures& f, double w, double h, const CheckLines& lines) {
    run.install(f.packed);
    IdSet all;
    for (const DesignElement& e : f.packed) {
        all.insert(e.id);
    }
    run.ws.setSel(all);
    run.arrange.setPadding(3);
    run.arrange.setEdgeBuffer(5);
    run.arrange.pack(run.ws);
    std::vector<Box> boxes;
    for (const DesignElement& e : f.packed) {
        // Filled in the order of f.packed, so the same index refers to the same shape in the size
        // check further down.
        boxes.push_back(run.box(e));
    }
    bool apart = true;
    bool inside = true;
    // Start values for the minimum. If no shape has a box they stay infinite and the corner test
    // fails.
    double minX = INFINITY;
    double minY = INFINITY;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (!boxes[i].r) {
            // A missing shape fails both conditions and is skipped, because its box cannot be
            // read.
            apart = inside = false;
            continue;
        }
        minX = std::min(minX, boxes[i].minX());
        minY = std::min(minY, boxes[i].minY());
        inside = inside && boxes[i].maxX() <= w - 5 + 1e-6 && boxes[i].maxY() <= h - 5 + 1e-6;
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            // Half the padding of 3, less a small margin, so that a gap of exactly 3 mm does not
            // count as overlap through rounding. The test of boxes[j].r has to come first, as the
            // box is dereferenced after it.
            apart = apart && boxes[j].r && !overlap(*boxes[i].r, *boxes[j].r, 1.499);
        }
    }
    // The smallest x and y must both equal the buffer, so the rows start in the corner and not
    // just somewhere inside the bed.
    recordSelfTestCheck(apart && same(minX, 5) && same(minY, 5) && inside && run.undoCount() == 1,
                        "Pack: 4 shapes in rows from the corner (Edge Buffer 5), ≥ Padding 3 "
                        "apart, no overlap, one undo step",
                        lines);
    bool sizesKept = true;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // Width and height are compared separately, so a 40 × 30 shape that was turned to fit as
        // 30 × 40 would fail too.
        const Rect built = elementsRotatedBounds(f.packed[i]);
        sizesKept = sizesKept && boxes[i].r && same(boxes[i].r->width, built.width) &&
                    same(boxes[i].r->height, built.height);
    }
    recordSelfTestCheck(sizesKept, "Pack only moves (sizes unchanged)", lines);
}

void checkRotationAndAlign(EdgeRun& run, const Fixtures& f, double w, double h,
                           const CheckLines& lines) {
    run.install({f.r1, f.r2});
    run.select({&f.r1, &f.r2});
    run.arrange.setLockRotation(true);
    run.ws.rotateSelection(true, 90);
    const std::optional<DesignElement> r1 = run.now(f.r1);
    // Turned as a block, the centres at x 30 and x 90 come to lie on one vertical line. Separate
    // turns would leave them 60 mm apart in X.
    recordSelfTestCheck(
        same(run.box(f.r1).midX(), run.box(f.r2).midX()) && r1 && same(r1->rotation, 90),
        "Lock objects for rotation on: the pair turns as one block (centres now "
        "stacked)",
        lines);

    // Returns the pair to its built position and takes the step off the stack, which the count of
    // 1 after the second turn depends on.
    run.ws.undo();
    run.arrange.setLockRotation(false);
    run.ws.rotateSelection(true, 90);
    const std::optional<DesignElement> r2 = run.now(f.r2);
    // The centres must stay at (30, 25) and x 90 while the rotation becomes 90. This is what
    // separates turning in place from the block turn above.
    recordSelfTestCheck(same(run.box(f.r1).midX(), 30) && same(run.box(f.r1).midY(), 25) &&
                            same(run.box(f.r2).midX(), 90) && r2 && same(r2->rotation, 90) &&
                            run.undoCount() == 1,
                        "Lock objects for rotation off: each object turns about its own centre, "
                        "one undo step",
                        lines);

    run.install({f.s1, f.s2});
    run.select({&f.s1, &f.s2});
    run.ws.align("center");
    const Box s1 = run.box(f.s1);
    const Box s2 = run.box(f.s2);
    // Both shapes meet at the centre of their joint box, 10 to 70 on each axis. The tolerance is
    // wider here than the default of same().
    recordSelfTestCheck(same(s1.midX(), 40, 0.001) && same(s1.midY(), 40, 0.001) &&
                            same(s2.midX(), 40, 0.001) && same(s2.midY(), 40, 0.001) &&
                            run.undoCount() == 1,
                        "Align Both Vertical and Horizontal Centers: both centres at (40, 40), "
                        "one undo step (" +
                            mm(s1.midX()) + ", " + mm(s1.midY()) + " / " + mm(s2.midX()) + ", " +
                            mm(s2.midY()) + ", undo " + std::to_string(run.undoCount()) + ")",
                        lines);

    run.install({f.s1});
    run.select({&f.s1});
    run.ws.align("center");
    // With a single shape its own box would be the reference and nothing would move, so the bed
    // centre is expected instead.
    recordSelfTestCheck(
        same(run.box(f.s1).midX(), w / 2, 0.001) && same(run.box(f.s1).midY(), h / 2, 0.001),
        "Align Both, single object: centred on the page", lines);
}

void checkStoredOptions(EdgeRun& run, const CheckLines& lines) {
    // 2.5 and 4 are exact in binary, so the stored values can be compared with == below.
    setOptions(run.arrange, {false, 2.5, 4, false, false});
    // A second object on the same store, so its padding comes from the saved value and not from
    // the fields of the object that was just set.
    const MacArrange reread(run.kv);
    recordSelfTestCheck(run.kv.getDouble("arr.padding") == 2.5 &&
                            run.kv.getDouble("arr.buffer") == 4 &&
                            storedFalse(run.kv, "arr.group") && storedFalse(run.kv, "arr.inner") &&
                            storedFalse(run.kv, "arr.rotLock") && reread.padding() == 2.5,
                        "settings saved and reloaded", lines);
    std::vector<std::string> ids;
    for (const MacArrange::Item& item : MacArrange::menuItems()) {
        ids.push_back(item.id);
    }
    // Compares the sequence too: the same five ids in another order fail.
    recordSelfTestCheck(ids == std::vector<std::string>{"left", "right", "top", "bottom", "pack"},
                        "5 buttons: left, right, top, bottom, pack", lines);
}

void checkEditBarButtons(EdgeRun& run, const Fixtures& f, const CheckLines& lines) {
    setOptions(run.arrange, {true, 0, 0, true, true});
    // D is loaded but left out of the selection, so the bar is shown for A and B only.
    run.install({f.a, f.b, f.d});
    run.select({&f.a, &f.b});
    zoomAndCenterForSelfTest(run.ws, 80, 50, 3);
    const int shown = arrangeActionCount();
    const EditBarRecords& bar = editBarRecords();
    char text[120];
    std::snprintf(text, sizeof text,
                  "edge buttons inline on the edit bar (%d), layout %d, bar %.0f pt", shown,
                  bar.shownLayout, bar.lastWidth);
    // Layout 0 is the full bar and 1 the narrow one; either passes, since the window's width is
    // not set by this test.
    recordSelfTestCheck(shown == 5 && bar.shownLayout < 2, text, lines);
}

// Runs last, from a timer. Preview, options and workspace are put back before the report is
// written.
void finishEdgeSelfTest(const SelfTestContext& context, const ArrangeOptions& kept,
                        const SelfTestWorkspaceSnapshot& snapshot, const CheckLines& lines) {
    MacArrange& arrange = context.app().arrange();
    arrange.setPreviewInline(false);
    setOptions(arrange, kept);
    resetWorkspaceForSelfTest(context.app().workspace(), snapshot);
    context.writeReport(*lines, "edge", "edge-selftest.txt");
}

// Second stage, entered from the first timer. It turns the inline preview on for the options
// picture and leaves a second before the state is put back.
void edgeOptionsShotStep(const SelfTestContext& context, const ArrangeOptions& kept,
                         const SelfTestWorkspaceSnapshot& snapshot, const CheckLines& lines) {
    context.store().setFlash(std::nullopt);
    context.app().arrange().setPreviewInline(true);
    // Options, snapshot and lines are captured by value, because this call has returned when the
    // timer fires. The context is captured by reference and must outlive both timers.
    context.runAfter("mac-edge2-options", Millis(1000), [&context, kept, snapshot, lines] {
        finishEdgeSelfTest(context, kept, snapshot, lines);
    });
}

}  // namespace

// Saves the user's state, runs the checks in one go, then hands over to two timed steps for the
// pictures, the clean-up and the report.
void edgeSelfTest(const SelfTestContext& context) {
    PELKORApp& app = context.app();
    MacWS& ws = app.workspace();
    const CheckLines lines = newCheckLines();
    // Must be read before the first check, otherwise the test's own values would be restored at
    // the end.
    const ArrangeOptions kept = optionsOf(app.arrange());
    const std::optional<SelfTestWorkspaceSnapshot> snapshot = snapshotWorkspaceForSelfTest(ws);
    // Without a snapshot the workspace could not be put back, so the test ends before it has
    // changed anything and writes no report.
    if (!snapshot) {
        return;
    }
    const double w = ws.bedW();
    const double h = ws.bedH();
    EdgeRun run(app, context.store().keyValueStore());
    const Fixtures f;

    checkEdges(run, f, w, h, lines);
    checkUnits(run, f, lines);
    checkPack(run, f, w, h, lines);
    checkRotationAndAlign(run, f, w, h, lines);
    checkStoredOptions(run, lines);
    // Comes last because what it loads, selects and zooms to is what stays in the window for the
    // first picture.
    checkEditBarButtons(run, f, lines);

    context.store().setFlash(std::nullopt);
    context.runAfter("mac-edge2", Millis(1500), [&context, kept, snapshot = *snapshot, lines] {
        edgeOptionsShotStep(context, kept, snapshot, lines);
    });
}

}  // namespace pelkor
