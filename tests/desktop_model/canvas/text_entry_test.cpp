// text_entry_test.cpp - Typing into a text element on the canvas without widgets: the filter,
// composition, ending the edit once, character-wise caret moves and its geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/store/app_store.h"
#include "desktop/model/canvas/canvas_text_entry.h"
#include "desktop/model/canvas/text_entry.h"
#include "desktop_model/workspace_fixture.h"
#include "geometry/text/text_measure.h"
#include "platform/executor.h"

namespace pelkor {
namespace {

using test::textAt;

constexpr char kEmojiNotice[] = "Emoji can't be engraved and were removed";

DesignElement fitted(DesignElement e) {
    Gcode::refitTextBox(e);
    return e;
}

// Counts the work posted to it before handing it on.
class CountingExecutor final : public Executor {
  public:
    explicit CountingExecutor(Executor& inner) : inner_(inner) {}
    ~CountingExecutor() override { retirePoster(); }
    void post(std::function<void()> work) override {
        ++posted;
        inner_.post(std::move(work));
    }
    TimerHandle after(Millis delay, std::function<void()> work) override {
        return inner_.after(delay, std::move(work));
    }
    Millis now() const override { return inner_.now(); }

    int posted = 0;

  private:
    Executor& inner_;
};

class TextEntryTest : public test::WorkspaceTest {
  protected:
    ~TextEntryTest() override { entries.reset(); }

    // A project of two texts, "a" open for editing, and the canvas's entry following it.
    TextEntry& openOn(const std::string& text, double rotation = 0) {
        DesignElement a = fitted(textAt("a", 40, 40, text));
        a.rotation = rotation;
        MacWS& w = openWithElements({a, fitted(textAt("b", 40, 100, "Other"))});
        w.setScale(2);
        entries = std::make_unique<CanvasTextEntry>(w, executor);
        flashes = store->changed().connect([this](StoreChange change) {
            if ((change & StoreChange::Flash) != StoreChange::None && store->flash()) {
                ++flashCount;
            }
        });
        executor.runReady();
        w.beginTextEdit("a");
        return *entries->entry();
    }

    std::unique_ptr<CanvasTextEntry> entries;
    Connection flashes;
    int flashCount = 0;
};

// The test fonts have no outline for the crab emoji (U+1F980).
TEST_F(TextEntryTest, PastedEmojiAreRemovedWithOneNotice) {
    TextEntry& entry = openOn("");
    entry.type("ab");
    entry.type("x\U0001F980\U0001F980c");
    EXPECT_EQ(entry.text(), "abxc");
    EXPECT_EQ(entry.caret(), 4u);
    EXPECT_EQ(element("a").text, "abxc");
    EXPECT_EQ(store->flash(), kEmojiNotice);
    EXPECT_EQ(flashCount, 1);

    // Caret and selection keep their characters when something before them goes.
    store->setFlash(std::nullopt);
    entry.placeCaret(1, false);
    entry.placeCaret(3, true);
    entry.compose("", "\U0001F980", 0);
    entry.compose("", "", 0);  // composition dropped: the selection went with its start
    EXPECT_EQ(entry.text(), "ac");
    entry.type("\U0001F980");
    EXPECT_EQ(entry.text(), "ac");
    EXPECT_EQ(entry.caret(), 1u);
    EXPECT_EQ(flashCount, 2);
}

TEST_F(TextEntryTest, TheCaretKeepsItsPlaceWhenAnEarlierCharacterGoes) {
    TextEntry& entry = openOn("a\U0001F980bc");  // stored before, so not yet filtered
    entry.placeCaret(5, false);
    entry.placeCaret(6, true);
    entry.type("XY");
    EXPECT_EQ(entry.text(), "aXYc");
    EXPECT_EQ(entry.caret(), 3u);
    EXPECT_FALSE(entry.hasSelection());
    EXPECT_EQ(element("a").text, "aXYc");
}

TEST_F(TextEntryTest, ACompositionIsNeitherFilteredNorCut) {
    TextEntry& entry = openOn("ab");
    entry.compose("", "\U0001F980\u4e2d", 4);
    EXPECT_TRUE(entry.composing());
    EXPECT_EQ(element("a").text, "ab\U0001F980\u4e2d");
    EXPECT_EQ(entry.shownCaret(), 6u);
    EXPECT_EQ(flashCount, 0);
    // Keys belong to the input method while it composes.
    EXPECT_FALSE(entry.key(TextEntryKey::Left, false));
    EXPECT_FALSE(entry.key(TextEntryKey::Backspace, false));
    EXPECT_EQ(element("a").text, "ab\U0001F980\u4e2d");

    entry.compose("\U0001F980x", "", 0);
    EXPECT_FALSE(entry.composing());
    EXPECT_EQ(entry.text(), "abx");
    EXPECT_EQ(element("a").text, "abx");
    EXPECT_EQ(flashCount, 1);
}

TEST_F(TextEntryTest, EscapeAndTheFocusLossThatFollowsCommitOnce) {
    openOn("Word");
    CountingExecutor counted(executor);
    entries.reset();  // this edit's entry posts through the counter
    TextEntry entry(*ws, counted, "a", "Word");
    entry.type("s  ");
    EXPECT_EQ(element("a").text, "Words  ");
    EXPECT_TRUE(entry.key(TextEntryKey::Escape, false));
    entry.finish();  // the focus goes when the editor closes
    EXPECT_TRUE(entry.dead());
    EXPECT_TRUE(ws->textEdit());  // the commit waits for the next turn
    int commits = 0;
    Connection ended = ws->changed().connect([&](WsChange change) {
        if (touches(change, WsChange::TextEdit) && !ws->textEdit()) {
            ++commits;
        }
    });
    EXPECT_EQ(counted.posted, 1);  // one commit scheduled, none for the focus loss
    executor.runReady();
    EXPECT_EQ(commits, 1);
    EXPECT_FALSE(ws->textEdit());
    EXPECT_EQ(element("a").text, "Words");
    EXPECT_EQ(ws->undoStack().size(), 1u);
    ws->undo();
    EXPECT_EQ(element("a").text, "Word");
}

TEST_F(TextEntryTest, EscapeDuringACompositionKeepsItAndEnds) {
    TextEntry& entry = openOn("a");
    entry.compose("", "b", 1);
    entry.key(TextEntryKey::Escape, false);
    executor.runReady();
    EXPECT_FALSE(ws->textEdit());
    EXPECT_EQ(element("a").text, "ab");
}

TEST_F(TextEntryTest, ReturnBreaksTheLineAndCtrlReturnEnds) {
    TextEntry& entry = openOn("one");
    const double oneLine = element("a").h;
    entry.key(TextEntryKey::Return, false);
    entry.type("two");
    EXPECT_EQ(element("a").text, "one\ntwo");
    EXPECT_GT(element("a").h, oneLine);
    EXPECT_TRUE(ws->textEdit());
    entry.type("\r\nthree\rfour");
    EXPECT_EQ(entry.text(), "one\ntwo\nthree\nfour");
    entry.key(TextEntryKey::CommandReturn, false);
    executor.runReady();
    EXPECT_FALSE(ws->textEdit());
    EXPECT_EQ(element("a").text, "one\ntwo\nthree\nfour");
}

// The canvas fetches the entry for each event, as these do.
TEST_F(TextEntryTest, EventsOfAnEditThatIsOverChangeNothing) {
    TextEntry& a = openOn("Word");
    a.type("s");
    a.finish();  // the focus went: the commit waits for the next turn
    EXPECT_EQ(entries->entry(), nullptr) << "an ended edit takes no more events";
    // Another text opens in the same turn; the end still queued is not its end.
    ws->beginTextEdit("b");
    executor.runReady();
    EXPECT_EQ(element("a").text, "Words");
    ASSERT_TRUE(ws->textEdit());
    EXPECT_EQ(ws->textEdit()->elId, "b");
    ASSERT_NE(entries->entry(), nullptr);
    EXPECT_EQ(entries->entry()->elId(), "b");

    // Opening a third over it: events reach the new edit only.
    ws->beginTextEdit("a");  // commits "b" and opens "a"
    executor.runReady();
    ASSERT_NE(entries->entry(), nullptr);
    entries->entry()->type("!");
    EXPECT_EQ(element("a").text, "Words!");
    EXPECT_EQ(element("b").text, "Other");
}

TEST_F(TextEntryTest, PickingAnotherToolEndsTheEdit) {
    TextEntry& entry = openOn("Word");
    entry.type("!");
    ws->setTool("rect");
    executor.runReady();
    EXPECT_FALSE(ws->textEdit());
    EXPECT_EQ(element("a").text, "Word!");
}

TEST_F(TextEntryTest, TheCaretStepsOverWholeCharacters) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t character;  // bytes of the middle character
    };
    const Case cases[] = {
        {"combining accent", "ae\u0301b", 3},
        {"emoji family", "a\U0001F469\u200D\U0001F469\u200D\U0001F467b", 18},
        {"flag", "a\U0001F1EB\U0001F1F7b", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextEntry& entry = openOn(c.text);
        ASSERT_EQ(entry.caret(), c.text.size());
        entry.key(TextEntryKey::Left, false);
        entry.key(TextEntryKey::Left, false);
        EXPECT_EQ(entry.caret(), 1u);
        entry.key(TextEntryKey::Right, true);
        EXPECT_EQ(entry.selectedText(), c.text.substr(1, c.character));
        entry.key(TextEntryKey::Delete, false);
        EXPECT_EQ(entry.text(), "ab");
        entry.key(TextEntryKey::Backspace, false);
        EXPECT_EQ(entry.text(), "b");
        entries.reset();
    }
}

TEST_F(TextEntryTest, SelectingCuttingAndReplacing) {
    TextEntry& entry = openOn("one\ntwo");
    entry.key(TextEntryKey::Home, false);
    entry.key(TextEntryKey::End, true);
    EXPECT_EQ(entry.selectedText(), "two");
    entry.key(TextEntryKey::Up, false);  // from the caret at the end of "two"
    EXPECT_EQ(entry.caret(), 3u);
    EXPECT_FALSE(entry.hasSelection());
    entry.key(TextEntryKey::Home, true);
    EXPECT_EQ(entry.cutSelection(), "one");
    EXPECT_EQ(element("a").text, "\ntwo");
    entry.selectAll();
    entry.type("new");
    EXPECT_EQ(element("a").text, "new");
}

TEST_F(TextEntryTest, CaretsFollowTheTurnedLinesAndClicksFindThemAgain) {
    TextEntry& entry = openOn("Wide text\nline", 90);
    const TextCaretLayout* layout = entry.layout();
    ASSERT_NE(layout, nullptr);
    const DesignElement& e = element("a");
    for (std::size_t stop : layout->stops()) {
        SCOPED_TRACE(stop);
        const CaretSegment c = layout->caret(stop);
        // Turned a quarter counter-clockwise: "up" in the text points to −x on the bed.
        EXPECT_LT(c.top.x, c.bottom.x);
        EXPECT_NEAR(c.top.y, c.bottom.y, 1e-9);
        EXPECT_NEAR(std::abs(c.top.x - c.bottom.x), Gcode::measureText(e).height / 2, 2.0);
        entry.placeCaretAt((c.top + c.bottom) * 0.5, false);
        EXPECT_EQ(entry.caret(), stop);
    }
    // Along the first line the carets climb the bed.
    EXPECT_LT(layout->caret(0).bottom.y, layout->caret(4).bottom.y);
    const std::vector<SelectionQuad> two = layout->selection(2, 12);
    EXPECT_EQ(two.size(), 2u);
}

TEST_F(TextEntryTest, TheFontIsAppliedOnceAndNotDuringAComposition) {
    TextEntry& entry = openOn("Hi");
    ASSERT_TRUE(entry.lastFont());
    const TextEntryFont font = *entry.lastFont();
    EXPECT_EQ(font.size, 20);  // 10 mm at 2 points a millimetre
    TextEntryFont nearly = font;
    nearly.size += 0.005;
    EXPECT_FALSE(entry.applyFont(nearly, false));
    EXPECT_TRUE(entry.applyFont(nearly, true));

    entry.compose("", "x", 1);
    ws->setScale(3);
    ASSERT_NE(entry.layout(), nullptr);
    EXPECT_EQ(entry.lastFont()->size, nearly.size);
    entry.compose("x", "", 0);
    ASSERT_NE(entry.layout(), nullptr);
    EXPECT_EQ(entry.lastFont()->size, 30);
}

}  // namespace
}  // namespace pelkor
