// editor_history_test.cpp - Loading the draft, undo and redo, commits and the selection kind.
#include <utility>

#include "phone_model/editor_fixture.h"

namespace pelkor::test {
namespace {

class EditorHistory : public EditorTest {
  protected:
    // Each tap with the rect tool on an empty spot is one edit.
    void addRects(int count) {
        editor->toolTapped("rect");
        for (int i = 0; i < count; ++i) {
            tap(at(5 + i * 9, 20));
        }
    }
};

TEST_F(EditorHistory, ThirtyOneEditsKeepThirtyUndoSteps) {
    openWithElements({});
    addRects(31);
    ASSERT_EQ(editor->draft->elements.size(), 31u);
    EXPECT_EQ(editor->undoStack.size(), 30u);
    // The oldest snapshot (no elements) is gone: the oldest left holds the first rectangle.
    EXPECT_EQ(editor->undoStack.front().elements.size(), 1u);
    for (int i = 0; i < 30; ++i) {
        editor->undoDraft();
    }
    EXPECT_TRUE(editor->undoStack.empty());
    EXPECT_EQ(editor->draft->elements.size(), 1u);
    EXPECT_EQ(stored().elements.size(), 1u);
    EXPECT_EQ(editor->redoStack.size(), 30u);
    editor->redoDraft();
    EXPECT_EQ(editor->draft->elements.size(), 2u);
    EXPECT_EQ(stored().elements.size(), 2u);
    EXPECT_EQ(editor->redoStack.size(), 29u);
}

// Once the history is full each new snapshot takes the oldest one's place: whatever the sizes of
// the two, the snapshot is the draft as it was, and undoing walks back through exactly those
// states, the store following. Changing the draft afterwards changes neither a snapshot nor
// the store's project.
TEST_F(EditorHistory, FullHistorySnapshotsAreTheDraftsAsTheyWere) {
    DesignElement stroke = shapeAt("s", "draw", 10, 10, 20, 20);
    stroke.points = std::vector<PointF>{
        {10, 10, {}, {}, {}, {}}, {30, 10, {}, {}, {}, {}}, {30, 30, {}, {}, {}, {}}};
    openWithElements({stroke});
    std::vector<Project> before;
    editor->toolTapped("rect");
    for (int i = 0; i < 45; ++i) {
        before.push_back(*editor->draft);
        if (i % 4 == 3) {
            editor->deleteSelected();  // the list shrinks below the oldest snapshot's size
        } else {
            editor->toolTapped("rect");
            tap(at(5 + (i % 30) * 9, 20 + (i / 30) * 40));
        }
    }
    ASSERT_EQ(editor->undoStack.size(), EditorModel::kHistory);
    for (std::size_t k = 0; k < EditorModel::kHistory; ++k) {
        EXPECT_EQ(editor->undoStack[k].project(), before[before.size() - EditorModel::kHistory + k])
            << k;
    }

    const Project newest = editor->undoStack.back().project();
    const Project storedNow = stored();
    editor->draft->elements.front().points->push_back({50, 50, {}, {}, {}, {}});
    editor->draft->elements.back().x += 7;
    EXPECT_EQ(editor->undoStack.back().project(), newest);
    EXPECT_EQ(stored(), storedNow);

    for (std::size_t k = 0; k < EditorModel::kHistory; ++k) {
        editor->undoDraft();
        const Project& expected = before[before.size() - 1 - k];
        EXPECT_EQ(editor->draft->elements, expected.elements) << k;
        EXPECT_EQ(editor->draft->selectedId, expected.selectedId) << k;
        EXPECT_EQ(stored().elements, expected.elements) << k;
    }
}

// A move gesture takes one snapshot; the snapshot, the draft and the store's project share the
// points of every element the gesture left alone, and the moved one's old points stay in the
// snapshot.
TEST_F(EditorHistory, AGestureCopiesOnlyThePointsItChanges) {
    DesignElement moved = shapeAt("a", "draw", 10, 10, 20, 20);
    moved.points = std::vector<PointF>{pointAt(10, 10), pointAt(30, 10), pointAt(30, 30)};
    DesignElement left = shapeAt("b", "draw", 100, 100, 20, 20);
    left.points = std::vector<PointF>{pointAt(100, 100), pointAt(120, 100), pointAt(120, 120)};
    openWithElements({moved, left});
    drag(at(20, 20), {at(25, 20), at(30, 20), at(40, 20)});

    ASSERT_EQ(editor->undoStack.size(), 1u);
    const Project snapshot = editor->undoStack.back().project();
    const Project& draft = std::as_const(*editor->draft);
    const Project& kept = stored();
    EXPECT_EQ(draft.elements[1].points->data(), snapshot.elements[1].points->data());
    EXPECT_EQ(kept.elements[1].points->data(), snapshot.elements[1].points->data());
    EXPECT_EQ(kept.elements[0].points->data(), draft.elements[0].points->data());
    EXPECT_EQ(*snapshot.elements[0].points, *moved.points);
    EXPECT_NEAR(draft.elements[0].points->front().x, 30, 1e-9);
    EXPECT_EQ(kept.elements, draft.elements);
}

// A press on a corner grip released where it was, a resize and a move: the snapshot holds the
// element the gesture left alone as the store's copy of it (shared, not copied), and undo and
// redo walk exactly between the states before and after, the store following.
TEST_F(EditorHistory, UndoAndRedoAfterAPressAResizeAndAMoveRestoreExactly) {
    DesignElement stroke = shapeAt("s", "draw", 100, 100, 40, 20);
    stroke.points = std::vector{pointAt(100, 100), pointAt(140, 120), pointAt(120, 100)};
    const DesignElement other = shapeAt("o", "rect", 10, 10, 20, 20);
    struct Case {
        const char* what;
        Point from;
        std::vector<Point> path;
    };
    const auto cases = [&] {
        const Point grip = editor->cornerScreenPoint("se", stroke);
        return std::vector<Case>{{"press", grip, {}},
                                 {"resize", grip, {grip + Point{12, 9}}},
                                 {"move", at(120, 110), {at(126, 110), at(140, 95)}}};
    };
    Project project = projectSelecting(stroke);
    project.elements.push_back(other);
    openWith({project});
    for (const Case& c : cases()) {
        openWith({project});
        const Project before = *editor->draft;
        const SharedProject storedBefore = store->activeShared();
        drag(c.from, c.path);
        const Project after = *editor->draft;

        ASSERT_EQ(editor->undoStack.size(), 1u) << c.what;
        // The element the gesture left alone is the store's, not a copy.
        EXPECT_EQ(editor->undoStack.back().elements[1].get(), &storedBefore->elements[1]) << c.what;
        EXPECT_EQ(editor->undoStack.back().project().elements, before.elements) << c.what;
        EXPECT_EQ(stored().elements, after.elements) << c.what;
        if (std::string_view(c.what) != "press") {
            EXPECT_NE(after.elements[0], before.elements[0]) << c.what;
        }
        EXPECT_EQ(after.elements[1], before.elements[1]) << c.what;

        editor->undoDraft();
        EXPECT_EQ(editor->draft->elements, before.elements) << c.what;
        EXPECT_EQ(editor->draft->selectedId, before.selectedId) << c.what;
        EXPECT_EQ(stored().elements, before.elements) << c.what;
        editor->redoDraft();
        EXPECT_EQ(editor->draft->elements, after.elements) << c.what;
        EXPECT_EQ(stored().elements, after.elements) << c.what;
        editor->undoDraft();
        EXPECT_EQ(stored().elements, before.elements) << c.what;
    }
}

// The draft is the editor's own: whatever is written to it, in place and through the points it
// shares, reaches neither a snapshot of either history nor the store until it is committed.
TEST_F(EditorHistory, ChangingTheDraftNeverChangesAHistoryEntryOrTheStore) {
    DesignElement stroke = shapeAt("s", "draw", 100, 100, 40, 20);
    stroke.points = std::vector{pointAt(100, 100), pointAt(140, 120), pointAt(120, 100)};
    Project project = projectSelecting(stroke);
    project.elements.push_back(shapeAt("o", "rect", 10, 10, 20, 20));
    openWith({project});
    drag(at(120, 110), {at(130, 110), at(140, 110)});
    drag(at(140, 110), {at(150, 110), at(160, 110)});
    // The second snapshot took a copy of the moved element only.
    ASSERT_EQ(editor->undoStack.size(), 2u);
    EXPECT_NE(editor->undoStack[1].elements[0], editor->undoStack[0].elements[0]);
    EXPECT_EQ(editor->undoStack[1].elements[1], editor->undoStack[0].elements[1]);
    editor->undoDraft();
    ASSERT_EQ(editor->undoStack.size(), 1u);
    ASSERT_EQ(editor->redoStack.size(), 1u);
    const Project undoEntry = editor->undoStack.back().project();
    const Project redoEntry = editor->redoStack.back().project();
    const Project kept = stored();

    DesignElement& e = editor->draft->elements.front();
    e.x += 7;
    e.points->push_back(pointAt(1, 1));
    e.points->front().x = -5;
    editor->draft->elements.push_back(shapeAt("n", "rect", 0, 0, 5, 5));
    editor->draft->name = "Changed";
    editor->draft->selectedId.reset();

    EXPECT_EQ(editor->undoStack.back().project(), undoEntry);
    EXPECT_EQ(editor->redoStack.back().project(), redoEntry);
    EXPECT_EQ(stored(), kept);
}

TEST_F(EditorHistory, AnEditAfterUndoEmptiesRedo) {
    openWithElements({});
    addRects(2);
    editor->undoDraft();
    ASSERT_EQ(editor->redoStack.size(), 1u);
    addRects(1);
    EXPECT_TRUE(editor->redoStack.empty());
    EXPECT_EQ(editor->undoStack.size(), 2u);
}

// An undo that would take the saved state past its limit is refused as an edit is: the store
// says why, the step stays, and the draft shows what the store holds.
TEST_F(EditorHistory, ARefusedUndoKeepsItsStep) {
    maxStateBytes = std::uint64_t{1} << 20;
    DesignElement big = shapeAt("big", "text", 10, 10, 20, 20);
    big.text = std::string(50'000, 't');
    openWithElements({big});
    editor->draft->selectedId = "big";
    editor->deleteSelected();
    ASSERT_TRUE(stored().elements.empty());
    const std::uint64_t fill = maxStateBytes - store->stateBytes() - 20'000;
    store->edit([fill](AppState& s) { s.profile.email = std::string(fill, 'e'); });

    editor->undoDraft();
    ASSERT_TRUE(store->flash());
    EXPECT_TRUE(store->flash()->starts_with("Not changed: your projects would take "))
        << *store->flash();
    EXPECT_EQ(editor->undoStack.size(), 1u);
    EXPECT_TRUE(editor->redoStack.empty());
    EXPECT_TRUE(editor->draft->elements.empty());
    EXPECT_TRUE(stored().elements.empty());

    store->edit([](AppState& s) { s.profile.email.clear(); });
    editor->undoDraft();
    EXPECT_TRUE(editor->undoStack.empty());
    EXPECT_EQ(editor->redoStack.size(), 1u);
    ASSERT_EQ(stored().elements.size(), 1u);
    EXPECT_EQ(editor->draft->elements.size(), 1u);
}

TEST_F(EditorHistory, UndoWithoutADraftTakesTheSnapshotAndPushesNothing) {
    openWithElements({});
    addRects(1);
    editor->draft.reset();
    editor->undoDraft();
    ASSERT_TRUE(editor->draft.has_value());
    EXPECT_TRUE(editor->draft->elements.empty());
    EXPECT_TRUE(editor->redoStack.empty());
    // Without a snapshot pushUndo does nothing at all.
    editor->draft.reset();
    editor->redoStack.push_back(EditorSnapshot{});
    editor->pushUndo();
    EXPECT_TRUE(editor->undoStack.empty());
    EXPECT_EQ(editor->redoStack.size(), 1u);
}

TEST_F(EditorHistory, LoadingEmptiesBothStacksAndReopeningKeepsThem) {
    Project second;
    second.id = "proj_second";
    openWithElements({});
    store->editProjects(
        [&](ProjectList& list) { list.push_back(std::make_shared<const Project>(second)); });
    addRects(2);
    editor->undoDraft();
    editor->setShown(false);
    editor->setShown(true);
    EXPECT_EQ(editor->undoStack.size(), 1u);
    EXPECT_EQ(editor->redoStack.size(), 1u);

    editor->bottomTab = 1;
    store->edit([](AppState& s) { s.activeProjectId = "proj_second"; });
    EXPECT_EQ(editor->draft->id, "proj_second");
    EXPECT_TRUE(editor->undoStack.empty());
    EXPECT_TRUE(editor->redoStack.empty());
    EXPECT_EQ(editor->bottomTab, 0);
}

TEST_F(EditorHistory, AChangeMadeElsewhereWhileHiddenIsNeverWrittenOverOnReopening) {
    openWithElements({});
    store->editProjects([](ProjectList& list) {
        Project other;
        other.id = "proj_other";
        list.push_back(std::make_shared<const Project>(other));
    });
    addRects(1);
    editor->closeEditor();
    editor->setShown(false);

    // Home renames the project and moves it to another category while the editor is hidden.
    const std::string category = store->createCategory("Gifts", "#ff8800")->id;
    ASSERT_TRUE(store->updateProjectInfo("proj_main", "Renamed", category));
    editor->setShown(true);
    EXPECT_EQ(editor->draft->name, "Renamed");
    EXPECT_TRUE(editor->undoStack.empty());
    editor->closeEditor();
    EXPECT_EQ(stored().name, "Renamed");
    EXPECT_EQ(stored().categoryId, category);
    EXPECT_EQ(stored().elements.size(), 1u);

    // A restore that puts back the same id with other content: the editor shows and keeps it.
    editor->setShown(false);
    store->editProject("proj_main", [](Project& p) {
        p.name = "Restored";
        p.elements.clear();
    });
    editor->setShown(true);
    addRects(1);
    EXPECT_EQ(stored().name, "Restored");
    EXPECT_EQ(stored().elements.size(), 1u);
}

TEST_F(EditorHistory, ClosingTheConnectSheetTakesTheBedWithoutASnapshot) {
    openWithElements({});
    store->editProject("proj_main", [](Project& p) {
        p.bedW = 400;
        p.bedH = 400;
    });
    editor->showConnect = true;
    editor->connectClosed();
    EXPECT_FALSE(editor->showConnect);
    EXPECT_EQ(editor->draft->bedW, 400);
    EXPECT_EQ(editor->draft->bedH, 400);
    EXPECT_TRUE(editor->undoStack.empty());
    // Refitted to the measured canvas: min(348 / 400, 458 / 400).
    EXPECT_DOUBLE_EQ(editor->scale, 348.0 / 400);
}

TEST_F(EditorHistory, CancelCommitsTheDraftAndDismisses) {
    openWithElements({});
    addRects(1);
    const double before = stored().updatedAt;
    clock.advance(5000);
    editor->closeEditor();
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(stored().elements, editor->draft->elements);
    EXPECT_GT(stored().updatedAt, before);
}

TEST_F(EditorHistory, NoProjectLeavesNoDraftUntilOneIsAdded) {
    openWith({});
    EXPECT_FALSE(editor->draft.has_value());
    editor->toolTapped("rect");
    tap({100, 100});
    EXPECT_TRUE(editor->undoStack.empty());
    store->createProject("Fresh");
    ASSERT_TRUE(editor->draft.has_value());
    EXPECT_EQ(editor->draft->name, "Fresh");
}

TEST_F(EditorHistory, SelectionKindsTabsAndTheTabReset) {
    DesignElement text = shapeAt("t", "text", 10, 10, 40, 10);
    text.text = "Hi";
    DesignElement missing = shapeAt("m", "rect", 0, 0, 1, 1);
    openWithElements({shapeAt("r", "rect", 0, 0, 5, 5), shapeAt("e", "ellipse", 0, 0, 5, 5),
                      shapeAt("b", "barcode", 0, 0, 5, 5), shapeAt("i", "image", 0, 0, 5, 5),
                      shapeAt("d", "draw", 0, 0, 5, 5), text});
    struct Case {
        std::optional<std::string> id;
        std::string_view kind;
        std::size_t tabs;
    };
    for (const Case& c : {Case{std::nullopt, "none", 0}, Case{"r", "shape", 2},
                          Case{"e", "shape", 2}, Case{"b", "path", 2}, Case{"d", "path", 2},
                          Case{"i", "image", 2}, Case{"t", "text", 4}, Case{"nope", "none", 0}}) {
        editor->draft->selectedId = c.id;
        EXPECT_EQ(editor->selectionKind(), c.kind) << c.id.value_or("-");
        EXPECT_EQ(EditorModel::bottomTabs(editor->selectionKind()).size(), c.tabs);
    }
    EXPECT_EQ(EditorModel::bottomTabs("text")[3], (EditorTab{"alignment", "tabAlignment"}));
    EXPECT_EQ(EditorModel::bottomTabs("image")[1],
              (EditorTab{"engravingType", "tabEngravingType"}));

    editor->draft->selectedId = "i";
    editor->selectTab(1);
    editor->draft->selectedId = "t";
    editor->selectTab(editor->bottomTab);  // any change settles the kind
    EXPECT_EQ(editor->bottomTab, 0);
}

}  // namespace
}  // namespace pelkor::test
