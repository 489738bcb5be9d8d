// text_entry.cpp - Editing the field's text and handing each change to the workspace.
#include "desktop/model/canvas/text_entry.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/store/app_store.h"
#include "desktop/model/workspace/mac_ws.h"
#include "geometry/text/text_outline.h"
#include "platform/executor.h"

namespace pelkor {

namespace {

// Keeps the text, caret and anchor of one open text edit and writes each change into the
// workspace's element. Typing, cutting, deleting and composing all pass through replaceSelection
// and then changed, which filters the text and hands it over, while caret moves ask layout for
// offsets and leave the text alone. The layout is cached together with the element it was built
// from and rebuilt when either that element or the font differs. Once finish has marked the entry
// dead, later edits and caret moves return early.
constexpr double kFontSizeTolerance = 0.01;

std::string withLineFeeds(std::string_view typed) {
    std::string out;
    out.reserve(typed.size());
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (typed[i] == '\r') {
            out.push_back('\n');
            // A pair counts as one break, so "a\r\nb\rc" becomes "a\nb\nc".
            if (i + 1 < typed.size() && typed[i + 1] == '\n') {
                ++i;
            }
        } else {
            out.push_back(typed[i]);
        }
    }
    return out;
}

// The size is font size times zoom, so it is compared with a tolerance: 12.004 and 12 points count
// as the same font, 12 and 12.02 do not.
bool sameFont(const TextEntryFont& a, const TextEntryFont& b) {
    return a.family == b.family && a.face == b.face && a.bold == b.bold && a.italic == b.italic &&
           std::abs(a.size - b.size) < kFontSizeTolerance;
}

}  // namespace

TextEntry::TextEntry(MacWS& ws, Executor& executor, std::string elId, std::string initial)
    : ws_(ws), executor_(executor), elId_(std::move(elId)), text_(std::move(initial)) {
    caret_ = anchor_ = text_.size();
    if (const std::optional<TextEntryFont> font = currentFont()) {
        applyFont(*font, true);
    }
}

TextEntry::~TextEntry() {
    dead_ = true;
}

std::string TextEntry::selectedText() const {
    const std::size_t from = std::min(caret_, anchor_);
    return text_.substr(from, std::max(caret_, anchor_) - from);
}

std::string TextEntry::shownText() const {
    if (preedit_.empty()) {
        return text_;
    }
    std::string shown = text_;
    // caret_ is the single insertion point here, because compose collapses the selection when a
    // composition starts and the caret cannot be placed while it is open.
    shown.insert(caret_, preedit_);
    return shown;
}

std::optional<TextEntryFont> TextEntry::currentFont() const {
    const std::optional<DesignElement> e = ws_.editingElement();
    if (!e || e->id != elId_) {
        return std::nullopt;
    }
    // The on-screen size has a floor of 1 point: size 20 at a scale of 0.02 gives 0.4 and is
    // raised to 1.
    return TextEntryFont{e->fontFamily, e->fontFace, e->bold, e->italic,
                         std::max(e->fontSize * ws_.scale(), 1.0)};
}

bool TextEntry::applyFont(const TextEntryFont& font, bool force) {
    if (!force && lastFont_ && sameFont(*lastFont_, font)) {
        return false;
    }
    if (composing()) {
        return false;  // a later call applies it
    }
    // The layout must be dropped here, since layout() copies family, face and style into its
    // element but not the size; a change of zoom alone would otherwise go unnoticed by its
    // comparison.
    lastFont_ = font;
    layout_.reset();
    layoutOf_.reset();
    return true;
}

const TextCaretLayout* TextEntry::layout() {
    std::optional<DesignElement> e = ws_.editingElement();
    if (!e || e->id != elId_) {
        return nullptr;
    }
    if (const std::optional<TextEntryFont> font = currentFont()) {
        applyFont(*font, false);
    }
    // Only this copy gets the composition and the last applied font. During a composition
    // applyFont refuses a new font, so lastFont_ may differ from the element's own and must win.
    e->text = shownText();
    if (lastFont_) {
        e->fontFamily = lastFont_->family;
        e->fontFace = lastFont_->face;
        e->bold = lastFont_->bold;
        e->italic = lastFont_->italic;
    }
    if (!layout_ || !layoutOf_ || !(*layoutOf_ == *e)) {
        // Built before the move below, which empties the element. The returned pointer holds only
        // until the next rebuild or reset.
        layout_.emplace(*e);
        layoutOf_ = std::move(e);
    }
    return &*layout_;
}

void TextEntry::replaceSelection(std::string_view with) {
    const std::size_t from = std::min(caret_, anchor_);
    // With "hello", caret 4 and anchor 1, putting in "a" gives "hao" and leaves both offsets at 2.
    // The caller must run changed() afterwards.
    text_.replace(from, std::max(caret_, anchor_) - from, with);
    caret_ = anchor_ = from + with.size();
}

void TextEntry::type(std::string_view typed) {
    if (dead_) {
        return;
    }
    replaceSelection(withLineFeeds(typed));
    changed();
}

std::string TextEntry::cutSelection() {
    if (dead_ || !hasSelection()) {
        return {};
    }
    std::string cut = selectedText();
    replaceSelection({});
    changed();
    return cut;
}

void TextEntry::selectAll() {
    if (dead_ || composing()) {
        return;
    }
    anchor_ = 0;
    caret_ = text_.size();
}

void TextEntry::placeCaret(std::size_t offset, bool extend) {
    if (dead_ || composing()) {
        return;
    }
    // Limited to the text's end but not moved to a character boundary, so callers pass a stop.
    caret_ = std::min(offset, text_.size());
    if (!extend) {
        anchor_ = caret_;
    }
}

void TextEntry::placeCaretAt(Point model, bool extend) {
    // The layout's offsets count the composition's bytes too, so during one they would not fit
    // text_.
    if (const TextCaretLayout* l = layout(); l != nullptr && !composing()) {
        placeCaret(l->offsetAt(model), extend);
    }
}

bool TextEntry::key(TextEntryKey key, bool extend) {
    if (dead_) {
        return false;
    }
    // Tested ahead of the composing check, so that these keys end the edit even in the middle of a
    // composition.
    if (key == TextEntryKey::Escape || key == TextEntryKey::CommandReturn) {
        if (composing()) {
            // The composition is kept as typed, then the edit ends.
            compose(std::exchange(preedit_, {}), {}, 0);
        }
        finish();
        return true;
    }
    if (composing()) {
        return false;  // the input method's keys
    }
    if (key == TextEntryKey::Return) {
        type("\n");
        return true;
    }
    const TextCaretLayout* l = layout();
    if (l == nullptr) {
        return false;
    }
    const std::size_t from = std::min(caret_, anchor_);
    const std::size_t to = std::max(caret_, anchor_);
    switch (key) {
        case TextEntryKey::Backspace:
        case TextEntryKey::Delete:
            // Without a selection the neighbouring character is selected first and then removed
            // like any other selection. At the text's start or end the stop is the caret itself,
            // so nothing is selected and nothing changes, yet the key counts as used.
            if (!hasSelection()) {
                anchor_ =
                    key == TextEntryKey::Backspace ? l->previousStop(caret_) : l->nextStop(caret_);
            }
            if (hasSelection()) {
                replaceSelection({});
                // This may reset the layout, so l must not be used after it.
                changed();
            }
            return true;
        case TextEntryKey::Left:
        case TextEntryKey::Right: {
            const bool left = key == TextEntryKey::Left;
            // An arrow without extend only collapses the selection: with 2 to 5 selected, Left
            // gives 2 and Right gives 5.
            if (hasSelection() && !extend) {
                caret_ = anchor_ = left ? from : to;
                return true;
            }
            placeCaret(left ? l->previousStop(caret_) : l->nextStop(caret_), extend);
            return true;
        }
        case TextEntryKey::Up:
        case TextEntryKey::Down:
            placeCaret(l->verticalStep(caret_, key == TextEntryKey::Up ? -1 : 1), extend);
            return true;
        case TextEntryKey::Home:
            placeCaret(l->lineStart(caret_), extend);
            return true;
        case TextEntryKey::End:
            placeCaret(l->lineEnd(caret_), extend);
            return true;
        default:
            return false;
    }
}

void TextEntry::compose(std::string_view commit, std::string preedit, std::size_t preeditCaret) {
    if (dead_) {
        return;
    }
    const bool wasComposing = composing();
    preedit_.clear();
    preeditCaret_ = 0;
    // A composition that opens without a commit still replaces the selection, with nothing. Later
    // updates with an empty commit leave text_ untouched, and an empty commit with an empty
    // preedit just drops the composition.
    if (!commit.empty() || (!wasComposing && !preedit.empty())) {
        replaceSelection(withLineFeeds(commit));
    }
    // The caret is limited before the move, while preedit still has its size.
    preeditCaret_ = std::min(preeditCaret, preedit.size());
    preedit_ = std::move(preedit);
    changed();
}

void TextEntry::changed() {
    if (dead_) {
        return;
    }
    const std::optional<MacWS::TextEdit>& edit = ws_.textEdit();
    if (!edit || edit->elId != elId_) {
        return;  // the edit this field belonged to is over
    }
    // Filtering waits until the composition is over; until then the shown text is written
    // unfiltered.
    if (const std::optional<DesignElement> e = ws_.editingElement(); e && !composing()) {
        // Filtered in three pieces around the selection so that caret and anchor keep their
        // places among the characters that stay.
        const std::size_t from = std::min(caret_, anchor_);
        const std::size_t to = std::max(caret_, anchor_);
        std::size_t kept[3] = {};
        std::string filtered;
        bool dropped = false;
        const std::string_view text(text_);
        const std::string_view pieces[3] = {text.substr(0, from), text.substr(from, to - from),
                                            text.substr(to)};
        for (int i = 0; i < 3; ++i) {
            const Gcode::OutlinableText piece =
                Gcode::outlinableText(pieces[i], e->fontFamily, e->fontFace, e->bold, e->italic);
            dropped = dropped || piece.dropped;
            filtered += piece.text;
            // Each entry is the filtered length up to that piece's end. If pieces of 6, 1 and 1
            // bytes lose a 4-byte character from the first, these are 2, 3 and 4, so a caret at 6
            // moves to 2 and an anchor at 7 to 3.
            kept[i] = filtered.size();
        }
        if (dropped) {
            const bool caretFirst = caret_ <= anchor_;
            text_ = std::move(filtered);
            caret_ = caretFirst ? kept[0] : kept[1];
            anchor_ = caretFirst ? kept[1] : kept[0];
            if (lastFont_) {
                applyFont(*lastFont_, true);
            }
            if (AppStore* store = ws_.store()) {
                store->flashKey("emojiRemoved");
            }
        }
    }
    ws_.updateTextEdit(shownText());
}

void TextEntry::finish() {
    if (dead_) {
        return;
    }
    const std::optional<MacWS::TextEdit>& edit = ws_.textEdit();
    if (!edit || edit->elId != elId_) {
        return;
    }
    // Set before posting, so a second call returns above and only one commit is queued. The posted
    // task captures the workspace and a copy of the id, not the entry, which may be gone by then.
    dead_ = true;
    executor_.post([&ws = ws_, id = elId_] {
        // Whatever began since (another element's edit) is not ours to end.
        if (ws.textEdit() && ws.textEdit()->elId == id) {
            ws.commitTextEdit();
        }
    });
}

}  // namespace pelkor
