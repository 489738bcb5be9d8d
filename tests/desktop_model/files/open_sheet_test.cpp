// open_sheet_test.cpp - The open-project sheet's rows, order, mark and delayed open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/model/files/mac_open_sheet.h"
#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

using test::projectNamed;

// Checks the rows, closing and delayed opening of MacOpenSheet against a store filled by each
// test. sheet() builds a new sheet over the fixture's store and executor, with callbacks that
// record opened ids and count closes. ids() flattens the rows to id strings, with "*" after the
// active one, so order and mark are compared together. Opening goes through the executor, so a
// test must advance it before looking at opened.
class OpenSheetTest : public test::WorkspaceTest {
  protected:
    MacOpenSheet sheet() {
        return MacOpenSheet(
            *store, executor, [this](const std::string& id) { opened.push_back(id); },
            [this] { ++closes; });
    }
    static Project made(std::string id, double updatedAt, std::size_t elements = 0,
                        bool archived = false) {
        Project p = projectNamed("P " + id, updatedAt);
        // The id is moved only after the name was built from it; the other way round the name
        // could lose it.
        p.id = std::move(id);
        p.elements.resize(elements);
        p.archived = archived;
        return p;
    }
    std::vector<std::string> ids() {
        std::vector<std::string> out;
        // Held in a local so that the sheet outlives the loop, even if rows() hands back a
        // reference.
        const MacOpenSheet listed = sheet();
        for (const MacOpenSheet::Row& row : listed.rows()) {
            out.push_back(row.id + (row.active ? "*" : ""));
        }
        return out;
    }

    std::vector<std::string> opened;
    int closes = 0;
};

TEST_F(OpenSheetTest, ListsUnarchivedProjectsNewestFirstWithEqualTimesInStoreOrder) {
    // b and d share the time 30 and keep their store order ahead of a at 10; the archived c drops
    // out.
    openWith({made("a", 10, 1), made("b", 30), made("c", 20, 0, true), made("d", 30, 12)});
    EXPECT_EQ(ids(), (std::vector<std::string>{"b", "d", "a*"}));
    const std::vector<MacOpenSheet::Row> rows = sheet().rows();
    EXPECT_EQ(rows[0].name, "P b");
    EXPECT_EQ(rows[1].countText, "12 obj");
    EXPECT_EQ(rows[2].countText, "1 obj");  // no singular form
    EXPECT_EQ(sheet().title(), "Projects");
    EXPECT_EQ(sheet().cancelText(), "Cancel");
}

TEST_F(OpenSheetTest, TheMarkFollowsTheStoresActiveProject) {
    openWith({made("a", 10), made("b", 30)});
    store->edit([](AppState& s) { s.activeProjectId = "nothing"; });
    EXPECT_EQ(ids(), (std::vector<std::string>{"b", "a*"}));  // the store's first project
    openWith({made("a", 10, 0, true), made("b", 30)});
    store->edit([](AppState& s) { s.activeProjectId = "nothing"; });
    EXPECT_EQ(ids(), (std::vector<std::string>{"b"}));  // the first is archived: no mark
    openWith({made("a", 10, 0, true)});
    EXPECT_TRUE(sheet().rows().empty());
}

TEST_F(OpenSheetTest, ChoosingClosesAtOnceAndOpensTheRowsProjectLater) {
    openWith({made("a", 10), made("b", 30)});
    MacOpenSheet s = sheet();
    s.choose("a");  // the active one too goes to the controller
    EXPECT_EQ(closes, 1);
    store->deleteProject("a");  // the list changing meanwhile changes nothing
    // One millisecond short of the delay nothing has opened; the next one completes it.
    executor.advance(MacOpenSheet::kOpenDelay - Millis(1));
    EXPECT_TRUE(opened.empty());
    executor.advance(Millis(1));
    EXPECT_EQ(opened, std::vector<std::string>{"a"});
    s.cancel();
    EXPECT_EQ(closes, 2);
    executor.advance(Millis(1000));
    EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
}  // namespace pelkor
