// text_entry.h - The rules of typing into a text element on the canvas: the field's text, caret,
// selection and composition, the engravable-character filter, and ending the edit once.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/model/canvas/text_caret_layout.h"
#include "model/design/design_element.h"

namespace pelkor {

class Executor;
class MacWS;

// The font the caret layout was last built with: the element's font at its on-screen size.
struct TextEntryFont {
    std::string family;
    std::optional<std::string> face;
    bool bold = false;
    bool italic = false;
    double size = 0;  // points on screen

    bool operator==(const TextEntryFont&) const = default;
};

enum class TextEntryKey {
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Backspace,
    Delete,
    Return,         // a line break
    Escape,         // ends the edit
    CommandReturn,  // Ctrl+Return: ends the edit
};

// One edit of one element (the workspace's open text). Every change of the field's text goes
// into the element at once; once the edit is over (or the entry torn down) it is dead and
// ignores everything. Offsets are bytes of the field's UTF-8 text, always on character
// boundaries. Main thread only.
class TextEntry {
  public:
    // `ws` and `executor` outlive the entry. `initial` is the element's text.
    TextEntry(MacWS& ws, Executor& executor, std::string elId, std::string initial);
    TextEntry(const TextEntry&) = delete;
    TextEntry& operator=(const TextEntry&) = delete;
    ~TextEntry();

    const std::string& elId() const { return elId_; }
    bool dead() const { return dead_; }
    void tearDown() { dead_ = true; }

    const std::string& text() const { return text_; }
    std::size_t caret() const { return caret_; }
    std::size_t anchor() const { return anchor_; }
    bool hasSelection() const { return caret_ != anchor_; }
    std::string selectedText() const;

    // The input method's text being composed; shown at the caret, not yet part of the text.
    const std::string& preedit() const { return preedit_; }
    bool composing() const { return !preedit_.empty(); }
    // The text with the composition in place: what the element shows.
    std::string shownText() const;
    // Where the caret shows in the shown text (inside a composition at its own caret).
    std::size_t shownCaret() const { return caret_ + preeditCaret_; }

    // Typed or pasted text in place of the selection. "\r\n" and "\r" become line breaks.
    void type(std::string_view typed);
    // A key of the field; false when the field has no use for it.
    bool key(TextEntryKey key, bool extend);
    void selectAll();
    // Removes the selection and gives its text (for the clipboard).
    std::string cutSelection();
    // The caret at the stop nearest to a bed point; `extend` keeps the anchor.
    void placeCaretAt(Point model, bool extend);
    void placeCaret(std::size_t offset, bool extend);
    // An input method event: `commit` typed first, then `preedit` composed with its caret
    // `preeditCaret` bytes into it.
    void compose(std::string_view commit, std::string preedit, std::size_t preeditCaret);

    // Ends the edit: the commit runs on the executor's next turn, once, and only while the
    // workspace still edits this element. Escape, Ctrl+Return, focus loss and a tool change
    // all come here.
    void finish();

    // Takes `font` for the caret layout unless it is the last one (same font, sizes within
    // 0.01) or a composition is open, which keeps the last one until a later call; `force`
    // skips the first check. Whether it was taken.
    bool applyFont(const TextEntryFont& font, bool force);
    const std::optional<TextEntryFont>& lastFont() const { return lastFont_; }

    // The caret layout of the shown text in the element, built with the last applied font;
    // none without the element.
    const TextCaretLayout* layout();

  private:
    // The element's font at the workspace's zoom; none without the element.
    std::optional<TextEntryFont> currentFont() const;
    void replaceSelection(std::string_view with);
    // Runs after every change: filters what cannot be engraved, then writes the element.
    void changed();

    MacWS& ws_;
    Executor& executor_;
    std::string elId_;
    std::string text_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    std::string preedit_;
    std::size_t preeditCaret_ = 0;
    bool dead_ = false;
    std::optional<TextEntryFont> lastFont_;
    std::optional<TextCaretLayout> layout_;
    std::optional<DesignElement> layoutOf_;  // the element the layout was built from
};

}  // namespace pelkor
