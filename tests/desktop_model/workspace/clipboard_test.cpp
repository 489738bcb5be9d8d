// clipboard_test.cpp - Paste, duplicate, delete, selection commands, arrow keys, shape exchange.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "desktop/model/menus/menu_edit_steps.h"
#include "desktop/model/workspace/clipboard_commands.h"
#include "desktop/model/workspace/shape_clipboard.h"
#include "desktop_model/fake_peers.h"
#include "desktop_model/workspace_fixture.h"
#include "model/text/json_record.h"

namespace pelkor {
namespace {

using test::anchor;
using test::FakeMove;
using test::FakePasteboard;
using test::FakeTools;
using test::polylineOf;
using test::rectAt;
using test::WorkspaceTest;

// Drives a workspace through copy, paste, duplicate, delete, selection commands and arrow keys,
// and checks the shape exchange with the system clipboard. openGrouped() starts most tests: it
// opens four rectangles, two of them in one group, and connects fake peers that record what the
// workspace asks of them. The tests then act on the workspace and look at the project, the
// selection, the undo stack and the fakes. The peers are fixture members, so they outlive a second
// openGrouped() in the same test and keep their state from one opening to the next.
class Clipboard : public WorkspaceTest {
  protected:
    MacWS& openGrouped() {
        DesignElement a = rectAt("a", 10, 50, 10, 10);
        DesignElement b = rectAt("b", 30, 50, 10, 10);
        DesignElement c = rectAt("c", 50, 50, 10, 10);
        a.groupId = "grp_one";
        b.groupId = "grp_one";
        c.groupId = "grp_two";
        MacWS& w = openWithElements({a, b, c, rectAt("d", 70, 50, 5, 5)});
        w.setPeers({&tools, nullptr, &move, &shapes});
        return w;
    }
    // Walks the project and not the id set, so the result comes in drawing-list order whatever the
    // order of the ids. An id that is not in the project is left out without an error, which is
    // why callers check the size before they index.
    std::vector<DesignElement> byIds(const IdSet& ids) const {
        std::vector<DesignElement> out;
        for (const DesignElement& e : active().elements) {
            if (ids.contains(e.id)) {
                out.push_back(e);
            }
        }
        return out;
    }

    FakeTools tools;
    FakeMove move;
    FakePasteboard pasteboard;
    bool sharing = true;
    // The lambda reads `sharing` at the time of the call, so a test can flip the flag halfway
    // through. `pasteboard` must stay declared above this member, because it is handed over in the
    // initializer.
    ShapeClipboard shapes{pasteboard, [this] { return sharing; }, {temp.path() / "data"}};
};

// The offset adds to x and is taken from y: a at (10, 50) lands at (15, 45) with an offset of 5.
// The second paste starts from the first one's place and gives (20, 40). Group ids are renewed
// once for a paste, so the copies of a and b still share a group while c's copy has another. Three
// pastes of three shapes on top of four make 13 elements, and one undo takes a whole paste back to
// 10.
TEST_F(Clipboard, PastesCascadeWithFreshIdsAndGroups) {
    MacWS& w = openGrouped();
    w.setSel({"a", "b", "c"});
    w.copy();
    EXPECT_EQ(pasteboard.text, "PELKOR: 3 shape(s)");

    w.paste(5);
    std::vector<DesignElement> first = byIds(w.sel());
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].x, 15);
    EXPECT_EQ(first[0].y, 45);
    for (const DesignElement& e : first) {
        EXPECT_FALSE(e.id == "a" || e.id == "b" || e.id == "c");
        EXPECT_TRUE(e.id.starts_with("el_"));
    }
    EXPECT_EQ(first[0].groupId, first[1].groupId);
    EXPECT_NE(first[0].groupId, first[2].groupId);
    EXPECT_NE(first[0].groupId, "grp_one");
    EXPECT_NE(first[2].groupId, "grp_two");
    EXPECT_TRUE(first[0].groupId->starts_with("grp_"));

    w.paste(5);
    std::vector<DesignElement> second = byIds(w.sel());
    EXPECT_EQ(second[0].x, 20);
    EXPECT_EQ(second[0].y, 40);
    EXPECT_NE(second[0].groupId, first[0].groupId);

    // In place: where the clipboard stands now.
    w.paste(0);
    EXPECT_EQ(byIds(w.sel())[0].x, 20);
    EXPECT_EQ(active().elements.size(), 13u);
    EXPECT_EQ(w.undoStack().size(), 3u);
    w.undo();
    EXPECT_EQ(active().elements.size(), 10u);
}

// d is on the clipboard while a is duplicated, so the two can be told apart: a is 10 wide and d is
// 5. The duplicate lands at 15, which is a's 10 plus 5, although duplicate() is given no distance.
TEST_F(Clipboard, DuplicateKeepsTheClipboard) {
    MacWS& w = openGrouped();
    w.setSel({"d"});
    w.copy();
    w.setSel({"a"});
    w.duplicate();
    ASSERT_EQ(w.sel().size(), 1u);
    EXPECT_EQ(byIds(w.sel())[0].x, 15);
    ASSERT_EQ(w.clipboard().size(), 1u);
    EXPECT_EQ(w.clipboard()[0].id, "d");
    w.paste(5);
    EXPECT_EQ(byIds(w.sel())[0].w, 5);  // a copy of d

    // Nothing selected: nothing pasted, no undo step.
    const std::size_t steps = w.undoStack().size();
    w.setSel({});
    w.duplicate();
    EXPECT_EQ(w.undoStack().size(), steps);
}

// Whatever the user copies, pastes, duplicates, arrays, undoes and redoes, no two elements of
// the design end up with one id (the canvas, the selection and the edits find elements by id).
TEST_F(Clipboard, NoEditMakesTwoElementsShareAnId) {
    MacWS& w = openGrouped();
    const auto expectIdsUnique = [&](const char* step) {
        std::set<std::string> ids;
        for (const DesignElement& e : active().elements) {
            // insert() reports false in `second` when the id is already in the set, so the failure
            // names the step and the repeated id.
            EXPECT_TRUE(ids.insert(e.id).second) << step << ": " << e.id;
        }
    };
    w.setSel({"a", "b", "c"});
    w.copy();
    w.paste(5);
    w.paste(5);
    expectIdsUnique("pasted twice");
    w.duplicate();
    expectIdsUnique("duplicated");
    gridArray(w, "3", "2", "5");
    expectIdsUnique("a grid array");
    w.undo();
    w.undo();
    // The redo brings back elements with ids made before the two undos, and these must still
    // differ from the ones that stayed in the project.
    w.redo();
    expectIdsUnique("undone and redone");
    w.selectAll();
    w.copy();
    w.paste(0);
    expectIdsUnique("everything pasted in place");
    EXPECT_GT(active().elements.size(), 20u);
}

// A paste that would take the saved state past its limit is refused: the project, the
// selection and the history stay as they were, and the store says why.
TEST_F(Clipboard, APastePastTheStateLimitIsRefusedAndLeavesNoStep) {
    openGrouped();
    const std::uint64_t elementBytes = encodeJsonText(rectAt("z", 1, 1, 1, 1))->size();
    // The first opening serves to measure the state. The new limit leaves room for half of a small
    // rectangle's JSON text, so even one pasted copy cannot fit. It is set before the project is
    // opened again.
    maxStateBytes = store->stateBytes() + elementBytes / 2;
    MacWS& w = openGrouped();
    const SharedProject before = store->activeShared();
    w.setSel({"d"});
    w.copy();
    const std::size_t steps = w.undoStack().size();

    w.paste(5);
    w.duplicate();
    EXPECT_EQ(store->activeShared(), before);
    EXPECT_EQ(w.sel(), IdSet{"d"});
    EXPECT_EQ(w.undoStack().size(), steps);
    ASSERT_TRUE(store->flash());
    EXPECT_TRUE(store->flash()->starts_with("Not changed: your projects would take "))
        << *store->flash();

    // A change that keeps the size still goes.
    w.editSelection(true, {"d"}, [](DesignElement& e) { e.x = 71; });
    EXPECT_EQ(byIds({"d"})[0].x, 71);
    EXPECT_EQ(w.undoStack().size(), steps + 1);
}

// The copy is made before the field takes the focus, so paste() has shapes to offer and is stopped
// by the focus alone. The jog count of 0 shows that the arrow key is held back before it gets to
// the move peer.
TEST_F(Clipboard, NothingWhileAFieldHasFocus) {
    MacWS& w = openGrouped();
    w.setSel({"a"});
    w.copy();
    w.setFieldFocused(true);
    w.paste(5);
    w.duplicate();
    w.deleteSelection();
    w.selectAll();
    w.arrowKey(1, 0);
    EXPECT_EQ(active().elements.size(), 4u);
    EXPECT_EQ(w.sel(), IdSet{"a"});
    EXPECT_TRUE(w.undoStack().empty());
    EXPECT_EQ(move.jogs, 0);
}

TEST_F(Clipboard, DeleteTakesTabsThenNodesThenElements) {
    struct Case {
        const char* name;
        bool tab;
        bool nodesTool;
        bool nodeSel;
        bool nodeSeg;
        std::vector<std::string> calls;
        std::size_t left;
    };
    // A selected tab wins, and nothing after it is tried. With the node tool active, picked nodes
    // come before a picked segment, and with neither picked the elements stay although a and c are
    // selected. In the last case nodes and a segment are picked but the node tool is off, so they
    // are ignored and a and c go.
    const Case cases[] = {
        {"tab", true, true, true, false, {"deleteTab"}, 4},
        {"nodes", false, true, true, true, {"deleteTab", "deleteNodes"}, 4},
        {"segment", false, true, false, true, {"deleteTab", "deleteSegment"}, 4},
        {"node tool, nothing picked", false, true, false, false, {"deleteTab"}, 4},
        {"elements", false, false, true, true, {"deleteTab"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacWS& w = openGrouped();
        w.setSel({"a", "c"});
        if (c.nodesTool) {
            w.setTool("nodes");
            tools.nodeEl = "a";
        }
        tools.tabSelected = c.tab;
        tools.nodeSel = c.nodeSel;
        tools.nodeSeg = c.nodeSeg;
        // The fake is shared by the cases, so calls left from an earlier case or from the setup
        // would spoil the comparison.
        tools.calls.clear();
        w.deleteSelection();
        EXPECT_EQ(tools.calls, c.calls);
        EXPECT_EQ(active().elements.size(), c.left);
        if (c.left == 2) {
            EXPECT_TRUE(w.sel().empty());
            EXPECT_EQ(active().elements[0].id, "b");
            EXPECT_EQ(active().elements[1].id, "d");
            // Both elements go in a single undo step.
            EXPECT_EQ(w.undoStack().size(), 1u);
        }
    }
}

TEST_F(Clipboard, SelectionCommands) {
    // The ends lie 0.01 mm apart, which still counts as closed, so selectOpenPaths() passes this
    // one over.
    DesignElement closed = polylineOf("closed", {anchor(0, 0), anchor(5, 5), anchor(0.01, 0)});
    DesignElement open = polylineOf("open", {anchor(0, 0), anchor(5, 5)});
    DesignElement hidden = rectAt("hidden", 0, 0, 1, 1);
    hidden.visible = false;
    MacWS& w = openWithElements({closed, open, hidden});
    // "ghost" is no element of the project. Inverting builds the selection from the project's own
    // elements, so the unknown id disappears, and the hidden element is picked like the others.
    w.setSel({"open", "ghost"});
    invertSelection(w);
    EXPECT_EQ(w.sel(), (IdSet{"closed", "hidden"}));
    selectOpenPaths(w);
    EXPECT_EQ(w.sel(), IdSet{"open"});
    w.selectAll();
    EXPECT_EQ(w.sel(), (IdSet{"closed", "hidden", "open"}));
    invertSelection(w);
    EXPECT_TRUE(w.sel().empty());
    invertSelection(w);
    EXPECT_EQ(w.sel().size(), 3u);

    MacWS& empty = openWith({Project{}});
    empty.selectAll();
    EXPECT_TRUE(empty.sel().empty());
}

// The move peer is asked first on each of the three presses, hence three jogs even though it takes
// just the first. With a node selected under the node tool the element stays at 70. Without one it
// moves by the key's step, from (70, 50) to (71, 48).
TEST_F(Clipboard, ArrowKeysJogNudgeOrMove) {
    MacWS& w = openGrouped();
    w.setSel({"d"});
    move.takesArrows = true;
    w.arrowKey(1, 0);
    EXPECT_EQ(element("d").x, 70);

    move.takesArrows = false;
    w.setTool("nodes");
    tools.nodeSel = true;
    w.arrowKey(1, 0);
    EXPECT_EQ(element("d").x, 70);

    tools.nodeSel = false;
    w.arrowKey(1, -2);
    EXPECT_EQ(element("d").x, 71);
    EXPECT_EQ(element("d").y, 48);
    EXPECT_EQ(move.jogs, 3);
}

TEST_F(Clipboard, SystemClipboardSharing) {
    MacWS& w = openGrouped();
    w.setSel({"a"});
    w.copy();
    // Our own copy comes back as none: the workspace pastes its clipboard.
    EXPECT_FALSE(shapes.pasteShapesFromSystemClipboard());

    DesignElement other = rectAt("x", 1, 2, 3, 4);
    pasteboard.putFromElsewhere(encodeJsonText(std::vector<DesignElement>{other}));
    w.paste(0);
    ASSERT_EQ(w.sel().size(), 1u);
    EXPECT_EQ(byIds(w.sel())[0].w, 3);
    // Read once: the next paste uses the workspace clipboard (the same shape).
    EXPECT_FALSE(shapes.pasteShapesFromSystemClipboard());

    // Text from another program: none, again and again.
    pasteboard.putFromElsewhere(std::nullopt, "hello");
    EXPECT_FALSE(shapes.pasteShapesFromSystemClipboard());
    // An empty list is valid JSON, yet it gives none and not an empty paste, so the workspace
    // falls back to its own clipboard.
    pasteboard.putFromElsewhere("[]");
    EXPECT_FALSE(shapes.pasteShapesFromSystemClipboard());
    pasteboard.putFromElsewhere("{not json");
    EXPECT_FALSE(shapes.pasteShapesFromSystemClipboard());

    // Sharing works both ways: with it off, copy() leaves the pasteboard's count alone, and valid
    // shapes from elsewhere are not read.
    sharing = false;
    const std::int64_t before = pasteboard.count;
    w.copy();
    EXPECT_EQ(pasteboard.count, before);
    pasteboard.putFromElsewhere(encodeJsonText(std::vector<DesignElement>{other}));
    EXPECT_FALSE(shapes.pasteShapesFromSystemClipboard());
}

TEST_F(Clipboard, ShapesFromElsewhereAreChecked) {
    const std::filesystem::path own = temp.path() / "data" / "imports";
    std::filesystem::create_directories(own);
    auto image = [](std::string id, std::string src) {
        DesignElement e = rectAt(std::move(id), 0, 0, 10, 10);
        e.type = "image";
        e.src = std::move(src);
        return e;
    };
    DesignElement good = rectAt("good", 1, 1, 5, 5);
    DesignElement far = rectAt("far", 1e9, 0, 5, 5);
    DesignElement heavy =
        polylineOf("heavy", std::vector<PointF>(ShapeClipboard::kMaxPoints + 1, anchor(0, 0)));
    // Elements and image sources are judged apart. A coordinate of 1e9 or one point over
    // kMaxPoints drops the element, while an image with an unaccepted source stays and loses just
    // its src. The "escape" path begins in the own folder, but its three ".." climb from imports
    // past data and past the temporary folder. The file p.jpg is not created here, so a source may
    // be kept without the file being there.
    std::vector<DesignElement> list = {
        good,
        far,
        heavy,
        image("inside", (own / "p.jpg").string()),
        image("outside", "/etc/passwd"),
        image("escape", (own / ".." / ".." / ".." / "x.jpg").string()),
        image("relative", "imports/p.jpg"),
    };
    pasteboard.putFromElsewhere(encodeJsonText(list));
    std::optional<std::vector<DesignElement>> got = shapes.pasteShapesFromSystemClipboard();
    ASSERT_TRUE(got);
    std::vector<std::string> ids;
    for (const DesignElement& e : *got) {
        ids.push_back(e.id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"good", "inside", "outside", "escape", "relative"}));
    EXPECT_EQ((*got)[1].src, (own / "p.jpg").string());
    EXPECT_FALSE((*got)[2].src);
    EXPECT_FALSE((*got)[3].src);
    EXPECT_FALSE((*got)[4].src);

    // Only unusable shapes: none, and the workspace clipboard stays.
    pasteboard.putFromElsewhere(encodeJsonText(std::vector<DesignElement>{far}));
    EXPECT_FALSE(shapes.pasteShapesFromSystemClipboard());
}

// The path through the link begins with the own folder's text but leads to /etc, so links have to
// be followed before comparing. "database.png" begins with the same letters as "data" and lies
// beside that folder, so whole path parts must match and not just a text prefix.
TEST_F(Clipboard, ASymbolicLinkOutOfTheOwnFoldersDoesNotCount) {
    const std::filesystem::path own = temp.path() / "data";
    std::filesystem::create_directories(own);
    std::filesystem::create_directory_symlink("/etc", own / "link");
    EXPECT_TRUE(ShapeClipboard::isInsideFolders((own / "a.png").string(), {own}));
    EXPECT_FALSE(ShapeClipboard::isInsideFolders((own / "link" / "hosts").string(), {own}));
    EXPECT_FALSE(ShapeClipboard::isInsideFolders((temp.path() / "database.png").string(),
                                                 {temp.path() / "data"}));
}

}  // namespace
}  // namespace pelkor
