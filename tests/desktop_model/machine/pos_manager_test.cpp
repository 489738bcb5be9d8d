// pos_manager_test.cpp - The saved-positions manager's working copy: Cancel and OK, the names
// of new positions, the stable sort, edits without a selection.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop/model/machine/mac_move.h"
#include "desktop/model/machine/pos_manager.h"
#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

// Checks that PosManagerModel edits a draft of MacMove's saved positions and that only commit()
// passes it on. The constructor sets up the workspace, the MacMove and a head position of 12.5,
// 40. Tests save positions first and build the model afterwards, because the draft is filled at
// construction. They then compare the draft, the published list and the stored one.
class PosManagerTest : public test::WorkspaceTest {
  protected:
    PosManagerTest() {
        openWith({});
        move = std::make_unique<MacMove>(kv, *ws);
        machine(false, "", 12.5, 40);
    }
    std::vector<std::string> names(const std::vector<MacSavedPos>& list) const {
        std::vector<std::string> out;
        for (const MacSavedPos& p : list) {
            out.push_back(p.name);
        }
        return out;
    }
    // Builds a second MacMove on the same kv, so the names come from the store and not from the
    // memory of move.
    std::vector<std::string> storedNames() {
        MacMove reread(kv, *ws);
        return names(reread.positions());
    }
    // A failed ASSERT in here ends only this helper; the calling test goes on.
    void twoStored() {
        ASSERT_TRUE(move->savePositions(
            {MacSavedPos{"a", "Left", 1, 2, 0, false}, MacSavedPos{"b", "Right", 3, 4, 5, true}}));
    }

    std::unique_ptr<MacMove> move;
};

TEST_F(PosManagerTest, CancelKeepsTheListAndOkStoresTheDraft) {
    twoStored();
    {
        PosManagerModel cancelled(*store, *move);
        cancelled.select("a");
        cancelled.deleteSelected();
        EXPECT_EQ(cancelled.draft().size(), 1u);
    }  // Cancel: the draft goes with the sheet
    EXPECT_EQ(move->positions().size(), 2u);
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Left", "Right"}));

    PosManagerModel confirmed(*store, *move);
    confirmed.select("a");
    confirmed.deleteSelected();
    // Deleting clears the selection, so no id of a removed position stays behind.
    EXPECT_FALSE(confirmed.hasSelection());
    ASSERT_TRUE(confirmed.commit());
    EXPECT_EQ(names(move->positions()), (std::vector<std::string>{"Right"}));
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Right"}));
}

TEST_F(PosManagerTest, NewPositionsCountTheListAtTheHeadPosition) {
    twoStored();
    PosManagerModel m(*store, *move);
    m.addPosition();
    m.addPosition();
    ASSERT_EQ(names(m.draft()), (std::vector<std::string>{"Left", "Right", "Pos 3", "Pos 4"}));
    EXPECT_EQ(m.selectedId(), m.draft().back().id);
    EXPECT_EQ(m.x(), 12.5);
    EXPECT_EQ(m.y(), 40);
    EXPECT_FALSE(m.zOn());
    m.select("a");
    m.deleteSelected();
    m.addPosition();
    // The number is the size of the draft plus one. After deleting Left three positions remain, so
    // the new one is "Pos 4" again: names may repeat, and ids tell the positions apart.
    EXPECT_EQ(names(m.draft()), (std::vector<std::string>{"Right", "Pos 3", "Pos 4", "Pos 4"}));
}

TEST_F(PosManagerTest, SortingIsStableAndCaseInsensitiveAndKeepsTheSelection) {
    ASSERT_TRUE(move->savePositions({MacSavedPos{"1", "b", 0, 0, 0, false},
                                     MacSavedPos{"2", "A", 0, 0, 0, false},
                                     MacSavedPos{"3", "a", 0, 0, 0, false}}));
    PosManagerModel m(*store, *move);
    m.select("1");
    m.sortByName();
    // "A" and "a" are equal without case and keep their saved order.
    EXPECT_EQ(names(m.draft()), (std::vector<std::string>{"A", "a", "b"}));
    EXPECT_EQ(m.selectedId(), "1");
    const std::vector<PosManagerRow> rows = m.rows();
    ASSERT_EQ(rows.size(), 4u);
    // Row 0 is the none row, so the draft's index 2, where "b" now stands, is row 3.
    EXPECT_TRUE(rows[3].selected);
    EXPECT_FALSE(rows[0].selected);
}

TEST_F(PosManagerTest, WithoutASelectionEditsAreDroppedAndTheNoneRowIsHighlighted) {
    twoStored();
    PosManagerModel m(*store, *move);
    EXPECT_FALSE(m.hasSelection());
    m.setName("X");
    m.setX(9);
    m.setZOn(true);
    // The three setters above had no position to act on, so the draft still equals the published
    // list.
    EXPECT_EQ(m.draft(), move->positions());
    EXPECT_EQ(m.name(), "");
    EXPECT_EQ(m.x(), 0);
    const std::vector<PosManagerRow> rows = m.rows();
    EXPECT_EQ(rows[0].id, "");
    EXPECT_EQ(rows[0].name, "<None>");
    EXPECT_EQ(rows[0].position, "X: 0.00, Y: 0.00");
    EXPECT_TRUE(rows[0].selected);
    m.select("zz");  // an id that names nothing is no selection
    EXPECT_FALSE(m.hasSelection());
}

TEST_F(PosManagerTest, TurningZOffKeepsItsValueAndTheRowDropsIt) {
    twoStored();
    PosManagerModel m(*store, *move);
    m.select("b");
    EXPECT_EQ(m.rows()[2].position, "X: 3.00, Y: 4.00, Z: 5.00");
    m.setZOn(false);
    // The value survives in the draft, so turning Z on again can bring back 5.
    EXPECT_EQ(m.z(), 5);
    EXPECT_EQ(m.rows()[2].position, "X: 3.00, Y: 4.00");
    m.setName("");
    // An empty name is shown as a single space in the row, while the model still gives the empty
    // text.
    EXPECT_EQ(m.rows()[2].name, " ");
    EXPECT_EQ(m.name(), "");
    // The empty id belongs to the none row, so selecting it clears the selection.
    m.select("");
    EXPECT_TRUE(m.rows()[0].selected);
}

}  // namespace
}  // namespace pelkor
