// edit_history_test.cpp - Edit transactions, the undo limit, undo and redo, built-in bodies.
#include <gtest/gtest.h>

#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

using test::rectAt;
using test::WorkspaceTest;

// Checks how workspace edits, interactive snapshots, undo and redo move whole-project snapshots
// between the undo and redo stacks. An edit made with its undo flag set stores the project as it
// was before the change, undo swaps that snapshot with the active project, and redo swaps it back.
// The tests cover the stack limit, steps that are refused or dropped, and a change of the active
// project behind the workspace's back. The last test runs the ready-made edits for elements,
// layers and the bed and looks at their results in the project.
class EditHistory : public WorkspaceTest {
  protected:
    void addRect(MacWS& w, const std::string& id, bool undo = true) {
        w.addElement(undo, rectAt(id, 0, 0, 10, 10));
    }
    // Keeps the project's order, so comparisons with this list check where an element was put as
    // well as whether it exists.
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const DesignElement& e : active().elements) {
            out.push_back(e.id);
        }
        return out;
    }
};

TEST_F(EditHistory, TheEditTransactionKeepsTwoHundredSnapshots) {
    MacWS& w = openWithElements({});
    for (int i = 0; i < 205; ++i) {
        addRect(w, "el_" + std::to_string(i));
    }
    ASSERT_EQ(w.undoStack().size(), MacWS::kUndoLimit);
    // The oldest kept is the project before the sixth edit: five elements.
    EXPECT_EQ(w.undoStack().front()->elements.size(), 5u);
    // Snapshots are taken before the edit, so the newest holds 204 elements while the project has
    // 205. The 205 edits made snapshots of 0 to 204 elements, and the five oldest were pushed out.
    EXPECT_EQ(w.undoStack().back()->elements.size(), 204u);
    EXPECT_TRUE(w.redoStack().empty());
    EXPECT_EQ(active().elements.size(), 205u);
}

// pushUndo() records a step even when nothing has changed since the last one, so 201 calls are
// enough to go one past the limit. The edit that follows goes through the other way of adding a
// step and must trim the stack as well.
TEST_F(EditHistory, InteractiveSnapshotsKeepTheLimitToo) {
    MacWS& w = openWithElements({});
    for (int i = 0; i < 201; ++i) {
        w.pushUndo();
    }
    EXPECT_EQ(w.undoStack().size(), MacWS::kUndoLimit);
    addRect(w, "el_a");
    EXPECT_EQ(w.undoStack().size(), MacWS::kUndoLimit);
}

TEST_F(EditHistory, UndoRestoresTheProjectAndRedoBringsTheEditBack) {
    MacWS& w = openWithElements({rectAt("el_a", 0, 0, 10, 10)});
    Project before = active();
    clock.advance(1000);
    w.moveSelection(true, 1, 1);  // nothing selected: nothing recorded
    EXPECT_TRUE(w.undoStack().empty());
    w.editSelection(true, {"el_a"}, [](DesignElement& e) { e.x = 42; });
    const Project edited = active();
    EXPECT_EQ(edited.updatedAt, clock.nowMs());

    clock.advance(1000);
    w.undo();
    Project restored = active();
    EXPECT_EQ(restored.updatedAt, clock.nowMs());  // a fresh stamp
    // The stamp is the one field that undo does not bring back. Setting it to the old value lets
    // the whole project be compared at once.
    restored.updatedAt = before.updatedAt;
    EXPECT_EQ(restored, before);
    EXPECT_EQ(w.undoStack().size(), 0u);
    EXPECT_EQ(w.redoStack().size(), 1u);

    w.redo();
    EXPECT_EQ(element("el_a").x, 42);
    EXPECT_EQ(w.undoStack().size(), 1u);
    EXPECT_TRUE(w.redoStack().empty());
}

// A drag's steps move the selection without undo after the one snapshot of the press: the
// store's project shares the points of every element the steps left alone with that snapshot,
// and the snapshot keeps the moved element's points as they were.
TEST_F(EditHistory, DragStepsCopyOnlyThePointsTheyMove) {
    using test::anchor;
    using test::polylineOf;
    MacWS& w = openWithElements({polylineOf("el_a", {anchor(0, 0), anchor(10, 0), anchor(10, 10)}),
                                 polylineOf("el_b", {anchor(50, 0), anchor(60, 0)})});
    w.setSel({"el_a"});
    w.pushUndo();
    for (int step = 0; step < 3; ++step) {
        w.moveSelection(false, 2, 1);
    }
    ASSERT_EQ(w.undoStack().size(), 1u);
    const Project& snapshot = *w.undoStack().back();
    // Equal data() pointers mean that the two projects share one buffer, not just equal values. A
    // drag over a large design therefore does not copy the points of elements it leaves alone.
    EXPECT_EQ(active().elements[1].points->data(), snapshot.elements[1].points->data());
    EXPECT_EQ(snapshot.elements[0].points->front(), anchor(0, 0));
    // Three steps of (2, 1) add up to (6, 3), while the snapshot's first point is still (0, 0).
    EXPECT_EQ(element("el_a").points->front(), anchor(6, 3));
    EXPECT_EQ(element("el_a").points->size(), 3u);
}

TEST_F(EditHistory, AnEditAfterAnUndoEmptiesTheRedoStack) {
    MacWS& w = openWithElements({});
    addRect(w, "el_a");
    addRect(w, "el_b");
    w.undo();
    ASSERT_EQ(w.redoStack().size(), 1u);
    addRect(w, "el_c");
    EXPECT_TRUE(w.redoStack().empty());
    EXPECT_EQ(ids(), (std::vector<std::string>{"el_a", "el_c"}));
    // pushUndo() followed by undo() fills the redo stack without any edit. The next pushUndo()
    // must empty it too, because a drag records its snapshot this way and its later steps add
    // none.
    w.pushUndo();
    w.undo();
    ASSERT_EQ(w.redoStack().size(), 1u);
    w.pushUndo();
    EXPECT_TRUE(w.redoStack().empty());
}

// Undo removes el_new from the project, so its id has to leave the selection as well. Redo brings
// the element back but does not select it again.
TEST_F(EditHistory, UndoPrunesTheSelectionAndRedoLeavesItAlone) {
    MacWS& w = openWithElements({rectAt("el_a", 0, 0, 10, 10)});
    addRect(w, "el_new");
    w.setSel({"el_a", "el_new"});
    w.undo();
    EXPECT_EQ(w.sel(), (IdSet{"el_a"}));
    w.redo();
    EXPECT_EQ(w.sel(), (IdSet{"el_a"}));
    EXPECT_EQ(ids(), (std::vector<std::string>{"el_a", "el_new"}));
}

// The first undo runs before the field takes the focus, so both stacks hold one step and either
// command would have something to do.
TEST_F(EditHistory, UndoAndRedoWaitWhileAFieldHasTheKeyboard) {
    MacWS& w = openWithElements({});
    addRect(w, "el_a");
    addRect(w, "el_b");
    w.undo();
    w.setFieldFocused(true);
    w.undo();
    w.redo();
    EXPECT_EQ(w.undoStack().size(), 1u);
    EXPECT_EQ(w.redoStack().size(), 1u);
    EXPECT_EQ(ids(), (std::vector<std::string>{"el_a"}));
}

TEST_F(EditHistory, AnEditWithoutUndoChangesTheProjectAndNotifies) {
    MacWS& w = openWithElements({});
    std::vector<WsChange> notices;
    // Connected after the project is open, so notices from the opening are not in the list and the
    // edit must account for exactly one.
    Connection c = w.changed().connect([&](WsChange change) { notices.push_back(change); });
    addRect(w, "el_a", false);
    EXPECT_EQ(ids(), (std::vector<std::string>{"el_a"}));
    EXPECT_TRUE(w.undoStack().empty());
    EXPECT_EQ(notices, (std::vector<WsChange>{WsChange::Project}));
    EXPECT_TRUE(store->savePending());
}

// With no project to snapshot, pushUndo() has to leave the stack empty too, or a later undo would
// find a step that belongs to nothing.
TEST_F(EditHistory, WithoutAnActiveProjectTheBodyDoesNotRun) {
    MacWS& w = openWith({});
    bool ran = false;
    w.edit(true, [&](Project&) { ran = true; });
    w.pushUndo();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(w.undoStack().empty());
}

// An empty map is still an edit: it adds a step and renews the stamp, unlike moveSelection() with
// nothing selected. In the second call the id that is not in the project is passed over and el_a
// still gets its new place.
TEST_F(EditHistory, AnEmptyFrameMapStillRecordsAStepAndSaves) {
    MacWS& w = openWithElements({rectAt("el_a", 0, 0, 10, 10)});
    clock.advance(500);
    w.applyFramesById(true, {});
    EXPECT_EQ(w.undoStack().size(), 1u);
    EXPECT_EQ(active().updatedAt, clock.nowMs());
    w.applyFramesById(true, {{"el_a", {3, -2}}, {"el_gone", {1, 1}}});
    EXPECT_EQ(element("el_a").x, 3);
    EXPECT_EQ(element("el_a").y, -2);
}

// Undo and redo used to write a snapshot back under its own id even after another project had
// become active, putting an old version of that project over the store.
TEST_F(EditHistory, ASnapshotOfAnotherProjectClearsTheHistoryInsteadOfBeingWritten) {
    Project a;
    a.id = "proj_a";
    Project b;
    b.id = "proj_b";
    MacWS& w = openWith({a, b});
    addRect(w, "el_a1");
    addRect(w, "el_a2");
    w.undo();
    ASSERT_EQ(w.undoStack().size(), 1u);
    ASSERT_EQ(w.redoStack().size(), 1u);

    // Another screen switches the project, past the workspace.
    store->edit([](AppState& s) { s.activeProjectId = "proj_b"; });
    // Copied by value, so the comparison after the undo is against the content as it was, even if
    // the store replaces its projects.
    const Project aBefore = *store->project("proj_a");
    const Project bBefore = *store->project("proj_b");

    w.undo();
    EXPECT_TRUE(w.undoStack().empty());
    EXPECT_TRUE(w.redoStack().empty());
    EXPECT_EQ(*store->project("proj_a"), aBefore);
    EXPECT_EQ(*store->project("proj_b"), bBefore);

    // The same for redo.
    store->edit([](AppState& s) { s.activeProjectId = "proj_a"; });
    // The refused undo emptied both stacks, so the redo half needs a new edit and a new undo to
    // have a step to try.
    addRect(w, "el_a3");
    w.undo();
    ASSERT_EQ(w.redoStack().size(), 1u);
    store->edit([](AppState& s) { s.activeProjectId = "proj_b"; });
    const Project aNow = *store->project("proj_a");
    w.redo();
    EXPECT_TRUE(w.undoStack().empty());
    EXPECT_TRUE(w.redoStack().empty());
    EXPECT_EQ(*store->project("proj_a"), aNow);
    EXPECT_EQ(*store->project("proj_b"), bBefore);
}

// An undo or a redo that would take the saved state past its limit is refused as an edit is:
// the store says why, and the step stays where it was, to be taken once there is room.
TEST_F(EditHistory, ARefusedUndoOrRedoKeepsItsStepAndSaysWhy) {
    maxStateBytes = std::uint64_t{1} << 20;
    MacWS& w = openWithElements({rectAt("el_a", 0, 0, 10, 10)});
    DesignElement big = rectAt("el_big", 0, 0, 10, 10);
    big.type = "text";
    big.text = std::string(50'000, 't');
    // Leaves less room than the big element takes (the rest of the state fills it), or all.
    auto leaveRoom = [this](bool tight) {
        // The old filler is cleared first, so the size measured below does not include it. These
        // changes go straight to the store and add no undo step, which keeps the stack sizes below
        // predictable.
        store->edit([](AppState& s) { s.profile.email.clear(); });
        if (tight) {
            // One 'e' takes one byte, so the filler brings the state to 20,000 bytes below the
            // limit. With a state of 1,000 bytes it would be 1,048,576 - 1,000 - 20,000 =
            // 1,027,576 letters. The big element's text alone is 50,000 bytes and cannot fit in
            // what is left.
            const std::uint64_t fill = maxStateBytes - store->stateBytes() - 20'000;
            store->edit([fill](AppState& s) { s.profile.email = std::string(fill, 'e'); });
        }
    };
    auto expectRefusal = [this] {
        ASSERT_TRUE(store->flash());
        EXPECT_TRUE(store->flash()->starts_with("Not changed: your projects would take "))
            << *store->flash();
        // Cleared so that the next check cannot pass on the message of an earlier refusal.
        store->setFlash(std::nullopt);
    };

    w.addElement(true, big);  // undo: [without]
    w.undo();                 // redo: [with]
    ASSERT_EQ(ids(), std::vector<std::string>{"el_a"});
    leaveRoom(true);
    w.redo();
    expectRefusal();
    EXPECT_EQ(ids(), std::vector<std::string>{"el_a"});
    EXPECT_EQ(w.redoStack().size(), 1u) << "the refused redo keeps its step";
    EXPECT_TRUE(w.undoStack().empty());
    leaveRoom(false);
    w.redo();
    EXPECT_EQ(ids(), (std::vector<std::string>{"el_a", "el_big"}));
    EXPECT_TRUE(w.redoStack().empty());
    ASSERT_EQ(w.undoStack().size(), 1u);

    // Taking el_big out turns undo into the step that makes the state grow. The undo stack is now
    // [without, with], so a refused undo must leave two steps and a successful one leaves one.
    w.edit(true, [](Project& p) { p.elements.pop_back(); });
    leaveRoom(true);
    w.undo();
    expectRefusal();
    EXPECT_EQ(ids(), std::vector<std::string>{"el_a"});
    EXPECT_EQ(w.undoStack().size(), 2u) << "the refused undo keeps its step";
    EXPECT_TRUE(w.redoStack().empty());
    leaveRoom(false);
    w.undo();
    EXPECT_EQ(ids(), (std::vector<std::string>{"el_a", "el_big"}));
    EXPECT_EQ(w.undoStack().size(), 1u);
    EXPECT_EQ(w.redoStack().size(), 1u);
}

// The snapshot has no project to go back into. It is dropped and not moved to the redo stack,
// where it would be just as useless.
TEST_F(EditHistory, UndoWithoutAnActiveProjectDropsTheSnapshot) {
    MacWS& w = openWithElements({});
    addRect(w, "el_a");
    store->editProjects([](ProjectList& list) { list.clear(); });
    w.undo();
    EXPECT_TRUE(w.undoStack().empty());
    EXPECT_TRUE(w.redoStack().empty());
}

TEST_F(EditHistory, DroppingTheLastSnapshot) {
    MacWS& w = openWithElements({});
    addRect(w, "el_a");
    w.pushUndo();
    w.dropLastUndo();
    EXPECT_EQ(w.undoStack().size(), 1u);
}

TEST_F(EditHistory, BuiltInBodies) {
    DesignElement locked = rectAt("el_l", 0, 0, 5, 5);
    locked.locked = true;
    MacWS& w = openWithElements({rectAt("el_a", 0, 0, 5, 5), rectAt("el_b", 0, 0, 5, 5), locked});

    w.insertElementAfter(true, "el_a", rectAt("el_x", 0, 0, 1, 1));
    // An unknown id does not lose the new element: el_y goes to the end of the list, after the
    // locked one.
    w.insertElementAfter(true, "el_nobody", rectAt("el_y", 0, 0, 1, 1));
    EXPECT_EQ(ids(), (std::vector<std::string>{"el_a", "el_x", "el_b", "el_l", "el_y"}));

    w.groupEdit(true, {"el_a", "el_b", "el_l"});
    ASSERT_TRUE(element("el_a").groupId.has_value());
    EXPECT_TRUE(element("el_a").groupId->starts_with("grp_"));
    EXPECT_EQ(element("el_a").groupId, element("el_b").groupId);
    EXPECT_EQ(element("el_l").groupId, std::nullopt);  // locked
    // Just the named element leaves the group. el_b keeps its group id even though it is now the
    // only one with it.
    w.ungroupEdit(true, {"el_a"});
    EXPECT_EQ(element("el_a").groupId, std::nullopt);
    EXPECT_TRUE(element("el_b").groupId.has_value());

    // The lock that keeps el_l out of grouping must not stop this edit, or a locked element could
    // not be unlocked.
    w.setLockedEdit(true, {"el_l", "el_a"}, false);
    EXPECT_FALSE(element("el_l").locked);
    w.setLockedEdit(true, {"el_a"}, true);
    EXPECT_TRUE(element("el_a").locked);

    // Tabs are sorted after the callback, so 30, 5, 12 is stored as 5, 12, 30 and callers may add
    // them in any order. Clearing removes the list itself and does not leave an empty one.
    w.editElementTabs(true, "el_b", [](std::vector<double>& tabs) { tabs = {30, 5, 12}; });
    EXPECT_EQ(element("el_b").tabs, (std::vector<double>{5, 12, 30}));
    w.clearTabsEdit(true, {"el_b"});
    EXPECT_EQ(element("el_b").tabs, std::nullopt);

    // el_b has no variable text yet, so the edit starts from a default VarText and the fields the
    // callback leaves alone keep their default values.
    w.editVarText(true, "el_b", [](VarText& vt) { vt.mode = "serial"; });
    ASSERT_TRUE(element("el_b").vt.has_value());
    EXPECT_EQ(element("el_b").vt->mode, "serial");
    EXPECT_EQ(element("el_b").vt->start, VarText{}.start);

    ImageAdjust adjust;
    adjust.gamma = 1.8;
    w.setImageAdjustEdit(true, "el_b", adjust);
    EXPECT_EQ(element("el_b").adjust, adjust);
    w.clearImageAdjustEdit(true, "el_b");
    EXPECT_EQ(element("el_b").adjust, std::nullopt);

    w.setBedSize(true, 400, 410);
    EXPECT_EQ(w.bedW(), 400);
    EXPECT_EQ(w.bedH(), 410);

    w.resetFirstLayerTabSkip(false);  // no layer list: nothing to reset
    LayerParams layer;
    layer.mode = "line";
    layer.tabSkipInner = true;
    // Adding the first layer also creates the list. The index is the 7 passed in, not the position
    // 0 in the list.
    w.addLayer(true, layer, 7);
    ASSERT_TRUE(active().layers.has_value());
    EXPECT_EQ(active().layers->at(0).index, 7);
    w.resetFirstLayerTabSkip(false);
    // The reset takes the setting away altogether and does not store false.
    EXPECT_EQ(active().layers->at(0).tabSkipInner, std::nullopt);
}

}  // namespace
}  // namespace pelkor
